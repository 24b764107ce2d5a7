/*
 * Keeps three sorted name-to-path maps of the JSON files in the data folder and answers scene,
 * package and language lookups from them without going back to the disk. The constructor fills the
 * maps through rescan, so lookups work at once, but files added later stay unknown until the next
 * rescan. Fixed files take another route: filePath checks a relative path piece by piece and joins
 * it to the folder, and hasFile asks the disk about the result.
 */
#include "DataIndex.h"

#include <algorithm>
#include <filesystem>

#include "Errors.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// Spelled-out ASCII ranges keep the answer independent of the locale. An empty name is refused
// first, since all_of would accept it.
bool allOf(const std::string& s, bool upper) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [upper](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || (upper && c >= 'A' && c <= 'Z');
    });
}

// Indexes <dir>/<name>.json for every name the predicate accepts.
std::map<std::string, std::string> scan(const fs::path& dir, bool (*accept)(const std::string&)) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // The error code turns a missing or unreadable folder into an empty map instead of an
    // exception.
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const fs::path& p = entry.path();
        if (p.extension() != ".json" || !entry.is_regular_file(ec)) continue;
        // Only the last extension is cut: "a.b.json" gives "a.b", which the predicates refuse for
        // its dot.
        std::string name = p.stem().string();
        if (accept(name)) out.emplace(name, p.string());
    }
    return out;
}

std::vector<std::string> keysOf(const std::map<std::string, std::string>& m) {
    std::vector<std::string> out;
    out.reserve(m.size());
    for (const auto& [k, v] : m) out.push_back(k);
    return out;
}

// `folder`: where the data folder keeps files of this kind; a name not found
// names the file it would be.
const std::string& lookup(const std::map<std::string, std::string>& m, const std::string& name, bool valid,
                          const char* what, const std::string& dataDir, const char* folder) {
    // Checked before the search, so a malformed name gets its own message and is not joined into
    // the path shown for an unknown one.
    if (!valid) throw DataError(std::string("invalid ") + what + " name '" + name + "'");
    auto it = m.find(name);
    if (it == m.end())
        throw DataError(std::string("unknown ") + what + " '" + name + "' (no file " +
                        (fs::path(dataDir) / folder / (name + ".json")).string() + ")");
    return it->second;
}

}  // namespace

bool DataIndex::isSceneName(const std::string& name) { return allOf(name, false); }
bool DataIndex::isPackageName(const std::string& name) { return allOf(name, true); }
bool DataIndex::isLanguageName(const std::string& name) { return allOf(name, false); }

DataIndex::DataIndex(std::string dataDir) : dataDir_(std::move(dataDir)) { rescan(); }

// Each map is replaced whole, so names of deleted files disappear. References handed out by the
// path getters point into the old maps and must not be kept across this call.
void DataIndex::rescan() {
    fs::path root(dataDir_);
    scenes_ = scan(root / "scenes", &isSceneName);
    packages_ = scan(root / "packages", &isPackageName);
    languages_ = scan(root / "text", &isLanguageName);
}

bool DataIndex::hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
bool DataIndex::hasPackage(const std::string& name) const { return packages_.count(name) != 0; }
bool DataIndex::hasLanguage(const std::string& language) const { return languages_.count(language) != 0; }

const std::string& DataIndex::scenePath(const std::string& name) const {
    return lookup(scenes_, name, isSceneName(name), "scene", dataDir_, "scenes");
}
const std::string& DataIndex::packagePath(const std::string& name) const {
    return lookup(packages_, name, isPackageName(name), "package", dataDir_, "packages");
}
const std::string& DataIndex::textPath(const std::string& language) const {
    return lookup(languages_, language, isLanguageName(language), "language", dataDir_, "text");
}

std::vector<std::string> DataIndex::scenes() const { return keysOf(scenes_); }
std::vector<std::string> DataIndex::packages() const { return keysOf(packages_); }
std::vector<std::string> DataIndex::languages() const { return keysOf(languages_); }

std::string DataIndex::filePath(const std::string& relative) const {
    bool ok = !relative.empty() && relative.front() != '/' && relative.back() != '/';
    std::size_t start = 0;
    // "music/cues.json" gives "music", then "cues.json"; start then passes the size and ends the
    // loop. "a//b" yields an empty segment and is refused.
    while (ok && start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string seg = relative.substr(start, end - start);
        // Only a whole segment of "." or ".." is refused; "a..b" passes.
        ok = !seg.empty() && seg != "." && seg != ".." &&
             std::all_of(seg.begin(), seg.end(), [](char c) {
                 return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
             });
        start = end + 1;
    }
    if (!ok) throw DataError("invalid data file name '" + relative + "'");
    return (fs::path(dataDir_) / relative).string();
}

// A malformed name still throws through filePath; false means that no regular file was found
// there.
bool DataIndex::hasFile(const std::string& relative) const {
    std::error_code ec;
    return fs::is_regular_file(filePath(relative), ec);
}

}  // namespace zorv
