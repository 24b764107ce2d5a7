// fixturefadea and fixturefadeb: two small scenes of our own data joined by a
// faded switch. Each start ends with the fade-in from the stored colour; a tap
// released on the scene's "Door" fades to the other scene, to white from
// fixturefadea and to black from fixturefadeb.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerFixtureFade(GameRegistry& registry);

}  // namespace lyrecast
