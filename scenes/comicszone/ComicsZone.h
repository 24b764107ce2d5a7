// The comics gallery ("comicszone"), the bonus scene the title screen's bonus
// button leads to once the well's secret is found. There is no hero: the
// player drags and pinches the camera over the artwork to the cue "Moar",
// with embers over the campfire and gourds drifting up. An exit button
// peeks in from the screen's edge; pressed once it slides into full view,
// pressed again while fully shown it fades to the title.
//
// Start, in this order: a TravelCamera on MainCamera with no hero at zoom
// level 1 (saved as cameraZoomLevel 1), the player's to drag and pinch; a
// quest manager with no hero and that camera, the entity exitButton
// registered as "ExitButton", started (the pause menu; the quest
// "UnwellWell" marks the bonus seen, notificationState 2, and calls
// startExitButton); the cue "Moar"; the adventure set-up with the quests'
// ambiance; the fade-in.
//
// startExitButton(manager) (needs ExitButton) builds the ExitButton: the
// thread "exitButton", the emitters "Ember" at campfireNormal and
// "gourdsFlightUpBackground" twice, and the button's stage machine
// (ExitButton::Stage), its places with h the platform's height adjustment
// and x = 180 (250 with a dynamic island), in the screen layer: hidden
// (x, 610 + h), peeking (x, 545 + h), fully shown (x, 480 + h), z -5; the
// actions "exitOff", "exitIn" and "exitOut" (element "move") go to them.
//
//   1 peeking --press--> 2 sliding in --end--> 3 shown --2 s--> 4 sliding back
//   --end--> 1; a press at 3 fades to "titlescreen" ("Black", once). Presses
//   at 0, 2 and 4 do nothing. The back key (BackListener's
//   onBackButtonPressed) is a press.
//   A camera drag past 10 units (the camera's onCameraMoveMode) from any
//   stage: 0 hidden ("exitOff"), the pending end of a slide dropped; the
//   release on eventCatcher ends the drag and restarts the 5 s peek timer,
//   whose tick at stage 0 with no drag brings it back to 1 ("exitOut").
//
// Scene content: data/scenes/comicszone.json.
#pragma once

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravelCamera;

inline constexpr const char* kComicsZoneScene = "comicszone";

class ExitButton {
public:
    enum Stage { Hidden = 0, Peeking = 1, SlidingIn = 2, Shown = 3, SlidingBack = 4 };
    static constexpr double kPeekPeriod = 5;
    static constexpr double kShownFor = 2;

    ExitButton(Runtime& rt, TravelCamera& camera, zorv::Entity& button);
    ~ExitButton();
    ExitButton(const ExitButton&) = delete;
    ExitButton& operator=(const ExitButton&) = delete;

    // The scene's button once startExitButton has made it (nullptr before).
    static ExitButton* of(Runtime& rt);

    void start();
    void press();

    int stage() const { return stage_; }
    bool movingCamera() const { return movingCamera_; }
    zorv::Vector3 hiddenPlace, peekingPlace, shownPlace;

private:
    void peekTick();
    void cameraMoved();
    void released();
    void slideBack();

    Runtime& rt_;
    TravelCamera& camera_;
    zorv::Entity& button_;
    zorv::CutsceneThread& thread_;
    int stage_ = Peeking;
    bool movingCamera_ = false;
    bool leaving_ = false;
    zorv::Fn<void()> peek_, slideBack_;
    zorv::Lifeline lifeline_;
};

void registerComicsZone(GameRegistry& registry);

}  // namespace lyrecast
