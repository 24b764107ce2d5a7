/*
 * Runs a gallery without a hero, where the player moves the camera and an exit button comes and
 * goes at the screen's edge. The scene's start sets up the camera and the quest manager, and a
 * registered starter builds the ExitButton from what that manager holds. After that, presses,
 * camera drags, timer ticks and the ends of slides each check the button's stage before they
 * change it, so late or repeated events fall through.
 */
#include "scenes/comicszone/ComicsZone.h"

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/adventure/AdventureSetup.h"
#include "game/hero/TravelCamera.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kExitButtonName = "ExitButton";
constexpr const char* kMusicCue = "Moar";
constexpr const char* kThread = "exitButton";
constexpr const char* kOff = "exitOff";
constexpr const char* kIn = "exitIn";
constexpr const char* kOut = "exitOut";
constexpr int kGalleryZoom = 1;

// A place of the screen layer (origin top left, y down) in screen space.
zorv::Vector3 fromLayer(const zorv::Platform& p, double x, double y, double z) {
    // Moves the origin to the centre and turns y upwards: on a 1000 by 600 screen, layer point
    // (180, 480) becomes (-320, -180).
    return {x - p.screenWidth() / 2.0, p.screenHeight() / 2.0 - y, z};
}

void setDestination(Runtime& rt, const char* action, const zorv::Vector3& to) {
    // Writes into the scene's own action, so later plays of it by name go to the new place.
    zorv::actionElement(rt.scene().cutscenes().action(action), "move").params.set("destination", zorv::vectorValue(to));
}

void start(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    auto camera = setupTravelCamera(rt, scene.getAs<zorv::Camera>("MainCamera"), nullptr, kGalleryZoom);
    camera->sceneZoomable = true;
    camera->getEntity().startUserControl();

    auto manager = rt.loadObject<QuestManager>(kQuestManagerPackage, std::shared_ptr<TravellerRezuze>(), camera);
    lendCameraTo(*manager, camera);
    // Registered before manager->start() because startExitButton() fetches the button from the
    // manager under this name.
    manager->set(kExitButtonName, &scene.get("exitButton"));
    manager->start();

    rt.engine().audio().beginMusicCue(kMusicCue);
    AdventureSetupArgs args;
    args.ambiance = manager->ambiance();
    adventureSetup(rt, args);
    transitionScene(rt);
}

void startExitButton(Runtime& rt, QuestManager& manager) {
    TravelCamera* camera = manager.getCamera();
    zorv::Entity* button = manager.get<zorv::Entity>(kExitButtonName);
    rt.sceneObject<ExitButton>([&rt, camera, button] { return std::make_shared<ExitButton>(rt, *camera, *button); })
        ->start();
}

}  // namespace

ExitButton::ExitButton(Runtime& rt, TravelCamera& camera, zorv::Entity& button)
    : rt_(rt), camera_(camera), button_(button), thread_(rt.scene().cutscenes().createThread(kThread, button.name())) {
    const zorv::Platform& platform = rt.engine().platform();
    const double h = platform.heightAdjust();
    const double x = platform.hasDynamicIsland() ? 250 : 180;
    hiddenPlace = fromLayer(platform, x, 610 + h, -5);
    peekingPlace = fromLayer(platform, x, 545 + h, -5);
    shownPlace = fromLayer(platform, x, 480 + h, -5);
    // The two timer routines are bound once and kept, since setting, resetting and clearing a
    // timer must name the same routine.
    peek_ = lifeline_.bind([this] { peekTick(); });
    slideBack_ = lifeline_.bind([this] { slideBack(); });
}

ExitButton* ExitButton::of(Runtime& rt) {
    if (!rt.hasSceneObject<ExitButton>()) return nullptr;
    return rt.sceneObject<ExitButton>([] { return std::shared_ptr<ExitButton>(); }).get();
}

ExitButton::~ExitButton() {
    Timer& timer = rt_.timer();
    // The timers are left alone if the button is destroyed while the timer is in the middle of a
    // pass.
    if (timer.inPass()) return;
    timer.clearTimer(peek_);
    timer.clearTimer(slideBack_);
}

void ExitButton::start() {
    button_.setAlpha(1);
    stage_ = Peeking;
    // The button is put straight at the peek without a slide, matching the stage set above.
    button_.setPosition(peekingPlace);
    setDestination(rt_, kOff, hiddenPlace);
    setDestination(rt_, kIn, shownPlace);
    // One action serves both ways to the peek: down from fully shown and up from hidden.
    setDestination(rt_, kOut, peekingPlace);

    zorv::Scene& scene = rt_.scene();
    ParticleEmitters& emitters = sceneEmitters(rt_);
    emitters.setup("Ember", {scene.position("campfireNormal")});
    emitters.setup("gourdsFlightUpBackground", {zorv::Vector3{80, -300, 4}, zorv::Vector3{500, 0, 4}});
    emitters.setup("gourdsFlightUpBackground", {zorv::Vector3{780, -380, -1}, zorv::Vector3{300, -30, -1}});

    // The peek timer is not tied to a stage; peekTick() ignores the ticks that come when the
    // button is not hidden.
    rt_.timer().setTimer(peek_, kPeekPeriod);
    hookFunction(&camera_, &TravelCamera::onCameraMoveMode, lifeline_.bind([this] { cameraMoved(); }));
    hookFunction(&scene.get("eventCatcher"), &zorv::Entity::onClickUp, lifeline_.bind([this] { released(); }));
    const zorv::Fn<void()> pressed = lifeline_.bind([this] { press(); });
    hookFunction(&button_, &zorv::Entity::onClick, pressed);
    scene.get("BackListener").onBackButtonPressed = pressed;
}

void ExitButton::press() {
    if (stage_ == Peeking) {
        // Changed before the slide ends, so a second press on the way in matches neither branch.
        stage_ = SlidingIn;
        thread_.setCurrent(kIn);
        thread_.onDead = lifeline_.bind([this] {
            // Emptied first so that the end of a later action on this thread does not run this
            // step again.
            thread_.onDead.clear();
            stage_ = Shown;
            rt_.timer().setTimeout(slideBack_, kShownFor);
        });
    } else if (stage_ == Shown && !leaving_) {
        // Stays set for good: even if the button slides back and is shown again during the fade,
        // another press cannot start a second one.
        leaving_ = true;
        fadeToScene(rt_, "titlescreen", "Black");
    }
}

void ExitButton::slideBack() {
    // A drag does not cancel the 2 s timeout. If it hides the button 1 s after it was shown, the
    // timeout still comes 1 s later, finds Hidden and does nothing.
    if (stage_ != Shown) return;
    stage_ = SlidingBack;
    thread_.setCurrent(kOut);
    thread_.onDead = lifeline_.bind([this] {
        thread_.onDead.clear();
        stage_ = Peeking;
    });
}

void ExitButton::peekTick() {
    if (movingCamera_ || stage_ != Hidden) return;
    // Counts as peeking as soon as the rise begins, so a press on the way up is already accepted.
    stage_ = Peeking;
    thread_.setCurrent(kOut);
}

void ExitButton::cameraMoved() {
    // Only the first call of a drag acts; repeats would restart the slide out.
    if (movingCamera_) return;
    movingCamera_ = true;
    stage_ = Hidden;
    thread_.setCurrent(kOff);
    // Without this, the end step of an interrupted slide could later overwrite Hidden with Shown
    // or Peeking.
    thread_.onDead.clear();
}

void ExitButton::released() {
    // A plain tap on the catcher, with no drag under way, leaves the peek timer running
    // undisturbed.
    if (!movingCamera_) return;
    movingCamera_ = false;
    // The wait is counted afresh from the release, so the button never returns just after a drag
    // because an old period ran out.
    rt_.timer().resetTimer(peek_, kPeekPeriod);
}

void registerComicsZone(GameRegistry& registry) {
    registry.addScene(kComicsZoneScene, start);
    registry.addStarter<void>(kComicsZoneScene, "startExitButton", startExitButton);
}

}  // namespace lyrecast
