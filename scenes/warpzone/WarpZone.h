// The developers' saved-state scene "warpzone": one second after it opens it
// restores a save snapshot and opens the snapshot's scene.
//
// Restoring replaces the whole save tree, so it is refused unless the
// configuration file sets "developer" to true (the refusal is logged on
// "error" and nothing changes; a "developer" value that is not true or false
// is a DataError naming the file, as in every scene). Once restored, the launch saves in memory only
// (Persistence::restoreSnapshot): the player's own save file is never written
// over. Snapshots are known by name in warpZoneSnapshots(); a name never
// becomes a path by itself.
#pragma once

#include <map>
#include <string>

namespace lyrecast {

class GameRegistry;

// Known snapshot names and their files, relative to the data folder.
const std::map<std::string, std::string>& warpZoneSnapshots();
// The snapshot the scene restores.
inline const char* const kWarpZoneSnapshot = "ExitVerarUva.bin";

void registerWarpZone(GameRegistry& registry);

}  // namespace lyrecast
