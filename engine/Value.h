// Dynamic value of the save tree, entity data and action parameters:
// nil, bool, number, string or table. Tables have reference semantics (like the
// save tree the game writes into): copying a Value that holds a table shares the
// table. Use deepCopy() for an independent copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorv {

class Table;
using TablePtr = std::shared_ptr<Table>;

class Value {
public:
    enum class Kind { Nil, Bool, Number, String, Table };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(unsigned n) : v_(static_cast<double>(n)) {}
    Value(double n) : v_(n) {}
    Value(float n) : v_(static_cast<double>(n)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(TablePtr t);

    static Value table();  // a fresh empty table

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    const char* kindName() const;  // "nil", "boolean", "number", "string", "table"
    bool isNil() const { return kind() == Kind::Nil; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isTable() const { return kind() == Kind::Table; }
    // Lua-style truth: nil and false are false, everything else true.
    bool truthy() const;

    // Typed reads; the *Or forms return the fallback when the kind differs.
    bool asBool() const;            // throws GameError when not a bool
    double asNumber() const;        // throws GameError when not a number
    const std::string& asString() const;  // throws GameError when not a string
    Table& asTable() const;         // throws GameError when not a table
    TablePtr tablePtr() const;      // nullptr when not a table
    bool boolOr(bool fallback) const;
    double numberOr(double fallback) const;
    std::string stringOr(const std::string& fallback) const;

    // Field access on a table value. get() on a non-table or a missing key gives nil.
    Value get(const std::string& key) const;
    Value get(std::size_t index) const;  // 1-based list access
    // set() on a non-table throws GameError. Setting nil removes the key.
    void set(const std::string& key, Value v) const;
    // Makes this value the string s, in the room of the string it holds
    // already (no allocation while s fits there).
    void setString(std::string_view s);

    Value deepCopy() const;

    // Equality: by value for nil/bool/number/string, by identity for tables.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }
    // Deep structural equality (tables compared by content).
    static bool deepEqual(const Value& a, const Value& b);

    std::string toString() const;  // short text form for logs

private:
    // deepCopy's walk; `done` maps each shared table copied so far to its copy.
    static Value copyGraph(const Value& v, std::map<const Table*, TablePtr>& done);

    std::variant<std::monostate, bool, double, std::string, TablePtr> v_;
};

// A table with an array part (1-based list, Lua style) and a hash part with text keys.
// Both are ordered, so walking a table is deterministic.
class Table {
public:
    std::vector<Value> list;
    std::map<std::string, Value> fields;

    Value get(const std::string& key) const;
    void set(const std::string& key, Value v);  // nil removes
    bool has(const std::string& key) const { return fields.count(key) != 0; }
    // Returns the sub-table under key, creating an empty one when absent or nil.
    Table& child(const std::string& key);
    TablePtr childPtr(const std::string& key);
    std::size_t size() const { return list.size(); }
    void push(Value v) { list.push_back(std::move(v)); }
    bool empty() const { return list.empty() && fields.empty(); }
};

}  // namespace zorv
