// The index of the data folder: which scenes, packages and languages exist.
//   data/scenes/<name>.json     a scene (names: lowercase letters, digits, '_')
//   data/packages/<name>.json   a package (names: letters, digits, '_')
//   data/text/<language>.json   the texts of one language (lowercase, digits, '_')
//   data/music/cues.json, data/platforms.json: fixed files, when present
// A name that comes from a save, a script or the game is always looked up
// here; it never becomes a path by concatenation. Names outside the allowed
// characters are refused, and files with such names are not indexed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zorv {

class DataIndex {
public:
    // A missing folder gives an empty index (every lookup then fails, naming the folder).
    explicit DataIndex(std::string dataDir);

    const std::string& dataDir() const { return dataDir_; }
    // Reads the folder again (after tests add files).
    void rescan();

    bool hasScene(const std::string& name) const;
    bool hasPackage(const std::string& name) const;
    bool hasLanguage(const std::string& language) const;
    // The file of a known scene / package / language; DataError naming the
    // unknown (or malformed) name otherwise.
    const std::string& scenePath(const std::string& name) const;
    const std::string& packagePath(const std::string& name) const;
    const std::string& textPath(const std::string& language) const;

    // Sorted names.
    std::vector<std::string> scenes() const;
    std::vector<std::string> packages() const;
    std::vector<std::string> languages() const;

    // A fixed file of the data folder, given relative to it ("music/cues.json",
    // "platforms.json"). The relative path is the program's own, but it is
    // still checked: segments of letters, digits, '_', '-', '.', no "." or "..",
    // not absolute (DataError otherwise). The file need not exist: see hasFile.
    std::string filePath(const std::string& relative) const;
    bool hasFile(const std::string& relative) const;

    static bool isSceneName(const std::string& name);     // [a-z0-9_]+
    static bool isPackageName(const std::string& name);   // [A-Za-z0-9_]+
    static bool isLanguageName(const std::string& name);  // [a-z0-9_]+

private:
    std::string dataDir_;
    std::map<std::string, std::string> scenes_;     // name -> path
    std::map<std::string, std::string> packages_;
    std::map<std::string, std::string> languages_;
};

}  // namespace zorv
