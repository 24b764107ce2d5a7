// Registration of the song-magic and living-world packages: the song-mode
// puzzles and the waterfall, the gourd and its exodus, the song gate, the dawn
// music and the trigon heartbeat. registerGame calls it once per launch.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerSongMagicPackages(GameRegistry& registry);

}  // namespace lyrecast
