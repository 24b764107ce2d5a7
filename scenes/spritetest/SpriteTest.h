// The developers' sprite test scene "spritetest": its sprites and nothing else.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerSpriteTest(GameRegistry& registry);

}  // namespace lyrecast
