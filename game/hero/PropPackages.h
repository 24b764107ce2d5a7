// Registration of the props and scripted walks of an explorable scene: the
// instruction lists and the tour guide, locked doors, pick-ups and
// mushrooms, plants and effect nodes. The runner and the test fixtures call it.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerPropPackages(GameRegistry& registry);

}  // namespace lyrecast
