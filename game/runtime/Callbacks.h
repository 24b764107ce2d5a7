// Callback wiring and the small helpers every game object uses.
//
// Slots. A callback field is a zorv::Slot: nothing, one routine or a
// dispatcher. safeCall calls a slot only when it holds something; hookFunction
// adds a listener (the slot holds the plain routine while it has one listener
// and becomes a dispatcher at the second); unhookFunction removes one entry.
// Both have a value form (take the slot's value, return the new value for the
// caller to store back) and an object form (take the object and the slot
// member, change the slot in place; a null object does nothing).
//
// Dynamic objects. DynObject is the one dynamic record of the game: fields by
// name holding a plain zorv::Value or a handler slot, with inherit()'s
// read-through and write-through to a base. It is where a slot can hold
// something that is neither nothing, a routine nor a dispatcher (a number, a
// text, a table), so the "cannot hook into type " and "cannot unhook of type "
// errors are raised there.
//
// Everything here is stateless; the state lives in the slots and dispatchers.
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Callback.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "engine/Value.h"

namespace zorv {
class CutsceneThread;
class EventLog;
class Scene;
}  // namespace zorv

namespace lyrecast {

// ---------------------------------------------------------------- onDeadOnce

// Runs the routine when the thread next dies, once: the thread's onDead is
// cleared before the routine runs.
void onDeadOnce(zorv::CutsceneThread& thread, const zorv::Fn<void()>& routine);

// ---------------------------------------------------------------- safeCall

// Calls the slot when it holds something. For a slot with a result, the result
// comes back only while the slot holds one routine (a dispatch returns none).
template <class R, class... A, class... Args>
auto safeCall(const zorv::Slot<R(A...)>& slot, Args&&... args) {
    return slot(std::forward<Args>(args)...);
}

// Calls the routine when it is set; the result, or nothing.
template <class R, class... A, class... Args>
auto safeCall(const zorv::Fn<R(A...)>& f, Args&&... args) {
    if constexpr (std::is_void_v<R>) {
        if (f) f(std::forward<Args>(args)...);
    } else {
        std::optional<R> out;
        if (f) out = f(std::forward<Args>(args)...);
        return out;
    }
}

// ------------------------------------------------------- hook and unhook

// Value form. The slot that also calls the listener:
//   empty slot         -> the listener itself;
//   one routine        -> a new dispatcher calling the old routine, then the listener;
//   a dispatcher       -> the same dispatcher with the listener appended.
// A missing listener leaves the slot as it was.
template <class Sig>
zorv::Slot<Sig> hookFunction(const zorv::Slot<Sig>& current, const std::type_identity_t<zorv::Fn<Sig>>& listener) {
    if (!listener) return current;
    if (current.empty()) return zorv::Slot<Sig>(listener);
    if (current.holdsRoutine()) {
        auto d = std::make_shared<zorv::CallbackDispatcher<Sig>>();
        d->add(current.routine());
        d->add(listener);
        return zorv::Slot<Sig>(d);
    }
    current.dispatcher()->add(listener);
    return current;
}

// Value form. The slot without one entry of the listener:
//   empty slot         -> empty;
//   one routine        -> empty when it is the listener, else unchanged;
//   a dispatcher       -> the same dispatcher, its first entry of the listener
//                         removed (it stays a dispatcher, even when empty).
// A missing listener leaves the slot as it was.
template <class Sig>
zorv::Slot<Sig> unhookFunction(const zorv::Slot<Sig>& current, const std::type_identity_t<zorv::Fn<Sig>>& listener) {
    if (current.empty()) return {};
    if (!listener) return current;
    if (current.holdsRoutine()) return current.routine() == listener ? zorv::Slot<Sig>() : current;
    current.dispatcher()->remove(listener);
    return current;
}

// Object form on a slot member: hookFunction(hero, &Hero::onNode, listener).
// A null object does nothing.
template <class Obj, class Owner, class Sig>
void hookFunction(Obj* object, zorv::Slot<Sig> Owner::*slot, const std::type_identity_t<zorv::Fn<Sig>>& listener) {
    static_assert(std::is_base_of_v<Owner, Obj>, "the slot is not a member of this object");
    if (!object) return;
    auto& s = static_cast<Owner&>(*object).*slot;
    s = hookFunction(s, listener);
}

template <class Obj, class Owner, class Sig>
void unhookFunction(Obj* object, zorv::Slot<Sig> Owner::*slot, const std::type_identity_t<zorv::Fn<Sig>>& listener) {
    static_assert(std::is_base_of_v<Owner, Obj>, "the slot is not a member of this object");
    if (!object) return;
    auto& s = static_cast<Owner&>(*object).*slot;
    s = unhookFunction(s, listener);
}

// ---------------------------------------------------------- replaceFunction

// Stores the new routine in the field and returns the one it held, so the new
// routine can pass requests on. Wrappers chain, the newest running first; a
// wrapper is undone by storing the kept routine back.
template <class Sig>
zorv::Fn<Sig> replaceFunction(zorv::Replaceable<Sig>& field, const std::type_identity_t<zorv::Fn<Sig>>& routine) {
    return field.replace(routine);
}

// ---------------------------------------------------- redirectSafeFunctions

// A routine that, at every call, reads the target slot as it is then and calls
// it through safeCall. The target slot must outlive the forwarder (both belong
// to objects of the same scene). Forwarders return nothing, so only slots
// without a result can be forwarded.
template <class... A>
zorv::Fn<void(A...)> forwardTo(const zorv::Slot<void(A...)>& target) {
    const zorv::Slot<void(A...)>* t = &target;
    return zorv::Fn<void(A...)>([t](A... a) { safeCall(*t, a...); });
}

// Sets each named slot of the source to a forwarder to the same slot of the
// target: redirectSafeFunctions(door, exit, &Exit::onOpened, &Exit::onClosed).
template <class Source, class Target, class... Members>
void redirectSafeFunctions(Source& source, const Target& target, Members... members) {
    ((source.*members = forwardTo(target.*members)), ...);
}

// ------------------------------------------------------------- DynObject

using ScriptArgs = zorv::ScriptArgs;
using ScriptHandler = zorv::ScriptHandler;
using DynSlot = zorv::Slot<void(const ScriptArgs&)>;
// A field of a dynamic object: a plain value (nil when absent) or a handler slot.
using DynField = std::variant<zorv::Value, DynSlot>;

bool isNil(const DynField& f);
// The kind's name as the errors print it: "nil", "boolean", "number",
// "string", "table", "function" (a routine) or "dispatcher".
const char* kindName(const DynField& f);

class DynObject;
using DynObjectPtr = std::shared_ptr<DynObject>;

class DynObject {
public:
    static DynObjectPtr make() { return std::make_shared<DynObject>(); }

    // The field, read through the base chain when the object does not hold it.
    DynField get(const std::string& name) const;
    // Writes the field: on the object when it holds the field or has no base,
    // otherwise through to the base (and on down its chain). Storing nil (or
    // an empty slot) removes the field.
    void set(const std::string& name, DynField value);
    // The object's own field, never looking into the base.
    DynField raw(const std::string& name) const;
    void setRaw(const std::string& name, DynField value);
    bool holds(const std::string& name) const { return fields_.count(name) != 0; }

    // Calls the handler held under the name (through the base), when it is a
    // slot; does nothing for nil; GameError "attempt to call a <kind> value"
    // for any other value.
    void call(const std::string& name, const ScriptArgs& args = {}) const;

    const DynObjectPtr& super() const { return super_; }
    const std::map<std::string, DynField>& fields() const { return fields_; }

private:
    friend DynObject& inherit(DynObject& object, DynObjectPtr base);
    std::map<std::string, DynField> fields_;
    DynObjectPtr super_;
};

// Makes the object read absent fields from the base and write absent fields to
// it; returns the object. A base that is (or reaches) the object itself is an
// AssertionFailure.
DynObject& inherit(DynObject& object, DynObjectPtr base);

// The object's own field (nil for a missing object).
DynField rawField(const DynObject* object, const std::string& name);
// What the game stored on an engine entity under the name: a handler as a
// slot holding it, else the stored value; nil for a missing entity or name.
// Never one of the entity's own operations.
DynField rawField(const zorv::Entity* entity, const std::string& name);

// Hooking on a dynamic object's field read with rawField; the result is
// stored on the object itself. A field holding a plain value other than nil is
// a GameError "cannot hook into type <kind>" (a table's entries are printed to
// the log first) / "cannot unhook of type <kind>". A null object or a missing
// listener does nothing.
void hookFunction(DynObject* object, const std::string& name, const ScriptHandler& listener, zorv::EventLog& log);
void unhookFunction(DynObject* object, const std::string& name, const ScriptHandler& listener);
// Stores the routine in the field and returns what the field held before.
DynField replaceFunction(DynObject& object, const std::string& name, const ScriptHandler& routine);
// Sets each named field of the source to a forwarder that reads the same field
// of the target at every call and calls it. The forwarder does nothing once
// the target is gone.
void redirectSafeFunctions(DynObject& source, const DynObjectPtr& target, const std::vector<std::string>& names);

// Looks the entity up in the scene, reads the handler stored on it and calls
// it with the arguments; a missing entity or handler does nothing. An error
// raised inside comes out as a GameError
// "notifyEntity(<entity>, <handler>) error: <message>".
void notifyEntity(zorv::Scene& scene, const std::string& entity, const std::string& handler,
                  const ScriptArgs& args = {});

// ------------------------------------------------------ initObject, equalsOrNil

// A routine is called with the arguments and its result returned (an empty
// routine gives the result type's default); any other value comes back as it is.
template <class V, class... Args>
auto initObject(const V& value, Args&&... args) {
    if constexpr (std::is_invocable_v<const V&, Args...>) {
        using R = std::invoke_result_t<const V&, Args...>;
        if constexpr (std::is_constructible_v<bool, const V&>) {
            if (!static_cast<bool>(value)) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R{};
            }
        }
        return value(std::forward<Args>(args)...);
    } else {
        return value;
    }
}

// True when the value is nil or equals the expected value.
inline bool equalsOrNil(const zorv::Value& value, const zorv::Value& expected) {
    return value.isNil() || value == expected;
}
template <class T, class U>
bool equalsOrNil(const std::optional<T>& value, const U& expected) {
    return !value || *value == expected;
}

// ------------------------------------------------------------ maths helpers

namespace math {

// A real in [0, 1).
double random(zorv::Random& rng);
// A real between 1 and n (the engine's real draw).
double random(zorv::Random& rng, double n);
// A real between a and b, in either order; never a whole-number draw.
double random(zorv::Random& rng, double a, double b);
// The engine's whole-number draw between the bounds, both included.
long long randInt(zorv::Random& rng, long long a, long long b);
// The value held within [lower, upper] (bounds first).
double clamp(double lower, double upper, double value);
// True when the value lies between the bounds (either order), ends included.
bool isBetween(double a, double b, double value);
inline double abs(double v) { return std::fabs(v); }

}  // namespace math

// ------------------------------------------------------------- list helpers

namespace table {

// Vectors: positions count from 0.
template <class T, class U>
std::optional<std::size_t> find(const std::vector<T>& list, const U& value) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return i;
    return std::nullopt;
}
template <class T, class U>
std::size_t countValues(const std::vector<T>& list, const U& value) {
    std::size_t n = 0;
    for (const auto& e : list)
        if (e == value) ++n;
    return n;
}
// Removes every element equal to the value, keeping the order of the others.
template <class T, class U>
void findAndRemove(std::vector<T>& list, const U& value) {
    std::erase_if(list, [&](const T& e) { return e == value; });
}
// A key whose entry equals the value (the first in key order), or nothing.
template <class K, class V, class U>
std::optional<K> findvalue(const std::map<K, V>& table, const U& value) {
    for (const auto& [k, v] : table)
        if (v == value) return k;
    return std::nullopt;
}

// Value lists: positions count from 1, as in zorv::Value::get(index).
struct Found {
    std::size_t position;
    zorv::Value element;
};
// The first element equal to the value, walking from position 1 and stopping
// at the first nil; nothing when absent or when the list is nil.
std::optional<Found> find(const zorv::Value& list, const zorv::Value& value);
// A key (a position number or a field name) whose entry equals the value: list
// positions first, then fields in name order; nil when none.
zorv::Value findvalue(const zorv::Value& table, const zorv::Value& value);
// The number of entries, list and fields, equal to the value; 0 for nil.
std::size_t countValues(const zorv::Value& table, const zorv::Value& value);
// Removes every list element equal to the value; nothing for nil.
void findAndRemove(const zorv::Value& list, const zorv::Value& value);

}  // namespace table

// ------------------------------------------------------------ text and debug

// The pieces between separators: an empty piece before a separator at the very
// start is dropped, an empty piece between two adjacent separators is an empty
// text, and the rest after the last separator is a piece when not empty.
// "A/B" -> A, B; "/A" -> A; "A//B" -> A, "", B; "A/" -> A; "" -> none.
// An empty separator is an AssertionFailure.
std::vector<std::string> splitString(const std::string& text, const std::string& separator);

// Writes "dumping table: " (followed by the heading when one is given) to the
// log, then one line per entry: an empty field, the key and the value separated
// by tabs (a table value prints as "table"); list entries first (keys 1, 2,
// ...), then fields in name order. With
// the recursive flag an entry holding a table is written as that table's
// entries instead (a table met again within the dump is not entered twice).
void printTable(zorv::EventLog& log, const zorv::Value& table, const std::optional<std::string>& heading = {},
                bool recursive = false);
void printTable(zorv::EventLog& log, const DynObject& object, const std::optional<std::string>& heading = {});

// Writes the current call stack to the log when the runtime offers one. A C++
// build of the game has no script call stack to show, so nothing is written.
void printStack(zorv::EventLog& log);

}  // namespace lyrecast
