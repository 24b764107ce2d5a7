#include "Json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Errors.h"
#include "Files.h"

namespace zorv {

namespace {

const char* const kListKey = "@list";
// 2^53: every whole number up to it is a double exactly.
constexpr double kMaxExactWhole = 9007199254740992.0;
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

std::string place(const std::string& where) { return where.empty() ? std::string("the top") : where; }

// Entry paths in depth errors: long ones keep their first and last parts.
constexpr std::size_t kPathHead = 6;
constexpr std::size_t kPathTail = 4;

std::string pathText(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts.size() > kPathHead + kPathTail && i == kPathHead) {
            out += " ... ";
            i = parts.size() - kPathTail;
        }
        const std::string& p = parts[i];
        out += (out.empty() || p.front() == '[' || out.back() == ' ') ? p : "." + p;
    }
    return out.empty() ? std::string("the top") : out;
}

std::string tooDeep(const std::vector<std::string>& parts) {
    return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + pathText(parts);
}

nlohmann::json toJson(const Value& v, const std::string& where, std::vector<const Table*>& open, int enclosing);

}  // namespace

nlohmann::json valueToJson(const Value& v, const std::string& where, int enclosing) {
    std::vector<const Table*> open;
    return toJson(v, where, open, enclosing);
}

namespace {

// `open` holds the tables being written around this one: a table that holds
// itself (directly or further down) cannot be written as a tree. `enclosing`
// counts the arrays and objects around the value in the written document.
nlohmann::json toJson(const Value& v, const std::string& where, std::vector<const Table*>& open, int enclosing) {
    switch (v.kind()) {
        case Value::Kind::Nil: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Number: {
            double n = v.asNumber();
            if (!std::isfinite(n))
                throw DataError("cannot store the non-finite number " + v.toString() + " at " +
                                (where.empty() ? std::string("the top") : where));
            // A whole number is written as one ("tourState": 2, not 2.0), as
            // long as a double holds every whole number up to it; -0 stays a
            // float, which keeps its sign.
            if (n == std::trunc(n) && std::fabs(n) <= kMaxExactWhole && !(n == 0 && std::signbit(n)))
                return static_cast<std::int64_t>(n);
            return n;
        }
        case Value::Kind::String: return checkedString(v.asString(), where);
        case Value::Kind::Table: break;
    }
    const Table& t = v.asTable();
    if (std::find(open.begin(), open.end(), &t) != open.end())
        throw DataError("cannot store a table that contains itself at " +
                        (where.empty() ? std::string("the top") : where));
    bool hasFields = false, reserved = false;
    for (const auto& [k, e] : t.fields) {
        if (e.isNil()) continue;
        hasFields = true;
        reserved = reserved || k == kListKey || k == kFieldsKey;
    }
    // A mixed table is written as a wrapper around its list and its fields.
    const bool mixed = (!t.list.empty() && hasFields) || reserved;
    const int inner = enclosing + (mixed ? 2 : 1);
    if (inner > kMaxJsonDepth)
        throw DataError("cannot store a table nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " +
                        place(where));
    open.push_back(&t);
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < t.list.size(); ++i)
        list.push_back(toJson(t.list[i], join(where, "[" + std::to_string(i + 1) + "]"), open, inner));
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [k, e] : t.fields) {
        if (e.isNil()) continue;
        fields[checkedString(k, join(where, "<key>"))] = toJson(e, join(where, k), open, inner);
    }
    open.pop_back();
    if (!mixed) return t.list.empty() ? fields : list;
    nlohmann::json both = nlohmann::json::object();
    both[kListKey] = std::move(list);
    both[kFieldsKey] = std::move(fields);
    return both;
}

}  // namespace

namespace {

// The entries above the one being converted, for depth errors.
struct PathLink {
    const PathLink* up;
    std::string part;
};

std::vector<std::string> partsOf(const PathLink* link) {
    std::vector<std::string> parts;
    for (; link; link = link->up)
        if (!link->part.empty()) parts.push_back(link->part);
    return {parts.rbegin(), parts.rend()};
}

Value fromJson(const nlohmann::json& j, const PathLink* here, int enclosing, const std::string& where);

Value containerFromJson(const nlohmann::json& j, const PathLink* here, int enclosing, const std::string& where) {
    Value t = Value::table();
    Table& tab = t.asTable();
    const bool mixed = j.is_object() && j.size() == 2 && j.contains(kListKey) && j.contains(kFieldsKey) &&
                       j.at(kListKey).is_array() && j.at(kFieldsKey).is_object();
    const int inner = enclosing + (mixed ? 2 : 1);
    if (inner > kMaxJsonDepth) {
        std::vector<std::string> parts = partsOf(here);
        throw DataError((where.empty() ? std::string() : where + ": ") + tooDeep(parts));
    }
    auto list = [&](const nlohmann::json& a, const PathLink* at) {
        std::size_t i = 0;
        for (const auto& e : a) {
            const PathLink link{at, "[" + std::to_string(++i) + "]"};
            tab.push(fromJson(e, &link, inner, where));
        }
    };
    auto fields = [&](const nlohmann::json& o, const PathLink* at) {
        for (const auto& [k, e] : o.items()) {
            const PathLink link{at, k};
            tab.set(k, fromJson(e, &link, inner, where));
        }
    };
    if (j.is_array()) {
        list(j, here);
    } else if (mixed) {
        const PathLink l{here, kListKey}, f{here, kFieldsKey};
        list(j.at(kListKey), &l);
        fields(j.at(kFieldsKey), &f);
    } else {
        fields(j, here);
    }
    return t;
}

Value fromJson(const nlohmann::json& j, const PathLink* here, int enclosing, const std::string& where) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded: return {};
        case nlohmann::json::value_t::boolean: return j.get<bool>();
        case nlohmann::json::value_t::number_integer: return static_cast<double>(j.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: return static_cast<double>(j.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float: return j.get<double>();
        case nlohmann::json::value_t::string: return j.get<std::string>();
        case nlohmann::json::value_t::binary: return {};
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object: break;
    }
    return containerFromJson(j, here, enclosing, where);
}

}  // namespace

Value valueFromJson(const nlohmann::json& j, const std::string& where) { return fromJson(j, nullptr, 0, where); }

namespace {

// Builds the document as the parser reads it, keeping where it is, so that
// text nested too deep is refused as soon as it is reached, naming its entry.
// (The parser's own callback form rescans a container at the end of each
// element it holds, which makes long lists slow.)
class DocumentBuilder {
public:
    using json = nlohmann::json;

    explicit DocumentBuilder(const std::string& source) : source_(source) {}
    json take() { return std::move(root_); }

    bool null() { return add(json(nullptr)); }
    bool boolean(bool v) { return add(json(v)); }
    bool number_integer(json::number_integer_t v) { return add(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return add(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return add(json(v)); }
    bool string(json::string_t& v) { return add(json(std::move(v))); }
    bool binary(json::binary_t& v) { return add(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(json::object(), false); }
    bool key(json::string_t& k) {
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array(), true); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        throw DataError("'" + source_ + "' is not valid JSON: " + e.what());
    }

private:
    struct Frame {
        json* container;
        bool array;
        std::size_t index;  // the element being read, from 1
        std::string key;
    };

    // The entry path through the outermost `count` open containers.
    std::vector<std::string> pathParts(std::size_t count) const {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < count; ++i)
            parts.push_back(frames_[i].array ? "[" + std::to_string(frames_[i].index) + "]" : frames_[i].key);
        return parts;
    }

    // Places a value where the parser is; returns where it now lives.
    json* place(json v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.array) {
            ++f.index;
            f.container->push_back(std::move(v));
            return &f.container->back();
        }
        // A key given twice would silently drop the first value: refused.
        if (f.container->contains(f.key)) {
            throw DataError("'" + source_ + "': the key \"" + f.key + "\" is given twice at " +
                            pathText(pathParts(frames_.size() - 1)));
        }
        json& slot = (*f.container)[f.key];
        slot = std::move(v);
        return &slot;
    }
    bool add(json v) {
        place(std::move(v));
        return true;
    }
    bool open(json empty, bool array) {
        if (static_cast<int>(frames_.size()) + 1 > kMaxJsonDepth) {
            if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
            throw DataError("'" + source_ + "': " + tooDeep(pathParts(frames_.size())));
        }
        json* at = place(std::move(empty));
        frames_.push_back(Frame{at, array, 0, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    const std::string& source_;
    json root_;
    std::vector<Frame> frames_;
};

}  // namespace

nlohmann::json parseJson(const std::string& text, const std::string& source) {
    // The parser takes a NUL byte for the end of the text; JSON holds none.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        throw DataError("'" + source + "' is not valid JSON: a NUL byte at byte " + std::to_string(nul + 1) +
                        " (nothing but white space may follow the document)");
    DocumentBuilder builder(source);
    try {
        nlohmann::json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        throw DataError("'" + source + "' is not valid JSON: " + e.what());
    }
    return builder.take();
}

nlohmann::json readJsonFile(const std::string& path) { return parseJson(readRegularFile(path), path); }

std::optional<std::int64_t> wholeNumberIn(const nlohmann::json& j, std::int64_t least, std::int64_t most) {
    std::int64_t v = 0;
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        v = static_cast<std::int64_t>(u);
    } else if (j.is_number_integer()) {
        v = j.get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (v < least || v > most) return std::nullopt;
    return v;
}

}  // namespace zorv
