// fixturemeadow: the small meadow of our own data that the runner starts on
// until the game's start-up scene exists. Its start lets a tap walk the walker
// "Hero" to the node nearest the tap (within kFixtureMeadowTapReach world units).
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr double kFixtureMeadowTapReach = 100;

void registerFixtureMeadow(GameRegistry& registry);

}  // namespace lyrecast
