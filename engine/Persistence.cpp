#include "Persistence.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "DataIndex.h"
#include "Errors.h"
#include "Json.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

const char* const kVolatile = "volatile";
const int kFormatVersion = 1;

bool reservedName(const std::string& name) {
    return name == "common" || name == "engine" || name == "twitter" || name == kVolatile;
}

// The branch as saved: its own keys without the launch-only "volatile" table.
nlohmann::json branchToJson(const TablePtr& branch, const std::string& where) {
    Table copy;
    copy.list = branch->list;
    copy.fields = branch->fields;
    copy.fields.erase(kVolatile);
    return valueToJson(Value(std::make_shared<Table>(std::move(copy))), where);
}

TablePtr branchFromJson(const nlohmann::json& j, const std::string& source, const std::string& what,
                        bool stripVolatile = true) {
    if (!j.is_object() && !j.is_array())
        throw DataError("save file '" + source + "': " + what + " must be a table, found " + j.type_name());
    TablePtr t = valueFromJson(j).tablePtr();
    if (stripVolatile) t->fields.erase(kVolatile);  // launch-only data never comes back from a file
    return t;
}

void writeFileAtomically(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    auto fail = [&](const std::string& why) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw DataError("cannot write the save file '" + path + "': " + why);
    };
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) fail(std::strerror(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) fail(std::strerror(err ? err : errno));
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fail(ec.message());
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
    auto& slot = tree_.scenes[name];
    if (!slot) slot = std::make_shared<Table>();
    return slot;
}

void Persistence::enterScene(const std::string& name) {
    checkSceneName(name);
    branch(name);
    current_ = name;
}

Value Persistence::root() {
    if (current_.empty()) throw GameError("the save tree has no current scene yet");
    return Value(branch(current_));
}

Value Persistence::sceneBranch(const std::string& name) const {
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
    if (!current_.empty()) branch(current_);
    blocked_ = false;
}

std::string Persistence::serialise() const {
    nlohmann::json doc = nlohmann::json::object();
    doc["version"] = kFormatVersion;
    nlohmann::json scenes = nlohmann::json::object();
    for (const auto& [name, t] : tree_.scenes) scenes[name] = branchToJson(t, name);
    doc["scenes"] = std::move(scenes);
    doc["common"] = branchToJson(tree_.common, "common");
    doc["engine"] = valueToJson(Value(tree_.engine), "engine");
    if (!tree_.twitter->empty()) doc["twitter"] = valueToJson(Value(tree_.twitter), "twitter");
    return doc.dump(1) + "\n";
}

Persistence::Tree Persistence::parse(const std::string& text, const std::string& source) const {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw DataError("save file '" + source + "' is not valid JSON: " + e.what());
    }
    auto fault = [&](const std::string& what) { return DataError("save file '" + source + "': " + what); };
    if (!doc.is_object()) throw fault(std::string("expected an object at the top, found ") + doc.type_name());
    for (const auto& [key, v] : doc.items())
        if (key != "version" && key != "scenes" && key != "common" && key != "engine" && key != "twitter")
            throw fault("unexpected key '" + key + "'");
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kFormatVersion)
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
        std::error_code ec;
        if (!fs::exists(savePath_, ec)) {
            if (ec) {
                blocked_ = true;
                throw DataError("cannot read the save file '" + savePath_ + "': " + ec.message());
            }
            return false;
        }
        std::ifstream in(savePath_, std::ios::binary);
        std::ostringstream buf;
        if (in) buf << in.rdbuf();
        if (!in || in.bad() || fs::is_directory(savePath_, ec)) {
            blocked_ = true;
            throw DataError("cannot read the save file '" + savePath_ + "'");
        }
        text = buf.str();
    }
    try {
        tree_ = parse(text, source);
    } catch (...) {
        blocked_ = true;
        throw;
    }
    blocked_ = false;
    if (!current_.empty()) branch(current_);
    log_.write("save", "loaded");
    return true;
}

void Persistence::restoreSnapshot(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    if (in) buf << in.rdbuf();
    if (!in || in.bad()) throw DataError("cannot read the save snapshot '" + path + "'");
    tree_ = parse(buf.str(), path);
    snapshot_ = true;
    if (!current_.empty()) branch(current_);
    log_.write("save", "restored snapshot " + path);
}

void Persistence::relaunch() {
    save();
    tree_ = Tree{};
    tree_.common = std::make_shared<Table>();
    tree_.engine = std::make_shared<Table>();
    tree_.twitter = std::make_shared<Table>();
    load();
    if (!current_.empty()) branch(current_);
}

bool Persistence::autoSaveIfEnabled() {
    if (!autoSave_) return false;
    save();
    return true;
}

}  // namespace zorv
