/*
 * Keeps the game's state as a tree of tables and turns it into JSON text and back. serialise()
 * writes the tree out without the launch-only tables, and parse() builds a separate Tree that
 * load() and restoreSnapshot() put in place only once it is complete. Two flags steer save():
 * blocked_ makes it refuse, and snapshot_ sends the text to memory instead of the file.
 * enterScene() has to run before root() or volatileScene(). Loading, restoring and resetting put
 * new tables in the tree, so branches should be fetched again afterwards.
 */
#include "Persistence.h"

#include "DataIndex.h"
#include "Errors.h"
#include "Files.h"
#include "Json.h"

namespace zorv {

namespace {

const char* const kVolatile = "volatile";
const int kFormatVersion = 1;

// These names are already taken by the tree's other parts. enterScene(), setScene(), resumeScene()
// and parse() all apply this test together with isSceneName(), so a scene name accepted while
// playing is also accepted when the save is read back.
bool reservedName(const std::string& name) {
    return name == "common" || name == "engine" || name == "twitter" || name == kVolatile;
}

// The branch as saved: its own keys without the launch-only "volatile" table.
// `enclosing`: the objects around it in the save file.
nlohmann::json branchToJson(const TablePtr& branch, const std::string& where, int enclosing) {
    // The erase works on a copy of the top level, so the running game keeps its volatile table
    // after a save. Only the branch's own "volatile" field is dropped; a field of that name deeper
    // down is written.
    Table copy;
    copy.list = branch->list;
    copy.fields = branch->fields;
    copy.fields.erase(kVolatile);
    return valueToJson(Value(std::make_shared<Table>(std::move(copy))), where, enclosing);
}

TablePtr branchFromJson(const nlohmann::json& j, const std::string& source, const std::string& what,
                        bool stripVolatile = true) {
    // An array is accepted as well as an object because a Table has a list part beside its fields.
    // A number, string, boolean or null is an error that names the branch.
    if (!j.is_object() && !j.is_array())
        throw DataError("save file '" + source + "': " + what + " must be a table, found " + j.type_name());
    TablePtr t = valueFromJson(j, "save file '" + source + "'").tablePtr();
    if (stripVolatile) t->fields.erase(kVolatile);  // launch-only data never comes back from a file
    return t;
}

}  // namespace

Persistence::Persistence(EventLog& log, std::string savePath) : log_(log), savePath_(std::move(savePath)) {
    tree_.common = std::make_shared<Table>();
    tree_.engine = std::make_shared<Table>();
    tree_.twitter = std::make_shared<Table>();
}

void Persistence::checkSceneName(const std::string& name) {
    if (!DataIndex::isSceneName(name) || reservedName(name))
        throw GameError("invalid scene name for the save tree: '" + name + "'");
}

TablePtr Persistence::branch(const std::string& name) {
    // Indexing the map adds a null pointer for a new name, which is filled at once. serialise()
    // dereferences every scene's pointer, so none may stay null.
    auto& slot = tree_.scenes[name];
    if (!slot) slot = std::make_shared<Table>();
    return slot;
}

void Persistence::enterScene(const std::string& name, bool record) {
    // The name is checked before anything changes, so a bad one leaves the current scene and the
    // tree as they were.
    checkSceneName(name);
    branch(name);
    current_ = name;
    if (!record) return;
    // Recorded as it is: the game's override is applied when the resume scene
    // is read, so an override cleared during this scene gives this scene back.
    tree_.engine->fields[kResumeSceneKey] = Value(name);
}

std::string Persistence::resumeScene() const {
    // A scene name held by an engine key; empty for nil or "".
    auto sceneOf = [this](const char* key) -> std::string {
        const Value v = Value(tree_.engine).get(key);
        if (v.isNil() || (v.isString() && v.asString().empty())) return {};
        if (!v.isString() || !DataIndex::isSceneName(v.asString()) || reservedName(v.asString()))
            throw DataError(std::string("save: engine.") + key + " must name a scene, found " + v.toString());
        return v.asString();
    };
    // With "theScene" holding a and "saveScene" holding b the result is b; once "saveScene" is nil
    // or empty it is a. An override that is set but names no scene throws, and does not fall back
    // to the recorded scene.
    std::string override = sceneOf(kResumeOverrideKey);
    return override.empty() ? sceneOf(kResumeSceneKey) : override;
}

Value Persistence::root() {
    if (current_.empty()) throw GameError("the save tree has no current scene yet");
    return Value(branch(current_));
}

Value Persistence::sceneBranch(const std::string& name) const {
    // Looks up with find, not branch(), so asking about a scene does not create it and hasScene()
    // stays false.
    auto it = tree_.scenes.find(name);
    return it == tree_.scenes.end() ? Value{} : Value(it->second);
}

Value Persistence::setScene(const std::string& name) {
    checkSceneName(name);
    return Value(branch(name));
}

bool Persistence::hasScene(const std::string& name) const { return tree_.scenes.count(name) != 0; }

Value Persistence::common() { return Value(tree_.common); }
Value Persistence::volatileScene() { return Value(root().asTable().childPtr(kVolatile)); }
Value Persistence::commonVolatile() { return Value(tree_.common->childPtr(kVolatile)); }
Value Persistence::engineBranch() { return Value(tree_.engine); }
Value Persistence::twitter() { return Value(tree_.twitter); }

void Persistence::reset() {
    tree_ = Tree{};
    tree_.common = std::make_shared<Table>();
    tree_.engine = std::make_shared<Table>();
    tree_.twitter = std::make_shared<Table>();
    // The current scene outlives the reset and needs an empty branch in the new tree. snapshot_
    // and the form saved in memory are also kept, so a later load() can still bring that form
    // back.
    if (!current_.empty()) branch(current_);
    blocked_ = false;
}

std::string Persistence::serialise() const {
    nlohmann::json doc = nlohmann::json::object();
    doc["version"] = kFormatVersion;
    nlohmann::json scenes = nlohmann::json::object();
    // A scene's branch sits in the document and its "scenes"; common and engine in the document.
    for (const auto& [name, t] : tree_.scenes) scenes[name] = branchToJson(t, name, 2);
    doc["scenes"] = std::move(scenes);
    doc["common"] = branchToJson(tree_.common, "common", 1);
    // The engine and twitter branches are written whole, without removing a "volatile" field, and
    // parse() likewise strips nothing from them. The two sides have to agree.
    doc["engine"] = valueToJson(Value(tree_.engine), "engine", 1);
    if (!tree_.twitter->empty()) doc["twitter"] = valueToJson(Value(tree_.twitter), "twitter", 1);
    return doc.dump() + "\n";
}

Persistence::Tree Persistence::parse(const std::string& text, const std::string& source) const {
    nlohmann::json doc;
    try {
        doc = parseJson(text, source);
    } catch (const DataError& e) {
        throw DataError(std::string("save file ") + e.what());
    }
    auto fault = [&](const std::string& what) { return DataError("save file '" + source + "': " + what); };
    if (!doc.is_object()) throw fault(std::string("expected an object at the top, found ") + doc.type_name());
    // Unknown keys are refused, not ignored: serialise() would not write them back, so the next
    // save would lose them.
    for (const auto& [key, v] : doc.items())
        if (key != "version" && key != "scenes" && key != "common" && key != "engine" && key != "twitter")
            throw fault("unexpected key '" + key + "'");
    // One test covers a missing version, a value that is no whole number and any other number.
    // contains() goes first because indexing a non-const document would add the missing key.
    if (!doc.contains("version") || wholeNumberIn(doc["version"], kFormatVersion, kFormatVersion) != kFormatVersion)
        throw fault("missing or unsupported \"version\" (expected " + std::to_string(kFormatVersion) + ")");
    Tree t;
    if (doc.contains("scenes")) {
        const auto& scenes = doc["scenes"];
        if (!scenes.is_object()) throw fault(std::string("\"scenes\" must be an object, found ") + scenes.type_name());
        for (const auto& [name, v] : scenes.items()) {
            if (!DataIndex::isSceneName(name) || reservedName(name)) throw fault("invalid scene name '" + name + "'");
            t.scenes[name] = branchFromJson(v, source, "scene '" + name + "'");
        }
    }
    // Everything but the version may be absent. A missing branch becomes an empty table, not a
    // null pointer, since the accessors and serialise() use these pointers unchecked.
    t.common = doc.contains("common") ? branchFromJson(doc["common"], source, "\"common\"") : std::make_shared<Table>();
    // The engine's branch has no launch-only part.
    t.engine = doc.contains("engine") ? branchFromJson(doc["engine"], source, "\"engine\"", false)
                                      : std::make_shared<Table>();
    t.twitter = doc.contains("twitter") ? branchFromJson(doc["twitter"], source, "\"twitter\"", false)
                                        : std::make_shared<Table>();
    return t;
}

void Persistence::save() {
    if (blocked_)
        throw DataError("save refused: the save file '" + savePath_ +
                        "' could not be read, so it is kept as it is (reset the game to start over)");
    // The text is complete before anything is stored, so a tree that cannot be serialised throws
    // here and leaves the earlier save as it was.
    std::string text = serialise();
    if (snapshot_) {
        memorySave_ = std::move(text);
        memorySaved_ = true;
        log_.write("save", "saved (in memory: a restored snapshot is running)");
        return;
    }
    if (savePath_.empty()) {
        memorySave_ = std::move(text);
        memorySaved_ = true;
        log_.write("save", "saved (in memory)");
        return;
    }
    writeFileAtomically(savePath_, text);
    log_.write("save", "saved");
}

bool Persistence::load() {
    std::string text;
    // After a snapshot was restored the saved form lives in memory only.
    const bool inMemory = savePath_.empty() || snapshot_;
    std::string source = inMemory ? std::string("(in memory)") : savePath_;
    if (inMemory) {
        if (!memorySaved_) return false;
        text = memorySave_;
    } else {
        try {
            text = readRegularFile(savePath_);
        } catch (const FileError& e) {
            // No file at all is the normal state of a first launch, so it returns false without
            // blocking. A file that exists but cannot be read blocks saving, or the next save
            // would replace it.
            if (pathKind(savePath_) == PathKind::Missing) return false;
            blocked_ = true;
            throw DataError("cannot read the save file '" + savePath_ + "': " + e.reason());
        }
    }
    try {
        // parse() finishes before the assignment, so a faulty text leaves the old tree in use.
        tree_ = parse(text, source);
    } catch (...) {
        blocked_ = true;
        throw;
    }
    blocked_ = false;
    // The loaded text may have no branch for the scene now running, so one is made.
    if (!current_.empty()) branch(current_);
    log_.write("save", "loaded");
    return true;
}

void Persistence::restoreSnapshot(const std::string& path) {
    std::string text;
    try {
        text = readRegularFile(path);
    } catch (const FileError& e) {
        throw DataError("cannot read the save snapshot '" + path + "': " + e.reason());
    }
    tree_ = parse(text, path);
    // Set only after the snapshot has been parsed. A snapshot that fails leaves saving directed
    // where it was and, unlike a failed load(), does not block it.
    snapshot_ = true;
    if (!current_.empty()) branch(current_);
    log_.write("save", "restored snapshot " + path);
}

void Persistence::relaunch() {
    // A refused or failed save throws here, before anything is dropped.
    save();
    tree_ = Tree{};
    // The new Tree holds null pointers, and load() may return false without filling them, so empty
    // tables go in first.
    tree_.common = std::make_shared<Table>();
    tree_.engine = std::make_shared<Table>();
    tree_.twitter = std::make_shared<Table>();
    load();
    if (!current_.empty()) branch(current_);
}

bool Persistence::autoSaveIfEnabled() {
    if (!autoSave_) return false;
    // An error from save() passes through to the caller, so true means the save was completed.
    save();
    return true;
}

}  // namespace zorv
