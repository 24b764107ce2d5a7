// Three quiet fixture scenes for the dawn music, each with its dawn-music
// object and no hero: "fixturedawna" and "fixturedawnb" play "pinkDawn" (as
// "fixturetalk" does), "fixturedawnc" plays "pinkDawn2Lakeshore". Each keeps
// its object in the scene's FixtureDawnCast.
#pragma once

#include <memory>

namespace lyrecast {

class GameRegistry;
class PinkDawnMusic;

struct FixtureDawnCast {
    std::shared_ptr<PinkDawnMusic> dawnMusic;
};

void registerFixtureDawn(GameRegistry& registry);

}  // namespace lyrecast
