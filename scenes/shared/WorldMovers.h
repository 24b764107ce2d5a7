// The world-mover set-up of the miracles that pull scenery apart (the
// meadow's cliffs, the huge tree's halves): each row places a "worldmover"
// at an entity, constrains its x between two named positions, gives its
// scale constraints (the x of two named positions) and the scenery it
// carries with each carry factor; the constraints are on or off as asked.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lyrecast {

class Runtime;

struct WorldMoverRow {
    const char* mover;
    const char* placeAt;
    const char* minX;
    const char* maxX;
    const char* scaleFrom;
    const char* scaleTo;
    std::vector<std::pair<const char*, double>> carried;
};

void setupWorldMovers(Runtime& rt, const std::vector<WorldMoverRow>& rows, bool constrained);

}  // namespace lyrecast
