// The woodsman's tour up the third and fourth woods: the starters the tour
// quest calls while the woodcutter leads the hero and the dog to the stone
// head's lookout. One routine per starter name; what differs by scene or by
// the fourth wood's tour state is a row of the tables below.
//
// upslopewoods3 (the woodcutter goes ahead, waits at the top of the path,
// then leaves toward the fourth wood):
//   startTourDedaruva         the woodcutter at node 2, selectable when stopped,
//                             walks to 30 and waits there (WaitAndExit, triggers
//                             29 to 32, exit list: 34); callbacks onExit, raised
//                             at his arrival at 34 on the way out
//   startWaitingTourDedaruva  the same wait at 30 (standing frame "E"), not
//                             selectable; off at once when she already stands
//                             on a trigger
//   startTourDuvozidi         the dog (no fetching) from node 3 to 34 at the
//                             woodcutter's pace; it stands there at the end
//   startTourRezuze           the hero at his pace (rezuzeRows); songState 3 at
//                             every arrival at 32
//
// upslopewoods4 (the tour state `initial`: 1 walking in, 2 waiting at the
// lookout, 3 seated by the fire, 4 seated after the tongue bridge):
//   startTourDedaruva(initial)  by woodcutterRows: walk in to 16, stand at 16
//                             facing "E", or seated at 31 with talk node 24; he
//                             keeps two routines: onCameraTour (gesture, then to
//                             31 and drop the pack) and onDropPack (sits down
//                             with "DEDARUVA_HINT_SITTINGDOWN", no longer
//                             selectable)
//   startTourDuvozidi(initial)  by dogRows; at every arrival of the woodcutter
//                             coming from 16 the dog goes to its seat 24, sits
//                             facing "W" and can be petted
//   startTourRezuze           the hero at his pace; songState 4 at every
//                             arrival at 2
//   setupTourCamera           the camera tour: at her first arrival at 14 of the
//                             load the camera holds still on CameraFocus (cinema,
//                             not interactive), the woodcutter's onCameraTour
//                             runs, she loses control, songState 5 and the cue
//                             "Lonestar_end" begin, the action "cameraTour"
//                             plays on the thread "cameratour" and onTour is
//                             raised; when the tour has played out the thread
//                             goes, she gets control back and the camera
//                             returns to her at its zoom
//
// Scene content: the woodcutter's and the dog's walkers and packages, and in
// upslopewoods4 the entity "CameraFocus" and the action "cameraTour".
#pragma once

#include <string>
#include <vector>

namespace lyrecast {

class GameRegistry;

namespace tour {

inline constexpr const char* kThirdWood = "upslopewoods3";
inline constexpr const char* kFourthWood = "upslopewoods4";
inline constexpr const char* kCameraThread = "cameratour";
inline constexpr const char* kCameraAction = "cameraTour";
inline constexpr const char* kCameraFocus = "CameraFocus";
inline constexpr const char* kTourEndCue = "Lonestar_end";

// The hero's pace of a scene: her walker's constant speed, and the node whose
// every arrival sets songState.
struct RezuzeRow {
    const char* scene;
    bool constantSpeed;
    int musicNode;
    int songState;
};
const std::vector<RezuzeRow>& rezuzeRows();

// The fourth wood's woodcutter by tour state.
struct WoodcutterRow {
    int initial;
    int node;                 // snapped to (or walked to, when walking)
    bool walks;               // walks in from node 2
    bool seated;              // sits by the fire with talk node 24
    const char* dialog;       // his dialog when seated
};
const std::vector<WoodcutterRow>& woodcutterRows();

// The fourth wood's dog by tour state.
struct DogRow {
    int initial;
    bool pettable;
    int node;        // snapped to
    bool walksToLock;  // walks to node 17 first, then barks
    const char* state;   // "BarkState" or "SitState"
    const char* facing;
};
const std::vector<DogRow>& dogRows();

}  // namespace tour

// Registers the tour members of the scene (none when it has no rows).
void registerTourStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
