// fixturemeadow: the small meadow of our own data that the runner starts on
// until the game's start-up scene exists. Its start makes the hero
// (TravellerRezuze) on the walker "Hero" and stands her on the entry node, so
// the player walks her over the node graph: a double tap walks her to the node
// nearest it, a hold walks her while the finger stays down.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kFixtureMeadowHero = "Hero";

// Registers the scene's start and the hero's packages it makes.
void registerFixtureMeadow(GameRegistry& registry);

}  // namespace lyrecast
