/*
 * Builds an epilogue scene's cinema from its table row and times its camera and steps against a
 * clock that carries on from one scene to the next. startEpilogueScene finds the row, makes the
 * scene's EpilogueCinema and runs build, after which the cinema's points, the song clock and the
 * fade thread call back in until goOn switches to the row's next scene. The public pieces can also
 * be called one by one, but the order counts: setUpSongClock must precede restartSong, songTime
 * and playAtSongTime, and makeThreads must precede installTexts and installWayOn, because they use
 * those pointers unchecked.
 */
#include "scenes/shared/Epilogue.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Value.h"
#include "game/adventure/TouchShadow.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/Fades.h"
#include "game/runtime/PersistentTimer.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/SongClock.h"

namespace lyrecast {

using zorv::Value;
using zorv::Vector3;

namespace {

constexpr const char* kTextPopup = "txtPopup";

}  // namespace

const std::vector<EpilogueRow>& epilogueTable() {
    // Static because EpilogueCinema keeps a reference to its row, and that row must outlive the
    // scene. A row's next names the scene that follows, so a renamed scene has to change in both
    // rows.
    static const std::vector<EpilogueRow> kTable = {
        {.scene = "endscene1",
         .syncTime = std::nullopt,
         .syncZoom = false,
         .beside = {},
         .steps = {},
         .texts = {{"setIntro2Text", "COSMIC_FRIENDS"}, {"setOutroText", "EPILOGUE_CREDIT_COMPOSER"}},
         .emitters = {{"Smoke", {490, -246, 20}, Vector3{40, 0, 0}}},
         .next = "endscene22",
         .minLoadTime = 0,
         .endsWithCinema = false},
        {.scene = "endscene22",
         .syncTime = 39,
         .syncZoom = true,
         .beside = {},
         .steps = {},
         .texts = {{"setOutroText", "EPILOGUE_CREDIT_DIRECTOR"}},
         .emitters = {{"SnowFall", {0, 0, -0.5}, Vector3{1000, -330, 0}},
                      {"gourdsFlightUpBackground", {280, -200, 0}, Vector3{800, 0, 0}},
                      {"lonelygourdsFlightUp", {200, -500, -0.5}, Vector3{500, 0, 0}}},
         .next = "endscene3",
         .minLoadTime = 2,
         .endsWithCinema = false},
        {.scene = "endscene3",
         .syncTime = 58,
         .syncZoom = false,
         .beside = {},
         .steps = {},
         .texts = {{"setOutroText", "EPILOGUE_CREDIT_ARTIST"}},
         .emitters = {{"Waterfall", {143, 193, -1}, Vector3{101, -12, 0}, "waterfallbackground", 0.5, 4},
                      {"gourdsFlightUpBackground", {50, -500, 21}, Vector3{300, 200, 0}},
                      {"lonelygourdsFlightUp", {0, -500, -0.5}, Vector3{700, 0, 0}},
                      {"SnowFall", {150, 0, -0.5}, Vector3{500, 0, 0}}},
         .next = "endscene4",
         .minLoadTime = 0,
         .endsWithCinema = false},
        {.scene = "endscene4",
         .syncTime = 76,
         .syncZoom = true,
         .beside = {"DeerSpooked"},
         .steps = {{"girlThread", "GirlKneel", 101}},
         .texts = {{"setMidText", "EPILOGUE_CREDIT_WRITER"}, {"setOutroText", "EPILOGUE_CREDIT_PROGRAMMER"}},
         .emitters = {{"LeavesFallWorld", {0, -100, -0.5}, Vector3{400, -130, 0}},
                      {"lonelygourdsFlightUp", {300, -500, -0.5}, Vector3{400, 0, 0}},
                      {"gourdsFlightUpBackground", {480, -150, 20}, Vector3{400, 0, 0}},
                      {"SnowFall", {0, 0, -0.5}, Vector3{1000, 0, 0}}},
         .next = "endscene5",
         .minLoadTime = 0,
         .endsWithCinema = false},
        // FishOutRezuze (song time 141) is scheduled by the scene itself, on
        // Dedaruva's arrival.
        {.scene = "endscene5",
         .syncTime = 119,
         .syncZoom = true,
         .beside = {},
         .steps = {},
         .texts = {},
         .emitters = {{"SnowFall", {0, 0, -0.5}, Vector3{1000, 0, 0}}},
         .next = "endscene6",
         .minLoadTime = 0,
         .endsWithCinema = false},
        {.scene = "endscene6",
         .syncTime = 162,
         .syncZoom = true,
         .beside = {},
         .steps = {{"logThread", "DedaruvaKneel", 166}},
         .texts = {},
         .emitters = {{"EmberFuneral", {550, -359, -3}, std::nullopt},
                      {"gourdsFlightUpBackground", {480, -270, 20}, Vector3{200, 0, 0}}},
         .next = "titlescreen",
         .minLoadTime = 0,
         .endsWithCinema = true},
    };
    return kTable;
}

const EpilogueRow& epilogueRow(const std::string& scene) {
    // The comparison is between a std::string and a C string, so it goes by contents, not by
    // address.
    for (const EpilogueRow& row : epilogueTable())
        if (scene == row.scene) return row;
    throw zorv::GameError("scene '" + scene + "' is not an epilogue scene");
}

EpilogueCinema::EpilogueCinema(Runtime& rt, const EpilogueRow& row) : rt_(rt), row_(row) {}

EpilogueCinema::~EpilogueCinema() {
    // The clock is still null when setUpSongClock never ran.
    if (clock_) clock_->stop();
}

void EpilogueCinema::setUpBase(bool cropAtCinemaLevel) {
    rt_.loadPackage(kFadesPackage);
    // Without the flag no mode is named, and the crop bars load with the loader's own default.
    cropBars_ = cropAtCinemaLevel ? loadCropBars(rt_, std::string(kCinemaCropMode)) : loadCropBars(rt_);
    rt_.scene().getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    zorv::Persistence& save = rt_.engine().persistence();
    save.engineBranch().set(zorv::Persistence::kResumeOverrideKey, Value(std::string(kEpilogueResumeScene)));
    save.setAutoSave(false);
}

void EpilogueCinema::setUpSongClock() {
    timer_ = rt_.setupObject<PersistentTimer>("PersistentTimer", std::string(kEpilogueTimer));
    // The clock counts from the timer's start and not from this moment, so a scene entered 60
    // seconds into the song begins with songTime() at about 60.
    clock_ = std::make_unique<SongClock>(rt_, *timer_->startTime());
}

// The timer restarts first, because the new clock takes its start from it. Nothing hands the old
// clock's steps over to the new one, so schedule steps after this call.
void EpilogueCinema::restartSong() {
    timer_->restart();
    clock_->stop();
    clock_ = std::make_unique<SongClock>(rt_, *timer_->startTime());
}

double EpilogueCinema::songTime() const { return clock_->elapsed(); }

// Turns the row's sync time into a duration for the camera move. With endscene22's 39, a scene
// built at song time 30 gives zoom and move 9 seconds each; built at 45 the difference is -6,
// which max raises to 0.
void EpilogueCinema::syncCamera() {
    if (!row_.syncTime) return;
    const double d = std::max(0.0, *row_.syncTime - songTime());
    // A reference, so the new durations land in the scene's own action data, which makeThreads
    // then plays by name.
    zorv::ActionData& sync = rt_.scene().cutscenes().action(kSyncAction);
    if (row_.syncZoom) zorv::actionElement(sync, "zoom").duration = d;
    zorv::actionElement(sync, "move").duration = d;
    syncDuration_ = d;
}

// Looks for the thread before creating it, so several steps naming the same thread share it.
zorv::CutsceneThread& EpilogueCinema::thread(const std::string& name) {
    zorv::CutsceneManager& cm = rt_.scene().cutscenes();
    if (zorv::CutsceneThread* t = cm.thread(name)) return *t;
    return cm.createThread(name);
}

void EpilogueCinema::makeThreads(bool playCinema) {
    zorv::CutsceneManager& cm = rt_.scene().cutscenes();
    cinema_ = &cm.createThread(kCinemaThread);
    // setCurrent comes first to start the main action, and the others are then added next to it. A
    // row without a sync time leaves SyncAction unplayed, since syncCamera has given it no
    // duration.
    if (playCinema) {
        cinema_->setCurrent(kStartCinema);
        for (const char* action : row_.beside) cinema_->addCurrent(action);
        if (row_.syncTime) cinema_->addCurrent(kSyncAction);
    }
    // Made even when the cinema isn't played yet, because goOn needs a thread for the fade in
    // either case.
    fade_ = &cm.createThread(kCinemaFadeThread);
}

void EpilogueCinema::playAtSongTime(const std::string& thread, const std::string& action, double t) {
    // The thread is looked up by name when the step fires, not when it is scheduled. The call goes
    // through this because the parameter hides the method of the same name, and the lifeline ties
    // the routine to this object's life.
    clock_->at(t, lifeline_.bind([this, thread, action] { this->thread(thread).addCurrent(action); }));
}

void EpilogueCinema::installTexts() {
    for (const EpilogueText& text : row_.texts) {
        const std::string key = text.key;
        // The key is copied into the routine, and the locale is asked only when the point is
        // reached, so the text is in the language set at that moment.
        cinema_->point(text.point) = lifeline_.bind(
            [this, key] { rt_.scene().get(kTextPopup).setText(rt_.engine().locale().getString(key)); });
    }
}

void EpilogueCinema::startEmitters() {
    for (const EpilogueEmitter& e : row_.emitters) {
        // The arguments are positional: place, then ray, then the parallax entity with its scale
        // and frequency. EmberFuneral therefore gets one argument, SnowFall two and Waterfall
        // five.
        std::vector<EmitterArg> args{e.at};
        if (e.ray) args.emplace_back(*e.ray);
        if (e.parallax) {
            args.emplace_back(&rt_.scene().get(e.parallax));
            args.emplace_back(e.scale);
            args.emplace_back(e.frequency);
        }
        sceneEmitters(rt_).setup(e.name, std::move(args));
    }
    rt_.setupObject<TouchShadow>(kTouchShadowPackage);
}

void EpilogueCinema::installWayOn() {
    // The local goOn hides the method, hence the call through this inside the routine.
    zorv::Fn<void()> goOn = lifeline_.bind([this] { this->goOn(); });
    if (row_.endsWithCinema) cinema_->onDead = goOn;
    else cinema_->point(kEndScenePoint) = goOn;
}

void EpilogueCinema::goOn() {
    // The first call wins; a repeated one would start the fade again and set a second switch in
    // motion.
    if (leaving_) return;
    leaving_ = true;
    zorv::Persistence& save = rt_.engine().persistence();
    if (row_.endsWithCinema) save.common().set(zorv::kResetMusicKey, Value(true));
    Fades_slowToBlack(rt_, *fade_);
    save.common().set(kTransitionColourKey, Value(std::string("Black")));
    fade_->onOpaque = lifeline_.bind([this] {
        // Cleared before the switch, so the fade thread cannot ask for the next scene twice.
        fade_->onOpaque.clear();
        rt_.engine().switchScene(row_.next, false, row_.minLoadTime);
    });
}

// The clock comes before syncCamera, which reads the song time, and syncCamera before makeThreads,
// which plays the action it has just timed. The characters come after the threads, so their
// routine can use cinema(), thread() and playAtSongTime().
void EpilogueCinema::build(const std::function<void(EpilogueCinema&)>& characters) {
    setUpBase(true);
    setUpSongClock();
    syncCamera();
    makeThreads(true);
    if (characters) characters(*this);
    for (const EpilogueStep& step : row_.steps) playAtSongTime(step.thread, step.action, step.songTime);
    installTexts();
    startEmitters();
    installWayOn();
    transitionScene(rt_);
}

EpilogueCinema& epilogueCinema(Runtime& rt) {
    // Checked first because sceneObject wants a factory, and the one given below yields null,
    // which the dereference could not take.
    if (!rt.hasSceneObject<EpilogueCinema>())
        throw zorv::GameError("scene '" + rt.scene().name() + "' has no epilogue cinema");
    return *rt.sceneObject<EpilogueCinema>([]() -> std::shared_ptr<EpilogueCinema> { return nullptr; });
}

EpilogueCinema& startEpilogueScene(Runtime& rt, const std::function<void(EpilogueCinema&)>& characters) {
    const EpilogueRow& row = epilogueRow(rt.scene().name());
    auto cinema = rt.sceneObject<EpilogueCinema>([&rt, &row] { return std::make_shared<EpilogueCinema>(rt, row); });
    // Runs on each call, and makeThreads creates its threads without looking for existing ones, so
    // a scene should call this once.
    cinema->build(characters);
    return *cinema;
}

}  // namespace lyrecast
