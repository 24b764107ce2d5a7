// The chasing ghoul of the ascent and the ridge scenes, and the hero's sick
// spells on the way up. Each one routine over a table of rows by scene; a
// scene registers its own rows (registerChasingGhoul(registry, scene)).
//
//   startChasingGhoul(useCallback, third)  the common form: a TravellerGhoul
//       for the hero and the camera, started, registered as "Ghoul"; the
//       returned table's slot onKill.
//         - useCallback true: a capture raises onKill when the caller set it;
//           with onKill left empty at the capture the ghoul's own capture
//           applies (so a forgotten slot never leaves the chase stuck);
//           useCallback false: always the ghoul's own capture.
//         - third argument, by the row: ForceOffscreen (true forgets the
//           saved chase first, TravellerGhoul_resetPosition, so the ghoul
//           waits its delay), GoOffscene (false leaves the ghoul without a
//           state: the caller sets it), or unused.
//         - "OffsceneState" with the row's delay; a row without one reads it
//           from the ghoul entity's Offscene rows by the saved TG_distance.
//           A saved chase of this scene resumes at once, with no delay.
//   startChasingGhoul()  the haunter form ("lowridgelineback"): a GhoulHaunter
//       with the row's entrance node, started without timed haunting,
//       resuming a return from the bone-soldier battle only while the hero
//       has hearts, reloading this scene on a kill, with the tilt hint; a
//       hero struck down here (0 hearts) gets her hearts back and the row's
//       cue at "songState" 1. At her first arrival at the row's node the
//       thread of the row's action plays it with her control taken (given
//       back at its end); its point "onSpawnGhoul" spawns the ghoul. Nothing
//       registered, nothing returned.
//   startSickRezuze()  at the hero's first arrival in this visit at each of
//       the scene's rows' nodes: the node is done and her onWoozyOrVomit runs
//       with the row's kind (it acts only while the player controls her; a
//       node reached without control is done all the same).
//
// chasingGhoul() is the common form's build for the other ghoul starters of
// a scene (the summit head's ghoul after the won wolf battle).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lyrecast {

class GameRegistry;
class QuestManager;
class Runtime;
class StarterCallbacks;
class TravellerGhoul;

namespace chasing {

enum class Third { None, ForceOffscreen, GoOffscene };

struct GhoulRow {
    const char* scene;
    std::optional<double> delay;  // none: the Offscene row for TG_distance
    Third third;
};
const std::vector<GhoulRow>& ghoulRows();

struct LowRidgeRow {
    const char* scene;
    int entrance;
    int showNode;  // the ghoul shows itself at the hero's first arrival here
    const char* action;
    const char* cue;  // begun when she comes back struck down
};
const std::vector<LowRidgeRow>& lowRidgeRows();

struct SickRow {
    const char* scene;
    int node;
    const char* kind;  // "woozy" or "vomit"
};
const std::vector<SickRow>& sickRows();

inline constexpr const char* kGhoul = "Ghoul";
inline constexpr const char* kSpawnPoint = "onSpawnGhoul";

// The ghoul of a ghoul starter: built and started for the hero and the
// camera, its capture forwarded to the table's onKill (see the top); not
// registered yet.
std::pair<std::shared_ptr<TravellerGhoul>, std::shared_ptr<StarterCallbacks>> chasingGhoul(
    Runtime& rt, QuestManager& manager, const std::string& starter, bool useCallback);

}  // namespace chasing

void registerChasingGhoul(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
