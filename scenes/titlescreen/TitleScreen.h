// The title screen "titlescreen": the game's menu. The logo and a vinyl record
// that turns while the title music plays; two pages chosen by how the player
// holds the device (the tilt), the main page with its invitation to rotate the
// device and the side-A page, the play menu: Play, Start over, Settings, the
// credits button, the progress bar and the social button (TitleProgress.h)
// and, once earned, the bonus button to the comics gallery.
//
//   pages    1 main --(tilt below 15 or above 345 degrees)--> 2 side A
//            2 side A --(tilt between 255 and 285 degrees)--> 1 main
//            (no tilt is honoured before the intro's "onIntroStage2")
//   record   spinnable from the start; at "onIntroStage2" it plays at base
//            speed 100 -> stopped (silent, untouchable, its shadow armed) when
//            its speed falls into [-5, 5] after having been fast (held still,
//            or wound down by the Start-over prompt) -> a press on its shadow
//            plays it again
//   prompt   hidden -> shown by Start over -> hidden by No or a tilt to the
//            main page, or confirmed by Yes: the save is deleted at once, the
//            player's language and volumes kept, and Play starts a new game
//
// Play resumes the saved scene (the title music goes on into "archetype";
// any other scene is entered with sound and music stopped) or starts a new
// game at "archetype", both through black and after a load of at least 1 s.
// Settings and credits stop the sound and fade to black into their scenes; the
// bonus button (armed only when the well's quest has bonus content, acting
// once and only when fully faded in) fades to "comicszone".
//
// The first title of a launch shows no fade-in of its own; every later one
// fades in from the stored transition colour. The store review is asked for
// 1 s after "onIntroStage2" on the launch's first scene at more than 16
// percent of progress.
//
// Saved keys read: engine.theScene (through Engine::resumeScene), the
// player's language and volumes in common (Engine::savedSound), the quest data
// of "UnwellWell" (notificationState); this launch only: the title's
// volatile "startedTitleScreen" and "didUnlock". Written: common's
// transitionColour "Black" on Play, common.volatile.resetMusic false when the
// music goes on. Configuration: "unlockWell" "true" marks bonus content new on
// the first title of every launch (the developer's setting).
//
// Scene content (data/scenes/titlescreen.json): the entities, threads and
// actions named in the constants below and in TitleProgress.h.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class Entity;
class Spinner;
class CutsceneThread;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class TitleProgress;

inline constexpr const char* kTitleScreenScene = "titlescreen";
inline constexpr const char* kNewGameScene = "archetype";
inline constexpr const char* kTitleCue = "theCloud_Title";
inline constexpr const char* kTitleMusicParam = "theCloudState";
inline constexpr const char* kTitleDrone = "QOV/theCloud/initialDrone";
inline constexpr const char* kDuckingCategory = "lyrecastDucking";
inline constexpr double kTitleCueDelay = 7;
inline constexpr double kRecordSpeed = 100;
inline constexpr double kRecordStopBand = 5;
inline constexpr double kRecordDragPeriod = 0.5;
inline constexpr double kTitleMinLoadTime = 1;
inline constexpr double kStoreReviewDelay = 1;
inline constexpr int kStoreReviewPercent = 16;
inline constexpr double kComicsZoneDelay = 1;

class TitleScreen {
public:
    explicit TitleScreen(Runtime& rt);
    ~TitleScreen();
    TitleScreen(const TitleScreen&) = delete;
    TitleScreen& operator=(const TitleScreen&) = delete;

    // The scene's start and its sceneStart, in their order.
    void start();
    void sceneStart();

    // The handlers of the menu.
    void onTilt(double angle);
    void onIntroStage2();
    void onSpinSpeed(double speed);
    void startSpinning();
    void startDragging();
    void stopDragging();
    void onPlaySideA();
    void onStopPromptA();
    void onStopConfirmedA();
    void onHidePromptA();
    void onSettingsClickUp();
    void onInfoClickUp();
    void goToComicsZone();
    // Arms the four side-A buttons with their handlers (the menu's start, and
    // again when the social panel closes).
    void initMenuNavigation();

    // The scene's state, read by tests and by the progress bar.
    int tiltState() const { return tiltState_; }
    bool introComplete() const { return introComplete_; }
    bool doLoad() const { return doLoad_; }
    bool fastSpin() const { return fastSpin_; }
    bool activateMoarButton() const { return activateMoarButton_; }
    TitleProgress& progress() { return *progress_; }
    zorv::Spinner& record() const { return *record_; }

private:
    zorv::Entity& entity(const char* name) const;
    void layout();
    void applyLanguage();
    void stopSound();
    void leaveTo(const std::string& scene);
    void armRecordSlots();

    Runtime& rt_;
    std::shared_ptr<TitleProgress> progress_;
    zorv::Spinner* record_;
    zorv::CutsceneThread* promptThread_ = nullptr;
    zorv::CutsceneThread* fadeRecordThread_ = nullptr;
    zorv::CutsceneThread* transitionThread_ = nullptr;
    int tiltState_ = 1;
    bool introComplete_ = false;
    bool doLoad_ = true;
    bool fastSpin_ = false;
    bool activateMoarButton_ = false;
    // Kept so that they can be cancelled and re-armed as the same routines.
    zorv::Fn<void()> dragSound_, startMusic_, storeReview_, comicsZone_;
    zorv::Fn<void(double)> spinSpeed_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// The start-up scene's and the title's registrations.
void registerTitleScreen(GameRegistry& registry);

// The title of the running scene (a GameError when the scene has none).
TitleScreen& titleScreen(Runtime& rt);

}  // namespace lyrecast
