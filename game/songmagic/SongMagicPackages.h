// Registration of the song-magic and living-world packages: the dawn music and
// the trigon heartbeat. registerGame calls it once per launch.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerSongMagicPackages(GameRegistry& registry);

}  // namespace lyrecast
