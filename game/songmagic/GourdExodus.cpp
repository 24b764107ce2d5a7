/*
 * Runs a timed chain in which each step arms the next. start() places the gourds and sets a timer
 * for showGourds(); the end of that thread action returns through actionEnded() to escape(), which
 * sets the catch timers and the timer for moveToRezuze(), whose own end leads to backAtRezuze().
 * The callbacks are bound once in the constructor and kept as members, so the same handles can
 * later be cleared or unhooked. Beside this chain, handOver() reacts to the hero gaining control,
 * steered by stage and returning_.
 */
#include "game/songmagic/GourdExodus.h"

#include <utility>

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/Gourd.h"

namespace lyrecast {

namespace {

struct SceneDelay {
    const char* scene;
    double delay;
};

constexpr SceneDelay kDelays[] = {{"mountainmeadow", 4}, {"lakecrosspedestal", 2}, {"hugetree", 3}};

// The index is appended as it stands, so stem "GourdExodus_gourd" with 3 gives
// "GourdExodus_gourd3".
std::string numbered(const char* stem, int i) { return stem + std::to_string(i); }

}  // namespace

// The times all count from the same moment and not from the row before: gourd 4 at 0.35 s follows
// gourd 2 at 0.25 s by 0.1 s.
const std::array<GourdExodus::Catch, GourdExodus::kGourds> GourdExodus::kEscape = {{
    {1, 0, false},
    {5, 0.1, false},
    {2, 0.25, false},
    {4, 0.35, false},
    {3, 0.8, true},
}};

double GourdExodus::initialDelay(const std::string& scene) {
    for (const auto& row : kDelays)
        if (scene == row.scene) return row.delay;
    throw zorv::AssertionFailure("the gourd exodus has no initial delay in scene '" + scene +
                                 "' (it plays in mountainmeadow, lakecrosspedestal and hugetree)");
}

// delay_ is declared before thread_, so initialDelay() runs first and an unsupported scene throws
// before a cutscene thread is created.
GourdExodus::GourdExodus(Runtime& runtime, std::string colourType, TravellerRezuze* hero,
                         std::shared_ptr<TravelCamera> camera, zorv::Vector3 cameraPosition,
                         std::vector<zorv::Vector3> positions)
    : colour(std::move(colourType)),
      runtime_(runtime),
      hero_(hero),
      camera_(std::move(camera)),
      cameraPosition_(cameraPosition),
      positions_(std::move(positions)),
      delay_(initialDelay(runtime.scene().name())),
      thread_(runtime.scene().cutscenes().createThread(kThread)) {
    zorv::check(hero_ != nullptr && camera_ != nullptr, "the gourd exodus needs the hero and the camera");
    // start() indexes positions_ without a check of its own and relies on this one.
    zorv::check(positions_.size() == kGourds, "the gourd exodus needs five positions");
    bars_ = loadCropBars(runtime);
    allowCameraControl(runtime, thread_, camera_);
    handOver_ = lifeline_.bind([this] { handOver(); });
    show_ = lifeline_.bind([this] { showGourds(); });
    return_ = lifeline_.bind([this] { moveToRezuze(); });
    for (const Catch& c : kEscape) {
        const int index = c.gourd;
        const bool burst = c.burst;
        // The gourd is looked up when the timer fires, because gourds_ stays empty until start()
        // fills it. Numbers count from 1, so gourd 5 is gourds_[4].
        catches_.push_back(lifeline_.bind([this, index, burst] {
            gourds_[static_cast<std::size_t>(index - 1)]->collect(burst);
        }));
    }
    actionEnd_ = lifeline_.bind<void(const std::string&)>([this](const std::string& a) { actionEnded(a); });
    thread_.onActionEnd = actionEnd_;
}

GourdExodus::~GourdExodus() {
    // The hero may be gone already (the scene's objects go in the order they
    // were made); only the thread and the timer are touched.
    thread_.onActionEnd.clear();
    Timer& timer = runtime_.timer();
    timer.clearTimer(show_);
    timer.clearTimer(return_);
    for (const auto& c : catches_) timer.clearTimer(c);
}

void GourdExodus::start() {
    zorv::Scene& scene = runtime_.scene();
    for (int i = 1; i <= kGourds; ++i) {
        const zorv::Vector3& at = positions_[static_cast<std::size_t>(i - 1)];
        zorv::Entity& entity = scene.get(numbered("GourdExodus_gourd", i));
        zorv::Entity& base = scene.get(numbered("GourdExodus_gourdPosition", i));
        entity.setPosition(at);
        base.setPosition(at);
        auto gourd = runtime_.loadObject<Gourd>(Gourd::kPackage, &entity, camera_.get(), &base,
                                                std::vector<zorv::Vector3>{at}, colour);
        gourd->spot = numbered("GourdExodus_spot", i);
        gourd->beam = numbered("GourdExodus_beam", i);
        gourd->updateStats = false;
        gourd->forceColour = true;
        gourd->start();
        // Offset and wait add up to 13 in each scene: 9 + 4 in mountainmeadow, 11 + 2 in
        // lakecrosspedestal, 10 + 3 in hugetree.
        gourd->forceFloat(kOffsetBase - delay_);
        gourds_.push_back(std::move(gourd));
    }
    camera_->getEntity().setZoom(zorv::Vector3{1, 1, 1});
    camera_->reinitZoom();
    runtime_.timer().setTimeout(show_, delay_);
    bars_->setLevel(1);
    scene.get(Gourd::kSpot).setBaseAlpha(0);
    scene.get(Gourd::kSpotReaction).setAlpha(0);
    // listening_ keeps the hook single and tells stop() whether there is one to remove.
    if (!listening_) {
        hookFunction(hero_, &TravellerRezuze::onStartedUserInteraction, handOver_);
        listening_ = true;
    }
}

void GourdExodus::stop() {
    if (!listening_) return;
    unhookFunction(hero_, &TravellerRezuze::onStartedUserInteraction, handOver_);
    listening_ = false;
}

void GourdExodus::handOver() {
    // returning_ matters when no hand-over came before the end: stage is then still 0, and only
    // this flag lets her keep control.
    if (stage != 0 || returning_) return;
    stage = 1;
    hero_->stopUserInteraction();
}

void GourdExodus::showGourds() {
    thread_.setCurrent(kShowGourds);
    zorv::ActionData& move = runtime_.scene().cutscenes().action(kMoveToGourds);
    // Subject and destination are known only at run time, so they are written into the action
    // before addCurrent() starts it.
    move.subject = camera_->getEntity().name();
    zorv::actionElement(move, "m").params.set("destination", zorv::vectorValue(cameraPosition_));
    thread_.addCurrent(kMoveToGourds);
    camera_->setZoom(1);
}

// The camera move to the gourds runs on this thread too; its name matches neither branch, so its
// end would change nothing.
void GourdExodus::actionEnded(const std::string& action) {
    if (action == kShowGourds) {
        escape();
    } else if (action == kMoveToRezuze) {
        backAtRezuze();
    }
}

void GourdExodus::escape() {
    Timer& timer = runtime_.timer();
    for (std::size_t i = 0; i < kEscape.size(); ++i) timer.setTimeout(catches_[i], kEscape[i].after);
    // Counted from the same moment as the catches, this leaves 5.2 s after the last one at 0.8 s.
    timer.setTimeout(return_, kReturnDelay);
}

void GourdExodus::moveToRezuze() {
    zorv::ActionData& move = runtime_.scene().cutscenes().action(kMoveToRezuze);
    move.subject = camera_->getEntity().name();
    // The hero's position is read once, here; the destination is not updated if she moves
    // afterwards.
    zorv::actionElement(move, "m").params.set("destination", zorv::vectorValue(hero_->getPosition()));
    thread_.setCurrent(kMoveToRezuze);
}

void GourdExodus::backAtRezuze() {
    // Must be set before startUserInteraction(), since handOver() is hooked to the hero's start of
    // interaction and reads the flag.
    returning_ = true;
    hero_->startUserInteraction();
    bars_->setLevel(0);
}

void registerGourdExodus(GameRegistry& registry) {
    registry.addPackage<GourdExodus, std::string, TravellerRezuze*, std::shared_ptr<TravelCamera>, zorv::Vector3,
                        std::vector<zorv::Vector3>>(
        GourdExodus::kPackage, [](Runtime& rt, std::string colour, TravellerRezuze* hero,
                                  std::shared_ptr<TravelCamera> camera, zorv::Vector3 at,
                                  std::vector<zorv::Vector3> positions) {
            return std::make_shared<GourdExodus>(rt, std::move(colour), hero, std::move(camera), at,
                                                 std::move(positions));
        });
}

}  // namespace lyrecast
