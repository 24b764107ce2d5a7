// The mapping between Value and JSON used by the save file, the configuration
// file and the data files:
//   nil <-> null, bool <-> bool, number <-> number, string <-> string;
//   a table with only a list part <-> array; a table with only fields (or
//   empty) <-> object; a table with both, or with a field named "@list" or
//   "@fields", <-> {"@list": [...], "@fields": {...}} (exactly these two keys).
// Numbers are doubles and are written so they read back exactly. Fields
// holding nil are left out (nil means absent).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Value.h"

namespace zorv {

// Throws DataError naming the path inside the value (e.g. "common.stats.x")
// for what JSON cannot hold exactly: a non-finite number, invalid UTF-8, a
// table that contains itself.
nlohmann::json valueToJson(const Value& v, const std::string& where = "");
Value valueFromJson(const nlohmann::json& j);

// Reads a JSON file; DataError naming the file and the fault (missing file,
// unreadable, broken JSON with its position).
nlohmann::json readJsonFile(const std::string& path);

}  // namespace zorv
