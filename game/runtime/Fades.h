// Colour fades and the two halves of a scene switch.
//
// The package "Fades" (data/packages/Fades.json) holds three full-screen
// covers, the quads "Fade_Black", "Fade_White" and "Fade_Death", with a
// fade-out action to opaque ("Fade_<Colour>Out") and a fade-in action from
// opaque ("Fade_<Colour>In") each, plus the long "Fade_BlackOutLong". A fade-out
// raises its thread's onOpaque when the cover is opaque.
//
// A scene switch has two halves in two scenes that share only the save key
// transitionColour in persistence.common:
//   fadeToScene     (outgoing) takes the save screenshot, fades the screen to
//                   the colour on the thread "fadeToScene", stores the colour
//                   and switches once the screen is covered;
//   transitionScene (incoming, the last step of a scene's start) covers the
//                   screen with the stored colour at once, runs the given
//                   routine 0.1 s later and, 0.1 s after that, resets the frame
//                   timing and lets the fade-in play.
// The stored colour is never cleared, so it also decides the fade-in of the
// first scene after the next launch.
//
// Log lines (channel "fade"): "fade to <scene> through <colour>",
// "switch to <scene>" (the screen is covered, or at once without a colour),
// "cover <colour>" (the incoming scene is covered), "fade in from <colour>".
#pragma once

#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class Runtime;

inline constexpr const char* kFadesPackage = "Fades";
inline constexpr const char* kTransitionColourKey = "transitionColour";
inline constexpr const char* kFadeToSceneThread = "fadeToScene";
inline constexpr const char* kTransitionSceneThread = "TransitionScene_Fade";

// The fade routines. Each loads the package "Fades" when needed and makes the
// action the thread's current action.
void Fades_quickToBlack(Runtime& rt, zorv::CutsceneThread& thread);
void Fades_quickFromBlack(Runtime& rt, zorv::CutsceneThread& thread);  // "Fade_Black" opaque first
void Fades_quickToWhite(Runtime& rt, zorv::CutsceneThread& thread);
void Fades_quickFromWhite(Runtime& rt, zorv::CutsceneThread& thread);
void Fades_quickToDeath(Runtime& rt, zorv::CutsceneThread& thread);
void Fades_quickFromDeath(Runtime& rt, zorv::CutsceneThread& thread);
void Fades_slowToBlack(Runtime& rt, zorv::CutsceneThread& thread);

using FadeRoutine = void (*)(Runtime&, zorv::CutsceneThread&);
// The routine named "Fades_quickTo" (or "Fades_quickFrom") followed by the
// colour; zorv::MissingRoutineError naming that routine for a colour other
// than "Black", "White" and "Death".
FadeRoutine fadeOutRoutine(const std::string& colour);
FadeRoutine fadeInRoutine(const std::string& colour);

// The outgoing half. An empty colour switches at once (without the
// clear-all-assets flag) and leaves transitionColour as it was. An unknown
// scene is a zorv::DataError naming it, raised at the call; an unknown colour
// is the MissingRoutineError above, raised before anything is stored. A second
// call before the switch replaces the first one's fade and destination.
void fadeToScene(Runtime& rt, const std::string& scene, const std::string& colour = "",
                 const zorv::Fn<void()>& beforeSwitch = {}, bool clearAllAssets = false);

// The incoming half. The colour is the stored transitionColour, else the
// default colour given (empty: none; then the same timing runs with nothing to
// show). A stored value that is no fade colour is a zorv::DataError naming the
// save key and the value (the save is left as it is).
void transitionScene(Runtime& rt, const zorv::Fn<void()>& routine = {},
                     const std::string& threadName = kTransitionSceneThread, const std::string& defaultColour = "");

}  // namespace lyrecast
