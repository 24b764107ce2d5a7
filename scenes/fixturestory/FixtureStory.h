// fixturestory: a scene of our own data that shows one story at its start,
// the three pages of "FIXTURE_STORY" (a portrait change, two pages sharing a
// portrait, a page ending in a hashtag), with the share button: a player who
// is signed out signs in through the panel of the device first.
#pragma once

#include <memory>

namespace lyrecast {

class GameRegistry;
class Runtime;
class Storyteller;

inline constexpr const char* kFixtureStoryDialog = "FIXTURE_STORY";

void registerFixtureStory(GameRegistry& registry);
// The story the scene's start showed (GameError outside fixturestory).
std::shared_ptr<Storyteller> fixtureStory(Runtime& rt);

}  // namespace lyrecast
