#include "Json.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Errors.h"

namespace zorv {

namespace {

const char* const kListKey = "@list";
const char* const kFieldsKey = "@fields";

std::string join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

std::string checkedString(const std::string& s, const std::string& where) {
    // dump() refuses invalid UTF-8 later with a vague message; check here so
    // the error names the entry.
    try {
        (void)nlohmann::json(s).dump();
    } catch (const nlohmann::json::exception&) {
        throw DataError("cannot store invalid UTF-8 text at " + (where.empty() ? std::string("the top") : where));
    }
    return s;
}

nlohmann::json toJson(const Value& v, const std::string& where, std::vector<const Table*>& open);

}  // namespace

nlohmann::json valueToJson(const Value& v, const std::string& where) {
    std::vector<const Table*> open;
    return toJson(v, where, open);
}

namespace {

// `open` holds the tables being written around this one: a table that holds
// itself (directly or further down) cannot be written as a tree.
nlohmann::json toJson(const Value& v, const std::string& where, std::vector<const Table*>& open) {
    switch (v.kind()) {
        case Value::Kind::Nil: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Number: {
            double n = v.asNumber();
            if (!std::isfinite(n))
                throw DataError("cannot store the non-finite number " + v.toString() + " at " +
                                (where.empty() ? std::string("the top") : where));
            return n;
        }
        case Value::Kind::String: return checkedString(v.asString(), where);
        case Value::Kind::Table: break;
    }
    const Table& t = v.asTable();
    if (std::find(open.begin(), open.end(), &t) != open.end())
        throw DataError("cannot store a table that contains itself at " +
                        (where.empty() ? std::string("the top") : where));
    open.push_back(&t);
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < t.list.size(); ++i)
        list.push_back(toJson(t.list[i], join(where, "[" + std::to_string(i + 1) + "]"), open));
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [k, e] : t.fields) {
        if (e.isNil()) continue;
        fields[checkedString(k, join(where, "<key>"))] = toJson(e, join(where, k), open);
    }
    open.pop_back();
    bool reserved = fields.contains(kListKey) || fields.contains(kFieldsKey);
    if (!t.list.empty() && fields.empty() && !reserved) return list;
    if (t.list.empty() && !reserved) return fields;
    nlohmann::json mixed = nlohmann::json::object();
    mixed[kListKey] = std::move(list);
    mixed[kFieldsKey] = std::move(fields);
    return mixed;
}

}  // namespace

Value valueFromJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded: return {};
        case nlohmann::json::value_t::boolean: return j.get<bool>();
        case nlohmann::json::value_t::number_integer: return static_cast<double>(j.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: return static_cast<double>(j.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float: return j.get<double>();
        case nlohmann::json::value_t::string: return j.get<std::string>();
        case nlohmann::json::value_t::binary: return {};
        case nlohmann::json::value_t::array: {
            Value t = Value::table();
            for (const auto& e : j) t.asTable().push(valueFromJson(e));
            return t;
        }
        case nlohmann::json::value_t::object: break;
    }
    Value t = Value::table();
    Table& tab = t.asTable();
    if (j.size() == 2 && j.contains(kListKey) && j.contains(kFieldsKey) && j.at(kListKey).is_array() &&
        j.at(kFieldsKey).is_object()) {
        for (const auto& e : j.at(kListKey)) tab.push(valueFromJson(e));
        for (const auto& [k, e] : j.at(kFieldsKey).items()) tab.set(k, valueFromJson(e));
        return t;
    }
    for (const auto& [k, e] : j.items()) tab.set(k, valueFromJson(e));
    return t;
}

nlohmann::json readJsonFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw DataError("cannot read '" + path + "': it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError("cannot open '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw DataError("cannot read '" + path + "'");
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        throw DataError("'" + path + "' is not valid JSON: " + e.what());
    }
}

}  // namespace zorv
