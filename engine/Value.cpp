/*
 * Implements a dynamic value held in a variant, and the table that several values may share.
 * Strict reads throw a GameError naming the kind found, while fallback reads and lookups answer
 * without an error. Deep copying, deep comparison and printing walk tables recursively. As a table
 * may hold itself, each walk carries a record of tables met: a map of finished or begun copies, or
 * a stack of those still open.
 */
#include "Value.h"

#include <cmath>
#include <sstream>

#include "Errors.h"

namespace zorv {

Value::Value(TablePtr t) {
    // A null pointer leaves the value nil, so it does not become a table that asTable() would
    // dereference.
    if (t) v_ = std::move(t);
}

Value Value::table() { return Value(std::make_shared<Table>()); }

const char* Value::kindName() const {
    switch (kind()) {
        case Kind::Nil: return "nil";
        case Kind::Bool: return "boolean";
        case Kind::Number: return "number";
        case Kind::String: return "string";
        case Kind::Table: return "table";
    }
    return "nil";
}

bool Value::truthy() const {
    if (isNil()) return false;
    if (isBool()) return std::get<bool>(v_);
    return true;
}

bool Value::asBool() const {
    if (!isBool()) throw GameError(std::string("expected a boolean, got ") + kindName());
    return std::get<bool>(v_);
}
double Value::asNumber() const {
    if (!isNumber()) throw GameError(std::string("expected a number, got ") + kindName());
    return std::get<double>(v_);
}
const std::string& Value::asString() const {
    if (!isString()) throw GameError(std::string("expected a string, got ") + kindName());
    return std::get<std::string>(v_);
}
Table& Value::asTable() const {
    if (!isTable()) throw GameError(std::string("expected a table, got ") + kindName());
    return *std::get<TablePtr>(v_);
}
TablePtr Value::tablePtr() const { return isTable() ? std::get<TablePtr>(v_) : nullptr; }
bool Value::boolOr(bool fallback) const { return isBool() ? std::get<bool>(v_) : fallback; }
double Value::numberOr(double fallback) const { return isNumber() ? std::get<double>(v_) : fallback; }
std::string Value::stringOr(const std::string& fallback) const {
    return isString() ? std::get<std::string>(v_) : fallback;
}

Value Value::get(const std::string& key) const {
    // Nil in, nil out: lookups can be chained through absent levels without a check at each one.
    if (!isTable()) return {};
    return std::get<TablePtr>(v_)->get(key);
}
Value Value::get(std::size_t index) const {
    // Index 0 is turned away first, since index - 1 would wrap around in an unsigned type. In a
    // list of three, index 3 reads l[2] and index 4 gives nil.
    if (!isTable() || index == 0) return {};
    const auto& l = std::get<TablePtr>(v_)->list;
    return index <= l.size() ? l[index - 1] : Value{};
}
void Value::setString(std::string_view s) {
    if (auto* text = std::get_if<std::string>(&v_))
        text->assign(s);
    else
        v_ = std::string(s);
}

// Can be const because the shared table changes, not the pointer held here; other values holding
// that table see the new field.
void Value::set(const std::string& key, Value v) const {
    if (!isTable()) throw GameError(std::string("attempt to index a ") + kindName() + " value (field '" + key + "')");
    std::get<TablePtr>(v_)->set(key, std::move(v));
}

// Copies a table graph; a table reached twice (or holding itself) is copied
// once, so the copy has the same shape and a cycle does not recurse forever.
// Only a table held more than once can be reached twice: one held by this
// value alone (as the tables of a file read are) is copied without noting it.
Value Value::copyGraph(const Value& v, std::map<const Table*, TablePtr>& done) {
    const auto* held = std::get_if<TablePtr>(&v.v_);
    if (!held) return v;
    const Table* src = held->get();
    // An owner outside the graph raises the count too, which costs no more than a needless map
    // entry.
    const bool shared = held->use_count() > 1;
    if (shared)
        if (auto it = done.find(src); it != done.end()) return Value(it->second);
    auto t = std::make_shared<Table>();
    // Noted before its contents are copied, so a table that holds itself finds this unfinished
    // copy further down and links to it.
    if (shared) done.emplace(src, t);
    t->list.reserve(src->list.size());
    for (const auto& e : src->list) t->list.push_back(copyGraph(e, done));
    // The source is walked in key order, so each entry belongs at the end and the hint spares a
    // search.
    for (const auto& [k, e] : src->fields) t->fields.emplace_hint(t->fields.end(), k, copyGraph(e, done));
    return Value(t);
}

namespace {

// Structural equality; a pair of tables already under comparison counts as
// equal, so self-holding tables compare without looping.
bool equalValues(const Value& a, const Value& b, std::vector<std::pair<const Table*, const Table*>>& open) {
    if (a.kind() != b.kind()) return false;
    // A NaN number is unequal even to itself here, yet a table holding one equals itself through
    // the identity test below.
    if (!a.isTable()) return a == b;
    const Table& x = a.asTable();
    const Table& y = b.asTable();
    if (&x == &y) return true;
    for (const auto& [p, q] : open)
        if (p == &x && q == &y) return true;
    // Equal sizes let the loops below step through both tables while testing just one for its end.
    if (x.list.size() != y.list.size() || x.fields.size() != y.fields.size()) return false;
    open.emplace_back(&x, &y);
    bool same = true;
    for (std::size_t i = 0; same && i < x.list.size(); ++i) same = equalValues(x.list[i], y.list[i], open);
    // Both maps are sorted by key, so equal tables show the same key at each step.
    for (auto i = x.fields.begin(), j = y.fields.begin(); same && i != x.fields.end(); ++i, ++j)
        same = i->first == j->first && equalValues(i->second, j->second, open);
    // Just the pairs on the current path stay noted; a pair met again by another path is compared
    // afresh.
    open.pop_back();
    return same;
}

}  // namespace

Value Value::deepCopy() const {
    std::map<const Table*, TablePtr> done;
    return copyGraph(*this, done);
}

// The variants compare their kind first, so the number 1 and true differ.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

bool Value::deepEqual(const Value& a, const Value& b) {
    std::vector<std::pair<const Table*, const Table*>> open;
    return equalValues(a, b, open);
}

namespace {

void writeValue(std::ostringstream& os, const Value& v, std::vector<const Table*>& open) {
    if (!v.isTable()) {
        os << v.toString();
        return;
    }
    const Table* t = &v.asTable();
    for (const Table* o : open) {
        if (o == t) {  // a table that holds itself: name it instead of looping
            os << "{...}";
            return;
        }
    }
    open.push_back(t);
    os << "{";
    bool first = true;
    for (const auto& e : t->list) {
        os << (first ? "" : ", ");
        writeValue(os, e, open);
        first = false;
    }
    // The flag carries over from the list, so entries 1 and 2 with a field x of 3 print as {1, 2,
    // x=3}.
    for (const auto& [k, e] : t->fields) {
        os << (first ? "" : ", ") << k << "=";
        writeValue(os, e, open);
        first = false;
    }
    os << "}";
    // Taken off again, so a table held twice side by side prints in full both times.
    open.pop_back();
}

}  // namespace

std::string Value::toString() const {
    switch (kind()) {
        case Kind::Nil: return "nil";
        case Kind::Bool: return std::get<bool>(v_) ? "true" : "false";
        case Kind::Number: {
            double n = std::get<double>(v_);
            std::ostringstream os;
            // Whole numbers go through an integer, as the stream's default six digits would turn
            // 1234567 into 1.23457e+06. The bound keeps the cast in range; infinity fails it and
            // NaN fails the first test, so both go to the stream.
            if (std::floor(n) == n && std::fabs(n) < 1e15)
                os << static_cast<long long>(n);
            else
                os << n;
            return os.str();
        }
        case Kind::String: return std::get<std::string>(v_);
        case Kind::Table: {
            std::ostringstream os;
            std::vector<const Table*> open;
            writeValue(os, *this, open);
            return os.str();
        }
    }
    return "nil";
}

Value Table::get(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? Value{} : it->second;
}
void Table::set(const std::string& key, Value v) {
    if (v.isNil())
        fields.erase(key);
    else
        fields[key] = std::move(v);
}
TablePtr Table::childPtr(const std::string& key) {
    auto& slot = fields[key];
    // A missing key has just become a nil entry, which is filled here. A number or string under
    // the key gives way to the new table as well.
    if (!slot.isTable()) slot = Value::table();
    return slot.tablePtr();
}
// The reference stays good as long as this field or another holder keeps the sub-table alive.
Table& Table::child(const std::string& key) { return *childPtr(key); }

}  // namespace zorv
