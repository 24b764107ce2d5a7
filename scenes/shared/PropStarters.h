// The small prop starters of the home region, each one routine over a table
// of rows by scene:
//   startMushrooms     the mushroom pick-up (entity "mushroom") on the row's
//                      node and facing: in the meadow it is shown and offered
//                      at every load (the launch-only list keeps a picked one
//                      away until the relaunch); in the woods only while the
//                      scene's own key pickedUniqueMushroom is not true, which
//                      the pick-up then sets.
//   startWindChimes    a ChimeSound for the hero at the scene's position
//                      "chimes" (float height 120, volume 1),
//                      bound to no wind, so it never rings; registered as
//                      "ChimeSound".
//   startWindFlag      sets nothing up.
#pragma once

#include <string>
#include <vector>

namespace lyrecast {

class GameRegistry;

namespace props {

struct MushroomRow {
    const char* scene;
    int node;
    const char* facing;
    bool once;  // kept away for good by the scene's key
};
const std::vector<MushroomRow>& mushroomRows();

inline constexpr const char* kPickedUniqueMushroomKey = "pickedUniqueMushroom";

const std::vector<const char*>& windChimeScenes();
const std::vector<const char*>& windFlagScenes();

}  // namespace props

void registerPropStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
