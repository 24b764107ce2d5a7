/*
 * Wires the menu scene to its input. start() sets volumes, layout and texts, sceneStart() hangs
 * callbacks on the tilt group, the record, the buttons and the cutscene threads, and the menu then
 * runs from those callbacks. Start over hands its result to Play through doLoad_, and a tilt to
 * the main page closes its prompt. The record has its own loop: onSpinSpeed stops it,
 * startSpinning sets it going again, and fastSpin_ tells a record that has slowed down from one
 * that has not turned yet. The thread pointers are null until sceneStart() creates them.
 */
#include "scenes/titlescreen/TitleScreen.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Config.h"
#include "engine/Cutscene.h"
#include "engine/DataIndex.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Value.h"
#include "game/adventure/TouchShadow.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Fades.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/titlescreen/TitleProgress.h"

namespace lyrecast {

using zorv::Value;
using zorv::Vector3;

namespace {

constexpr const char* kMainPage = "MainPageGroup";
constexpr const char* kSideAPage = "SideAPageGroup";
constexpr const char* kPageAnchor = "BottomLeft";
constexpr const char* kSettingsAnchor = "SettingsAnchor";
constexpr const char* kWellQuest = "UnwellWell";
constexpr const char* kNotificationState = "notificationState";
constexpr const char* kStartedKey = "startedTitleScreen";
constexpr const char* kDidUnlockKey = "didUnlock";
constexpr const char* kFont = "conduit_itc";
constexpr const char* kJapaneseFont = "MotoyaLMaru";

// The labels of the menu and their locale keys.
struct Label {
    const char* entity;
    const char* key;
};
// A text and its shadow share one key, so that both carry the same string in every language.
constexpr Label kLabels[] = {
    {"StopSideAText", "START_OVER"},   {"SettingsSideAText", "SETTINGS"},
    {"StopYesText", "PROMPT_YES"},     {"StopNoText", "PROMPT_NO"},
    {"TiltBeginText", "INVENTORY_ROTATE"}, {"TiltBeginTextShadow", "INVENTORY_ROTATE"},
    {"tweet", "TWITTER_SETTINGS"},
};

bool isJapaneseName(const std::string& language) { return language == "Japanese"; }

}  // namespace

TitleScreen::TitleScreen(Runtime& rt)
    : rt_(rt), record_(&rt.scene().getAs<zorv::Spinner>("VinylRecord")) {
    // TitleProgress receives this object while its constructor is still running: record_ is set,
    // but the routines below are empty and the thread pointers null, so it can keep the reference
    // but not use those yet.
    progress_ = std::make_shared<TitleProgress>(rt, *this);
    dragSound_ = lifeline_.bind([this] { rt_.engine().audio().playEvent("QOV/record/recordDrag"); });
    startMusic_ = lifeline_.bind([this] {
        rt_.engine().audio().setParameter(kTitleMusicParam, 0);
        rt_.engine().audio().beginMusicCue(kTitleCue);
    });
    storeReview_ = lifeline_.bind([this] { rt_.engine().platform().requestStoreReview(); });
    comicsZone_ = lifeline_.bind([this] { goToComicsZone(); });
    spinSpeed_ = lifeline_.bind<void(double)>([this](double speed) { onSpinSpeed(speed); });
}

// The lifeline already turns late calls into no-ops; clearing also takes the pending entries out
// of the timer.
TitleScreen::~TitleScreen() {
    rt_.timer().clearTimer(dragSound_);
    rt_.timer().clearTimer(startMusic_);
    rt_.timer().clearTimer(storeReview_);
    rt_.timer().clearTimer(comicsZone_);
}

zorv::Entity& TitleScreen::entity(const char* name) const { return rt_.scene().get(name); }

void TitleScreen::start() {
    zorv::Engine& engine = rt_.engine();
    zorv::AudioDriver& audio = engine.audio();
    audio.loadSounds("QOV/other/input");
    rt_.loadPackage(kPageTransitionsPackage);
    rt_.loadPackage(kFadesPackage);
    audio.loadSounds("QOV/theCloud");

    audio.setMusicVolume(1);
    const zorv::SavedSound saved = engine.savedSound();
    audio.setUserVolume(zorv::AudioDriver::Category::Music, saved.music);
    audio.setUserVolume(zorv::AudioDriver::Category::Effects, saved.effects);
    audio.setUserVolume(zorv::AudioDriver::Category::Ambiance, saved.ambiance);
    audio.setCategoryVolume(kDuckingCategory, 1);

    layout();

    Value launch = engine.persistence().volatileScene();
    // Read before the key is set below. In the opposite order the flag would be true on every
    // pass, and only the scene name would hold the transition back on the first title.
    if (!engine.lastSceneName().empty() && launch.get(kStartedKey).boolOr(false)) transitionScene(rt_);
    launch.set(kStartedKey, Value(true));

    progress_->applyTweetVisibility();
    entity("BuildNumber").setText(engine.buildNumber());
    sceneStart();
    rt_.scene().getAs<zorv::Camera>("MainCamera").setCurrentCamera();
}

// Places the buttons for the device's shape. With screen height 480, width 320, a 640 by 960
// device and no island, r is 1.5 and y is 240 + 240 + 10 = 490; an island takes 47 off, giving
// 443. The settings text sits 75 lower in y, at 415 or 368.
void TitleScreen::layout() {
    const zorv::Platform& platform = rt_.engine().platform();
    const double h = platform.heightAdjust();
    const double d = platform.hasDynamicIsland() ? 47 : 0;
    const double w = platform.screenWidth();
    // The cast keeps the fraction: as whole numbers 960 / 640 would give 1, not 1.5.
    const double r = static_cast<double>(platform.deviceHeight()) / platform.deviceWidth();
    const Vector3 stop{160, 480 + h - d, -10};
    entity("StopSideA").setFollow(kPageAnchor, stop);
    zorv::CutsceneManager& cm = rt_.scene().cutscenes();
    // The action's move gets the same offset as the button's resting place, so that it ends where
    // the layout put the button. Change both together.
    zorv::actionElement(cm.action("HidePromptA3"), "move").params.set("followOffset", zorv::vectorValue(stop));
    const double y = platform.screenHeight() / 2.0 + w * r * 0.5 + 10 - d;
    entity("SettingsSideA").setFollow(kSettingsAnchor, {48, y, -5});
    entity("SettingsSideAText").setFollow(kSettingsAnchor, {48, y - 75, -6});
    zorv::actionElement(cm.action("ShowStopSideA"), "move")
        .params.set("followOffset", zorv::vectorValue({160, 300 + h - d, -10}));
}

void TitleScreen::applyLanguage() {
    zorv::Engine& engine = rt_.engine();
    const zorv::SavedSound saved = engine.savedSound();
    // Has to come first, since the language name and the locale strings read below depend on the
    // language in force.
    if (saved.language) engine.changeLanguage(*saved.language);
    const bool japanese = isJapaneseName(engine.getLanguage());
    const std::string font = japanese ? kJapaneseFont : kFont;
    zorv::LocaleStrings& locale = engine.locale();
    entity("Logo").setAnimation(japanese ? "QXlogoJP" : "QXlogo");
    for (const char* name : {"SongText", "PellText"}) {
        zorv::Entity& e = entity(name);
        // The std::string makes this a comparison of text; two plain char pointers would compare
        // addresses.
        e.setText(japanese ? std::string() : locale.getString(name == std::string("SongText") ? "WITH_SONGS"
                                                                                                : "PELL_VANTOR"));
        e.setFont(font);
    }
    entity("tweet").setAnchor(japanese ? Vector3{2, 0.5, 0} : Vector3{1, 0.5, 0});
    for (const Label& l : kLabels) {
        zorv::Entity& e = entity(l.entity);
        e.setText(locale.getString(l.key));
        e.setFont(font);
    }
}

void TitleScreen::sceneStart() {
    zorv::Engine& engine = rt_.engine();
    zorv::Scene& scene = rt_.scene();
    applyLanguage();
    entity("EndProgressBG").setFollow("StartProgressBG", {0, -279, 0});

    // The quest manager is loaded with an empty traveller and an empty camera, and started before
    // its data is read.
    auto manager = rt_.loadObject<QuestManager>(kQuestManagerPackage, std::shared_ptr<TravellerRezuze>(),
                                                std::shared_ptr<TravelCamera>());
    manager->start();
    Value well = manager->getData(kWellQuest);

    const Value unlock = engine.config().get("unlockWell");
    // Accepts the boolean true or exactly the text "true"; another text, such as "1" or "True",
    // counts as off. The type is tested before each value is read.
    const bool unlockWell = (unlock.isBool() && unlock.asBool()) || (unlock.isString() && unlock.asString() == "true");
    Value launch = engine.persistence().volatileScene();
    // Without the launch key, each return to the title would set notificationState to 1 again,
    // even if it had gone back to 0 in between. It is set before the check below, so the bonus
    // button is armed on this same visit.
    if (unlockWell && !launch.get(kDidUnlockKey).boolOr(false)) {
        well.set(kNotificationState, Value(1.0));
        launch.set(kDidUnlockKey, Value(true));
    }
    // A missing notificationState counts as 0 and leaves the button without a handler.
    if (well.get(kNotificationState).numberOr(0) != 0) {
        activateMoarButton_ = true;
        zorv::Entity* bonus = &entity("mysteryInfo");
        bonus->onClickUp = lifeline_.bind([this, bonus] {
            // A tap during the fade is ignored but leaves the handler in place, so a later tap
            // still works.
            if (bonus->getAlpha() != 1) return;
            // Cleared at the first accepted tap, so that tapping again during the delay neither
            // repeats the sound nor restarts the timer.
            bonus->onClickUp.clear();
            rt_.engine().audio().playEvent("QOV/Lyrecast/GourdTapped1");
            rt_.timer().setTimeout(comicsZone_, kComicsZoneDelay);
        });
    }

    rt_.setupObject<TouchShadow>(kTouchShadowPackage);
    scene.getAs<zorv::Camera>("HudCamera");
    initMenuNavigation();
    progress_->initTwitterSettings();
    zorv::CutsceneManager& cm = scene.cutscenes();
    // The handlers armed above use the thread pointers without a null check, so the threads must
    // exist before the first tap is delivered.
    fadeRecordThread_ = &cm.createThread("fadeRecordThread");
    promptThread_ = &cm.createThread("promptThread");

    auto& tilt = scene.getAs<zorv::GravityGroup>("TiltControl");
    tilt.setShouldFollowGravity(true);
    tilt.onRotationFollow = lifeline_.bind<void(double)>([this](double angle) { onTilt(angle); });

    record_->startPlayerInteraction();
    record_->onSpinSpeed = spinSpeed_;

    zorv::CutsceneThread& recordThread = cm.createThread("recordThread", "introFlip");
    recordThread.point("onIntroStage2") = lifeline_.bind([this] { onIntroStage2(); });
    zorv::CutsceneThread* rt = &recordThread;
    recordThread.onDead = zorv::Fn<void()>([rt] { rt->onDead.clear(); });
    transitionThread_ = &cm.createThread("transitionThread");

    // Must precede the drone, because it stops all playing events and would silence it too.
    stopSound();
    engine.audio().playEvent(kTitleDrone);
    rt_.timer().setTimeout(startMusic_, kTitleCueDelay);

    sceneEmitters(rt_).setup("GlowFall", {Vector3(-50, -20, 94), Vector3(0, 540, 0)});
}

void TitleScreen::stopSound() {
    rt_.engine().audio().stopAllEvents();
    rt_.engine().audio().stopMusic();
}

void TitleScreen::initMenuNavigation() {
    entity("PlaySideA").onClickUp = lifeline_.bind([this] { onPlaySideA(); });
    entity("StopSideA").onClickUp = lifeline_.bind([this] { onStopPromptA(); });
    entity("SettingsSideA").onClickUp = lifeline_.bind([this] { onSettingsClickUp(); });
    entity("InfoSideA").onClickUp = lifeline_.bind([this] { onInfoClickUp(); });
    entity("StartOverBackdrop").onClickUp.clear();
}

// Angles outside both ranges keep the current page, which stops it flickering near a limit. From
// page 1, 350 turns to side A, 300 changes nothing and 280 turns back. The limits themselves (15,
// 255, 285, 345) trigger nothing. As tiltState_ starts at 1, the first change can only be to side
// A.
void TitleScreen::onTilt(double angle) {
    if (!introComplete_) return;
    zorv::AudioDriver& audio = rt_.engine().audio();
    if (tiltState_ != 1 && angle > 255 && angle < 285) {
        tiltState_ = 1;
        audio.setParameter(kTitleMusicParam, 0);
        PageTransition(rt_, kSideAPage, kMainPage, "Fade");
        // Runs whether or not the prompt is open; it also arms StopSideA again for the next turn
        // to side A.
        onHidePromptA();
        fadeRecordThread_->addCurrent("fadeOutMoar");
        // The rest of the bar's count belongs to side A, so it is dropped with the page. The
        // lookup may give null, hence the test.
        if (zorv::CutsceneThread* bar = rt_.scene().cutscenes().thread(kProgressThread)) bar->clear();
    }
    if (tiltState_ != 2 && (angle < 15 || angle > 345)) {
        tiltState_ = 2;
        PageTransition(rt_, kMainPage, kSideAPage, "Fade");
        progress_->displayGameProgress();
        audio.setParameter(kTitleMusicParam, 1);
        progress_->fadeInMoarButton();
        audio.playEvent("QOV/Lyrecast/Select");
    }
}

// Called at the intro's point, so a press before it starts no drag sound although the record can
// already be spun.
void TitleScreen::armRecordSlots() {
    record_->onClick = lifeline_.bind([this] { startDragging(); });
    record_->onClickUp = lifeline_.bind([this] { stopDragging(); });
}

void TitleScreen::onIntroStage2() {
    introComplete_ = true;
    record_->setBaseSpeed(kRecordSpeed);
    armRecordSlots();
    zorv::Engine& engine = rt_.engine();
    // The comparison is strict: 16 percent asks for nothing, 17 does.
    if (engine.lastSceneName().empty() && ProgressAchievements::of(rt_)->getPercentage() > kStoreReviewPercent)
        rt_.timer().setTimeout(storeReview_, kStoreReviewDelay);
}

// Speeds of 100, 40 and 4 set fastSpin_ twice and then stop the record at 4. A slow speed with
// fastSpin_ false is ignored, so a record that has not turned yet is not taken for one that was
// stopped.
void TitleScreen::onSpinSpeed(double speed) {
    const bool still = speed >= -kRecordStopBand && speed <= kRecordStopBand;
    if (!still) {
        fastSpin_ = true;
        return;
    }
    if (!fastSpin_) return;
    zorv::AudioDriver& audio = rt_.engine().audio();
    // Cleared so that the remaining slow speeds do not stop the record again; startSpinning puts
    // the routine back.
    record_->onSpinSpeed.clear();
    // A record held still is still pressed, so its drag sound has to be cancelled here without
    // waiting for the release.
    rt_.timer().clearTimer(dragSound_);
    audio.stopAllEvents();
    audio.playEvent("QOV/record/recordStops");
    // The music is muted, not stopped, so startSpinning only has to raise the volume again.
    audio.setMusicVolume(0);
    record_->setBaseSpeed(0);
    record_->stopPlayerInteraction();
    entity("RecordShadow").onClick = lifeline_.bind([this] { startSpinning(); });
    // After a restart the record speeds up from rest; with the flag false, its first speeds within
    // the band do not stop it at once.
    fastSpin_ = false;
}

void TitleScreen::startSpinning() {
    zorv::AudioDriver& audio = rt_.engine().audio();
    entity("RecordShadow").onClick.clear();
    record_->onSpinSpeed = spinSpeed_;
    record_->startPlayerInteraction();
    audio.playEvent("QOV/record/recordStarts");
    audio.setMusicVolume(1);
    record_->setBaseSpeed(kRecordSpeed);
}

void TitleScreen::startDragging() {
    if (fastSpin_) rt_.timer().setTimer(dragSound_, kRecordDragPeriod);
}

// Clears without testing fastSpin_, which may have changed between press and release.
void TitleScreen::stopDragging() { rt_.timer().clearTimer(dragSound_); }

void TitleScreen::onPlaySideA() {
    Fades_quickToBlack(rt_, *transitionThread_);
    zorv::Engine& engine = rt_.engine();
    engine.persistence().common().set(kTransitionColourKey, Value(std::string("Black")));
    // The scene is chosen and switched once the screen is opaque, so the change happens behind
    // black.
    transitionThread_->onOpaque = lifeline_.bind([this] {
        transitionThread_->onOpaque.clear();
        zorv::Engine& e = rt_.engine();
        // After a confirmed Start over doLoad_ is false and the name stays empty, which leads to a
        // new game. A saved scene that the data index does not know ends there too.
        const std::string resume = doLoad_ ? e.resumeScene() : std::string();
        if (!resume.empty() && e.dataIndex().hasScene(resume)) {
            if (resume != kNewGameScene)
                stopSound();
            else
                e.persistence().commonVolatile().set(zorv::kResetMusicKey, Value(false));
            e.switchScene(resume, false, kTitleMinLoadTime);
            return;
        }
        e.persistence().commonVolatile().set(zorv::kResetMusicKey, Value(false));
        // Reached for a new game only, as a resumed save has returned above.
        ProgressAchievements::of(rt_)->unlock("START_THE_GAME");
        e.platform().unlockAchievement("ACHIEVEMENT_START_ADVENTURE");
        e.switchScene(kNewGameScene, false, kTitleMinLoadTime);
    });
}

void TitleScreen::onStopPromptA() {
    promptThread_->setCurrent("ShowPromptA");
    // Unarmed while the prompt shows, so a second tap cannot open it again.
    entity("StopSideA").onClickUp.clear();
    entity("StopYes").onClickUp = lifeline_.bind([this] { onStopConfirmedA(); });
    entity("StopNo").onClickUp = lifeline_.bind([this] { onHidePromptA(); });
    // The record now winds down by itself, and if it was fast onSpinSpeed then stops it. Answering
    // No does not restore the speed; the player restarts the record from its shadow.
    record_->setBaseSpeed(0);
}

// StopSideA stays unarmed after Yes until a tilt to the main page or a call of initMenuNavigation
// arms it again.
void TitleScreen::onStopConfirmedA() {
    promptThread_->setCurrent("RestartA");
    zorv::CutsceneThread* prompt = promptThread_;
    // The bar is hidden once the prompt's closing action has played out.
    prompt->onDead = lifeline_.bind([this, prompt] {
        prompt->onDead.clear();
        progress_->hideGameProgress();
    });
    entity("StopYes").onClickUp.clear();
    entity("StopNo").onClickUp.clear();
    // The player's language and volumes are settings, not progress: they
    // survive the wipe.
    zorv::Engine& engine = rt_.engine();
    Value common = engine.persistence().common();
    const char* const kept[] = {zorv::kUserLanguageKey, zorv::kUserMusicVolumeKey, zorv::kUserSFXVolumeKey,
                                zorv::kUserAmbianceVolumeKey};
    Value settings[4];
    for (int i = 0; i < 4; ++i) settings[i] = common.get(kept[i]);
    engine.deleteSave();
    // The common values are fetched again after the wipe, so the settings go into the new save. A
    // setting that was nil is skipped and stays absent, as in a new save.
    Value fresh = engine.persistence().common();
    for (int i = 0; i < 4; ++i)
        if (!settings[i].isNil()) fresh.set(kept[i], settings[i]);
    ProgressAchievements::of(rt_)->reset();
    doLoad_ = false;
}

void TitleScreen::onHidePromptA() {
    // Dropped before the next action starts; otherwise the end of HidePromptA would run a leftover
    // routine and hide the progress bar.
    promptThread_->onDead.clear();
    promptThread_->setCurrent("HidePromptA");
    entity("StopYes").onClickUp.clear();
    entity("StopNo").onClickUp.clear();
    entity("StopSideA").onClickUp = lifeline_.bind([this] { onStopPromptA(); });
}

void TitleScreen::leaveTo(const std::string& scene) {
    stopSound();
    fadeToScene(rt_, scene, "Black");
    Fades_quickToBlack(rt_, *transitionThread_);
}

void TitleScreen::onSettingsClickUp() { leaveTo("settings"); }

void TitleScreen::onInfoClickUp() { leaveTo("credits"); }

// Unlike leaveTo, this does not stop the sound or the music.
void TitleScreen::goToComicsZone() { fadeToScene(rt_, "comicszone", "Black"); }

TitleScreen& titleScreen(Runtime& rt) {
    if (!rt.hasSceneObject<TitleScreen>())
        throw zorv::GameError("scene '" + rt.scene().name() + "' has no title screen");
    // The factory only satisfies the call: after the check above the object exists.
    return *rt.sceneObject<TitleScreen>([]() -> std::shared_ptr<TitleScreen> { return nullptr; });
}

void registerTitleScreen(GameRegistry& registry) {
    registry.addScene(kTitleScreenScene, [](Runtime& rt) {
        // start() is called on the stored object, not from the constructor, so titleScreen()
        // already finds it during the start.
        rt.sceneObject<TitleScreen>([&rt] { return std::make_shared<TitleScreen>(rt); })->start();
    });
}

}  // namespace lyrecast
