/*
 * Drives the pause menu through callbacks on a message box and a hook on the engine's key input.
 * The constructor binds the callbacks, start() hooks the key and looks up the camera entity and
 * song mode, and togglePauseMenu() then either opens the box or answers No. What open() saves, the
 * time scale and the sword lock, is put back by dismissed(), while yes() leads into quit(), whose
 * timer queues the white fade, and the end of that fade asks for the reload.
 */
#include "game/runtime/QuitHandler.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Value.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/MessageBox.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

namespace {
constexpr const char* kQuitHandlerPackage = "QuitHandler";
constexpr const char* kTitleScreen = "titlescreen";
constexpr const char* kFadeWhite = "Fade_White";

bool isPauseKey(const std::string& key) { return key == "pause" || key == "esc" || key == "back"; }
}  // namespace

QuitHandler::QuitHandler(Runtime& rt, std::optional<PauseHero> hero, std::optional<PauseCamera> camera,
                         bool takeCamera, bool hookPause, bool zoomOut, std::string orientation, bool pause)
    : rt_(rt),
      hero_(std::move(hero)),
      camera_(std::move(camera)),
      takeCamera_(takeCamera),
      hookPause_(hookPause),
      zoomOut_(zoomOut),
      orientation_(std::move(orientation)),
      pause_(pause) {
    rt_.loadPackage(kFadesPackage);
    rt_.loadPackage(kQuitHandlerPackage);
    box_ = rt_.keep(std::make_shared<MessageBox>(rt_));
    thread_ = &rt_.scene().cutscenes().createThread(kQuitHandlerThread);
    // Kept as a member because start() hooks this routine and the destructor must name the same
    // one to unhook it.
    keyListener_ = lifeline_.bind<void(const std::string&)>([this](const std::string& key) {
        if (isPauseKey(key)) togglePauseMenu();
    });
    pauseOnFadedIn_ = lifeline_.bind([this] {
        // A box closed while it was still fading in never pauses the game.
        if (box_->active && pause_) setPaused(true);
    });
    whiteFade_ = lifeline_.bind([this] { queueWhiteFade(); });
}

QuitHandler::~QuitHandler() {
    // Only a handler that hooked the key unhooks it. The timer is cleared too, since quit() may
    // have set it less than kQuitFadeDelay ago.
    if (listening_) {
        zorv::InputDriver& input = rt_.engine().input();
        input.onKey = unhookFunction(input.onKey, keyListener_);
    }
    rt_.timer().clearTimer(whiteFade_);
}

void QuitHandler::start() {
    cameraEntity_ = camera_ && camera_->getEntity ? camera_->getEntity() : nullptr;
    // The flag keeps a second start() from hooking the key twice, which would make one press open
    // the menu and answer No at once.
    if (hookPause_ && !listening_) {
        zorv::InputDriver& input = rt_.engine().input();
        input.onKey = hookFunction(input.onKey, keyListener_);
        listening_ = true;
    }
    box_->orientation = orientation_.empty() ? "h" : orientation_;
    box_->overrideESCHandler = true;
    mode_ = LyrecastMode::of(rt_);
}

bool QuitHandler::isOpen() const { return box_->active; }

// Any result but None proves that hero_ is set, so callers dereference it after comparing. A hero
// without hasSword counts as None, and one with a sword but no swordDrawn counts as Sheathed.
QuitHandler::Sword QuitHandler::sword() const {
    if (!hero_ || !hero_->hasSword || !hero_->hasSword()) return Sword::None;
    return hero_->swordDrawn && hero_->swordDrawn() ? Sword::Drawn : Sword::Sheathed;
}

// False until start() has fetched mode_.
bool QuitHandler::songMode() const { return mode_ && mode_->active(); }

void QuitHandler::togglePauseMenu() {
    // A hero with no userControl routine counts as not in control. With the sword sheathed and
    // song mode off, the key then opens nothing.
    if (!isOpen() && !quitting_ &&
        (!hero_ || (hero_->userControl && hero_->userControl()) || songMode() || sword() == Sword::Drawn)) {
        open();
    } else if (isOpen()) {
        rt_.log().log("selecting no");
        box_->selectNo();
    }
}

void QuitHandler::open() {
    const Sword s = sword();
    if (s != Sword::None && hero_->lockSword) {
        hero_->lockSword(true);
        // Records that lockSword exists and was called, which is why dismissed() can call it
        // unchecked.
        swordLocked_ = true;
    }
    // Must be read before the box fades in, because pausing overwrites the scale with 0. Opened at
    // 0.5, the game goes to 0 and returns to 0.5 on dismissal.
    timeScale_ = rt_.engine().time().getTimeScale();
    // Unhooking first leaves a single copy of the routine on the box, however often the menu is
    // opened.
    box_->onFadedIn = unhookFunction(box_->onFadedIn, pauseOnFadedIn_);
    box_->onFadedIn = hookFunction(box_->onFadedIn, pauseOnFadedIn_);
    if (FingerShadow* shadow = fingerShadow(rt_)) shadow->stop();
    box_->yesCallback = lifeline_.bind([this] { yes(); });
    box_->dismissCallback = lifeline_.bind([this] { dismissed(); });
    // Only a sheathed sword gets here: with a drawn sword, or with none, the hero keeps user
    // interaction.
    if (!songMode() && s == Sword::Sheathed) safeCall(hero_->stopUserInteraction);
    if (camera_ && takeCamera_ && s == Sword::Sheathed) safeCall(camera_->stop);
    box_->text = rt_.engine().locale().getString(kQuitPrompt);
    box_->start();
}

void QuitHandler::setPaused(bool paused) {
    zorv::Engine& engine = rt_.engine();
    engine.setLuaGamePaused(paused);
    paused_ = paused;
    if (paused) {
        engine.time().setTimeScale(0);
        engine.audio().pauseMusic();
        engine.audio().pauseSfx();
    } else {
        engine.time().setTimeScale(timeScale_);
        engine.audio().resumeMusic();
        engine.audio().resumeSfx();
    }
}

void QuitHandler::dismissed() {
    box_->dismissCallback = {};
    if (FingerShadow* shadow = fingerShadow(rt_)) shadow->start();
    // Also runs when the box closed before it had faded in. The scale saved by open() is then
    // simply written again.
    setPaused(false);
    const Sword s = sword();
    if (!songMode() && s == Sword::Sheathed) safeCall(hero_->startUserInteraction);
    if (camera_ && takeCamera_ && s == Sword::Sheathed) {
        safeCall(camera_->start);
        if (songMode()) safeCall(camera_->startLyrecastMode);
    }
    if (swordLocked_) {
        hero_->lockSword(false);
        swordLocked_ = false;
    }
}

void QuitHandler::yes() {
    box_->dismissCallback = {};
    box_->yesCallback = {};
    // Makes quit() skip the zoom action, so the white fade is queued without it.
    if (songMode()) zoomOut_ = false;
    quit();
}

void QuitHandler::quit() {
    quitting_ = true;
    zorv::AudioDriver& audio = rt_.engine().audio();
    // Must come before the quit sound, which it would otherwise cut off.
    audio.stopAllEvents();
    audio.playEvent(kQuitSound);
    audio.fadeOutMusic();
    if (camera_) safeCall(camera_->stop);
    // Null when there is no camera, when getEntity is unset or gave nothing, or before start().
    // Quitting then goes on to the fade alone.
    if (cameraEntity_) {
        cameraEntity_->start();
        cameraEntity_->stopUserControl();
        if (zoomOut_) {
            zorv::Value overrides = zorv::Value::table();
            overrides.set("subject", cameraEntity_->name());
            thread_->setCurrent(kQuitZoomOutAction, overrides);
        }
    }
    rt_.timer().setTimeout(whiteFade_, kQuitFadeDelay);
}

// Runs from the timer set in quit(). The fade is added behind whatever the thread still plays, so
// a zoom in progress is not replaced.
void QuitHandler::queueWhiteFade() {
    adjustQuadToFillscreen(rt_.scene().find(kFadeWhite), ScreenInfo::of(rt_.engine().platform()));
    thread_->addCurrent(kQuitFadeWhiteAction);
    thread_->onDead = lifeline_.bind([this] {
        thread_->onDead.clear();
        zorv::Engine& engine = rt_.engine();
        // The colour is stored before the reload is asked for, so the title
        // screen fades in from white whenever the engine reads the tree. Our
        // engine reads the save file again at the request itself, so the
        // colour is written once more into the tree it has just read.
        engine.persistence().common().set(kTransitionColourKey, "White");
        engine.reloadGameAndGoToScene(kTitleScreen);
        engine.persistence().common().set(kTransitionColourKey, "White");
    });
}

}  // namespace lyrecast
