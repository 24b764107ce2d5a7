/*
 * Reads a JSON object into a sorted key map once, at construction; lookups afterwards use only
 * that map, so later edits to the file go unseen.
 */
#include "Config.h"

#include <filesystem>

#include "Errors.h"
#include "Json.h"

namespace zorv {

ConfigFile::ConfigFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    std::error_code ec;
    // When the existence check itself fails, ec is set and reading goes ahead, so the trouble
    // isn't mistaken for a missing file.
    if (!std::filesystem::exists(path_, ec) && !ec) return;
    nlohmann::json doc;
    try {
        doc = readJsonFile(path_);
    } catch (const DataError& e) {
        throw DataError(std::string("configuration file: ") + e.what());
    }
    if (!doc.is_object())
        throw DataError("configuration file '" + path_ + "': expected an object of keys, found " + doc.type_name());
    for (const auto& [key, v] : doc.items()) values_[key] = valueFromJson(v, "configuration file '" + path_ + "'");
    loaded_ = true;
}

bool ConfigFile::flag(const std::string& key) const {
    const Value v = get(key, false);
    if (!v.isBool())
        throw DataError("configuration " + path_ + ": key \"" + key + "\" must be true or false, not a " + v.kindName());
    return v.asBool();
}

Value ConfigFile::get(const std::string& key, Value fallback) const {
    auto it = values_.find(key);
    // A key stored as nil yields the fallback too, though has() reports it present; flag()
    // therefore reads it as false.
    if (it == values_.end() || it->second.isNil()) return fallback;
    return it->second;
}

std::vector<std::string> ConfigFile::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : values_) out.push_back(k);
    return out;
}

}  // namespace zorv
