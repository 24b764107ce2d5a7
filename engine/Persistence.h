// The save tree ("persistence") and its save file.
//
// Scopes:
//   root() / scene()   the current scene's own keys (the branch under its name);
//   sceneBranch(name)  another scene's keys, nil until that scene ran or
//                      setScene(name) made the branch;
//   common()           shared by every scene;
//   volatileScene()    the current scene's "volatile" table: lasts the launch;
//   commonVolatile()   common's "volatile" table: lasts the launch;
//   engineBranch()     the engine's own keys: "theScene", the scene the game
//                      is saved in, recorded at every scene start (enterScene),
//                      and "saveScene", the game's override of the scene a
//                      launch resumes in (a scene name sets it, nil or ""
//                      clears it); resumeScene() reads the two.
//   twitter()          the social service's keys ("username": the account signed in).
// The volatile tables are the "volatile" fields of their branch (so a game that
// reads root().get("volatile") finds the same table); they are never written.
//
// save() writes one compact JSON file atomically (writeFileAtomically in
// Files.h: a uniquely named temporary file beside the save's final target,
// created exclusively, flushed to disk and renamed over it; a save that is a
// link keeps the link, the file keeps its mode). Without a save path the
// saved form is kept in memory, so relaunch() works the same way. A tree
// nested deeper than the JSON depth limit (Json.h) is refused, naming the
// entry, so a save that is written can always be read back.
// load() of a file that cannot be read throws a DataError naming the file and
// the fault and leaves the file as it was; saving is then refused (DataError)
// until reset() or a successful load(), so a broken save is never overwritten.
#pragma once

#include <map>
#include <string>

#include "Log.h"
#include "Value.h"

namespace zorv {

class Persistence {
public:
    static constexpr const char* kResumeSceneKey = "theScene";
    static constexpr const char* kResumeOverrideKey = "saveScene";

    Persistence(EventLog& log, std::string savePath);

    const std::string& savePath() const { return savePath_; }

    // Called by the engine at every scene load: makes the scene's branch
    // current (creating it) and records it as the scene the game is saved in
    // ("theScene"). Scene names are checked (DataIndex::isSceneName, and not
    // "common", "engine" or "volatile"): GameError otherwise.
    // record false: a scene that is never resumed (the front end) leaves
    // "theScene" as it was.
    void enterScene(const std::string& name, bool record = true);
    const std::string& currentScene() const { return current_; }

    // The scene a launch resumes in: the override "saveScene" when it names a
    // scene, else "theScene"; empty when neither is set (nothing to resume).
    // The override is read when asked for, so what the game writes or clears
    // during a scene counts at once. A key holding anything but a scene name
    // (or nil or "") is a DataError naming the key; the tree is left as it is.
    std::string resumeScene() const;

    // The current scene's branch. GameError before the first enterScene.
    Value root();
    Value scene() { return root(); }
    // Another scene's branch, nil when it does not exist.
    Value sceneBranch(const std::string& name) const;
    // Makes a scene's branch (empty when new) and returns it.
    Value setScene(const std::string& name);
    bool hasScene(const std::string& name) const;

    Value common();
    Value volatileScene();
    Value commonVolatile();
    Value engineBranch();
    Value twitter();

    // Empties the whole tree (volatile parts too) and allows saving again.
    void reset();

    void save();
    // Reads the save file when there is one (returns false when there is none
    // and leaves the tree as it is). Replaces the tree only when the whole file
    // was read.
    bool load();
    // Replaces the tree with a save snapshot read from the file (a DataError
    // naming the file when it cannot be read; the tree is then unchanged).
    // From then on, for the rest of the launch, save() keeps the saved form in
    // memory only, so a restored snapshot never overwrites the save file.
    void restoreSnapshot(const std::string& path);
    bool snapshotRestored() const { return snapshot_; }

    // For tests: save, drop everything, load again (volatile parts empty).
    // The current scene stays current.
    void relaunch();

    void setAutoSave(bool on) { autoSave_ = on; }
    bool autoSave() const { return autoSave_; }
    // Saves when automatic saving is on; returns whether it saved.
    bool autoSaveIfEnabled();

    // Whether saving is refused after a failed load.
    bool saveBlocked() const { return blocked_; }

    // The JSON text save() would write (the volatile parts left out).
    std::string serialise() const;

private:
    struct Tree {
        std::map<std::string, TablePtr> scenes;
        TablePtr common;
        TablePtr engine;
        TablePtr twitter;
    };
    static void checkSceneName(const std::string& name);
    Tree parse(const std::string& text, const std::string& source) const;
    TablePtr branch(const std::string& name);

    EventLog& log_;
    std::string savePath_;
    std::string memorySave_;  // the saved form when there is no save path
    bool memorySaved_ = false;
    Tree tree_;
    std::string current_;
    bool autoSave_ = true;
    bool blocked_ = false;
    bool snapshot_ = false;
};

}  // namespace zorv
