// The engine's configuration file: one JSON object of keys. Keys the game
// reads: "theme", "quality", "questTest", "skeletonAnimation", "unlockWell",
// "developer", "pictureLinkBase" (the picture host's web address, ending in
// "/", that shared quotes link to); the engine's games service reads
// "gamesSignedIn" and "gamesSignInFails" (GamesService.h). A missing file (or an empty path) means
// defaults only; a file that cannot be read is a DataError naming it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Value.h"

namespace zorv {

class ConfigFile {
public:
    explicit ConfigFile(std::string path);

    const std::string& path() const { return path_; }
    bool loaded() const { return loaded_; }

    // The key's value, or the fallback when the key is absent.
    Value get(const std::string& key, Value fallback = {}) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // A flag: its value when true or false, false when absent; a DataError
    // naming the file and the key for any other value.
    bool flag(const std::string& key) const;
    std::vector<std::string> keys() const;

private:
    std::string path_;
    bool loaded_ = false;
    std::map<std::string, Value> values_;
};

}  // namespace zorv
