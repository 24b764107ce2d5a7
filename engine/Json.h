// The mapping between Value and JSON used by the save file, the configuration
// file and the data files:
//   nil <-> null, bool <-> bool, number <-> number, string <-> string;
//   a table with only a list part <-> array; a table with only fields (or
//   empty) <-> object; a table with both, or with a field named "@list" or
//   "@fields", <-> {"@list": [...], "@fields": {...}} (exactly these two keys).
// Numbers are doubles and are written so they read back exactly: a whole
// number (up to 2^53 either way) without a fraction ("2", not "2.0"), any
// other as a float; either form reads back as the same double. Fields
// holding nil are left out (nil means absent).
//
// Depth. No JSON the engine reads or writes nests deeper than kMaxJsonDepth
// arrays and objects (the top-level one counts 1; a mixed table counts 2, its
// wrapper and its list or fields). Deeper text is refused when it is parsed,
// a deeper Value when it is converted, with a DataError naming the file (or
// the value's place) and the entry path ("scenes.cabin.a.b[3]..."), so every
// conversion recurses at most that deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Value.h"

namespace zorv {

// Far above what any file of ours holds.
inline constexpr int kMaxJsonDepth = 256;

// Throws DataError naming the path inside the value (e.g. "common.stats.x")
// for what JSON cannot hold exactly: a non-finite number, invalid UTF-8, a
// table that contains itself, a table nested too deep. `enclosing` is the
// number of arrays and objects the value will sit in once written (the save
// file puts scene branches inside two), so the written document keeps within
// kMaxJsonDepth.
nlohmann::json valueToJson(const Value& v, const std::string& where = "", int enclosing = 0);
// DataError naming the entry for JSON nested deeper than kMaxJsonDepth.
Value valueFromJson(const nlohmann::json& j, const std::string& where = "");

// Parses one JSON document; `source` names it in errors. Refused with a
// DataError: broken JSON (with its position), anything but white space after
// the document (a NUL byte included), nesting deeper than kMaxJsonDepth
// (naming the entry path), a key given twice in one object (naming the key
// and where it is).
nlohmann::json parseJson(const std::string& text, const std::string& source);

// Reads a JSON file (readRegularFile, then parseJson); DataError naming the
// file and the fault (missing file, not a regular file, unreadable, broken or
// too deep JSON).
nlohmann::json readJsonFile(const std::string& path);

// A whole number stored as one (JSON integer) lying in [least, most];
// nothing otherwise (a fraction, a number out of range, not a number), so the
// caller can name its file and entry. Never narrows or wraps.
std::optional<std::int64_t> wholeNumberIn(const nlohmann::json& j, std::int64_t least, std::int64_t most);

}  // namespace zorv
