// fixturebag: a small explorable scene of our own data built as every
// adventure scene is (scenes/fixtureexit's shared build), with the hero's bag
// filled for a first visit: the megatome and two mushrooms, the megatome
// usable (the statistics' megatomeActive), and the "REZUZE" book of the
// logbook at eight entries (its picture, three fillers, its two foundation
// pages and two journal pages), the newest of them unread. A save that already holds a bag keeps it.
#pragma once

#include "scenes/shared/AdventureStart.h"

namespace lyrecast {

class GameRegistry;
class Runtime;
using FixtureAdventure = AdventureScene;

inline constexpr const char* kFixtureBagScene = "fixturebag";

void registerFixtureBag(GameRegistry& registry);
// What the scene's start built (a GameError in a scene that built none).
const FixtureAdventure& fixtureBag(Runtime& rt);

}  // namespace lyrecast
