// The developers' sound test scene "emptytest": fifty plays of one sound
// event, half a second apart.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerEmptyTest(GameRegistry& registry);

}  // namespace lyrecast
