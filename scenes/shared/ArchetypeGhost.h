// The narrator's figure in the final chapter's halls (startArchetypeGhost):
// one routine over a table of rows by scene. Each row names the figure's
// entity and the named position of the scene it is moved to; the starter
// takes nothing but the manager and returns nothing. Before the starter runs
// the figure stands where the scene data puts it. A scene registers its own
// row (registerArchetypeGhost(registry, scene)); a scene without a row
// registers nothing.
#pragma once

#include <string>
#include <vector>

namespace lyrecast {

class GameRegistry;

namespace archetype_ghost {

struct Row {
    const char* scene;
    const char* entity;
    const char* position;
};
const std::vector<Row>& rows();

}  // namespace archetype_ghost

void registerArchetypeGhost(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
