// The pause menu: asks, in the message box, whether to quit to the title
// screen.
//
// The pause key (the input's "pause", "esc" and "back" keys) toggles it:
//   - it opens when the box is closed, no quit has begun, and there is no hero,
//     or the hero has the player's control, or song mode is on, or the sword
//     is drawn. Opening locks the sword (it cannot be put away, its buttons are
//     ignored), remembers the time scale, stops the scene's published finger
//     shadow (fingerShadow of game/runtime/FingerShadow.h, whichever set-up
//     published it; nothing when none did), takes the player's control from the hero and stops the camera (both only when song
//     mode is off / the sword is sheathed), shows "PROMPT_CONFIRM_QUIT" and
//     fades the box in. Only once the box has faded in is the game paused:
//     Engine::setLuaGamePaused(true) (the timers stop; touches still reach the
//     box's buttons and the key still reaches the menu), time scale 0, music
//     and sound effects paused;
//   - when the box is open, the key presses No ("selectNo"; logged as
//     "selecting no").
// Every close starts that shadow again and resumes at once (unpause, the
// remembered time scale, music and effects), then gives the hero and the
// camera back and unlocks the sword.
// Yes then quits: "QOV/UI/recordFlip1", the music fades out, the camera zooms
// out ("QuitHandler_zoomOutCamera", not in song mode), and one second later
// the white fade "QuitHandler_fadeWhite" plays over "Fade_White"; when the
// thread "QuitHandler" has nothing left to play, transitionColour "White" is
// stored and the game is reloaded at "titlescreen". The colour is stored
// before the reload is asked for, so the title screen always fades in from
// white. Once quitting, the key does nothing.
//
// The hero and the camera are seen through PauseHero and PauseCamera (their
// owners fill them in); a scene without a hero or a camera passes none.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"

namespace zorv {
class Camera;
class CutsceneThread;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class MessageBox;
class LyrecastMode;

inline constexpr const char* kQuitHandlerThread = "QuitHandler";
inline constexpr const char* kQuitZoomOutAction = "QuitHandler_zoomOutCamera";
inline constexpr const char* kQuitFadeWhiteAction = "QuitHandler_fadeWhite";
inline constexpr const char* kQuitPrompt = "PROMPT_CONFIRM_QUIT";
inline constexpr const char* kQuitSound = "QOV/UI/recordFlip1";
inline constexpr double kQuitFadeDelay = 1.0;

// What the pause menu needs of the hero.
struct PauseHero {
    zorv::Fn<bool()> userControl;  // the hero has the player's control
    zorv::Fn<void()> stopUserInteraction;
    zorv::Fn<void()> startUserInteraction;
    // Whether the hero has a sword (empty: none) and whether it is out.
    zorv::Fn<bool()> hasSword;
    zorv::Fn<bool()> swordDrawn;
    // true: the sword cannot be put away and its buttons are ignored
    // (canClose false, buttonsDisabled true); false undoes it.
    zorv::Fn<void(bool)> lockSword;
};

// What the pause menu needs of the camera object.
struct PauseCamera {
    zorv::Fn<void()> stop;
    zorv::Fn<void()> start;
    zorv::Fn<void()> startLyrecastMode;
    zorv::Fn<zorv::Camera*()> getEntity;  // the camera entity (may give nullptr)
};

class QuitHandler {
public:
    // Loads the package "Fades" and builds the message box.
    QuitHandler(Runtime& rt, std::optional<PauseHero> hero, std::optional<PauseCamera> camera, bool takeCamera = true,
                bool hookPause = true, bool zoomOut = true, std::string orientation = "h", bool pause = true);
    ~QuitHandler();
    QuitHandler(const QuitHandler&) = delete;
    QuitHandler& operator=(const QuitHandler&) = delete;

    void start();
    void stop() {}

    void togglePauseMenu();
    void quit();

    bool quitting() const { return quitting_; }
    bool gamePaused() const { return paused_; }
    bool isOpen() const;
    MessageBox& messageBox() const { return *box_; }
    zorv::CutsceneThread& thread() const { return *thread_; }

private:
    enum class Sword { None, Drawn, Sheathed };
    Sword sword() const;
    bool songMode() const;
    void open();
    void dismissed();
    void yes();
    void setPaused(bool paused);
    void queueWhiteFade();

    Runtime& rt_;
    std::optional<PauseHero> hero_;
    std::optional<PauseCamera> camera_;
    bool takeCamera_;
    bool hookPause_;
    bool zoomOut_;
    std::string orientation_;
    bool pause_;

    std::shared_ptr<MessageBox> box_;
    std::shared_ptr<LyrecastMode> mode_;
    zorv::Camera* cameraEntity_ = nullptr;
    zorv::CutsceneThread* thread_;
    bool quitting_ = false;
    bool swordLocked_ = false;
    bool paused_ = false;
    double timeScale_ = 1;

    zorv::Fn<void(const std::string&)> keyListener_;
    zorv::Fn<void()> pauseOnFadedIn_;
    zorv::Fn<void()> whiteFade_;
    bool listening_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
