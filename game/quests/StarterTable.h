// The starter table: every scene starter a quest calls, one row each.
//
// A quest reaches a scene only through the scene's starters (registered with
// GameRegistry::addStarter, called with Runtime::callStarter). This table is
// the contract between the quests and the scenes: for each scene and starter
// it gives
//   - the signature: the arguments after the manager with their C++ types and
//     the result, none (void) or the one callbacks type every starter returns
//     (std::shared_ptr<StarterCallbacks>);
//   - the names of those arguments;
//   - for a starter with a result, the callback slots a quest may fill, with
//     their argument names and kinds (a starter that returns a table whose
//     slots it never calls lists none);
//   - the objects it registers with the quest manager (name and type) and
//     those it asks the manager for (it fails with the retryable error until
//     they are registered).
// Where quests call one scene's starter with fewer arguments than others, the
// row holds them all and the quest passes the defaults.
//
// The check (checkStarterTable) holds every registered scene of a row to it:
// the scene must have the starter, registered with exactly that signature.
// Scenes not registered yet are skipped, so the table may run ahead of them;
// the tests also make generic fakes from the rows (tests/game/quests/).
//
// Adding a row: insert it at its place in starterRows() (StarterTable.cpp),
// which is sorted by scene, then by starter name; one row per scene and
// starter. A starter with a result makes its callbacks with
// makeStarterCallbacks(scene, starter), so its slots are the row's.
//
// Callbacks: a StarterCallbacks holds one slot per name of its row. Filling
// (set) or raising a name the row does not list is a zorv::GameError naming
// the starter and the slot, so a misspelt slot fails at once. A slot left
// empty is not called. Every slot takes the callback's arguments as one list
// of values (CallbackArgs), in the row's order.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Errors.h"
#include "engine/Value.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

// A starter family's row for the scene, in a table of rows that each name
// their `scene`; nullptr when the scene has none.
template <class Row>
const Row* sceneRow(const std::vector<Row>& rows, const std::string& scene) {
    for (const Row& row : rows)
        if (scene == row.scene) return &row;
    return nullptr;
}

class Runtime;
class QuestManager;

using CallbackArgs = std::vector<zorv::Value>;
using CallbackRoutine = zorv::Fn<void(const CallbackArgs&)>;
using CallbackSlot = zorv::Slot<void(const CallbackArgs&)>;

// One argument of a callback slot: its name and the kind of value it carries.
struct CallbackParam {
    const char* name;
    zorv::Value::Kind kind;
};

// A callback slot of a starter's result.
struct CallbackSpec {
    const char* name = "";
    std::vector<CallbackParam> params = {};
};

// An object a starter registers with the quest manager: its registry name and
// its type (the C++ class the real starter registers it as).
struct ObjectSpec {
    const char* name;
    const char* type;
};

// The callbacks table a starter returns; its slots are fixed at construction.
class StarterCallbacks {
public:
    StarterCallbacks(std::string starter, std::vector<CallbackSpec> slots);

    const std::string& starter() const { return starter_; }
    bool has(const std::string& slot) const;
    std::vector<std::string> names() const;  // in the row's order
    const std::vector<CallbackParam>& params(const std::string& slot) const;

    // Fills the slot (an empty routine empties it).
    void set(const std::string& slot, CallbackRoutine routine);
    // The slot itself, for hookFunction and kin.
    CallbackSlot& slot(const std::string& slot);
    // Calls the slot when it is filled. The arguments must match the slot's
    // params in count and kind (nil stands for any kind); otherwise a
    // zorv::GameError names the starter and the slot.
    void raise(const std::string& slot, const CallbackArgs& args = {});

private:
    struct Entry {
        CallbackSpec spec;
        CallbackSlot slot;
    };
    Entry& entry(const std::string& slot);
    const Entry& entry(const std::string& slot) const;

    std::string starter_;
    std::vector<Entry> entries_;
};

// What a generic starter body receives: the runtime, the manager and the
// call's arguments as values.
using StarterBody =
    std::function<std::shared_ptr<StarterCallbacks>(Runtime&, QuestManager&, const CallbackArgs& args)>;

// What observe() hands on after each call of a starter: its arguments and
// its result.
using StarterObserver = std::function<void(const CallbackArgs& args, const std::shared_ptr<StarterCallbacks>& result)>;

// A starter's signature, made by starterSignature<R, P...>(): the text of its
// argument types ("void(std::string, bool)"), its arity, a test of a
// registered routine against it, and an adapter that makes a routine of
// exactly this signature from a generic body (the fakes use it).
struct StarterSignature {
    std::string text;
    std::size_t arity = 0;
    bool returnsCallbacks = false;
    bool (*matches)(const AnyRoutine& routine) = nullptr;
    AnyRoutine (*adapt)(StarterBody body) = nullptr;
    // A routine of this signature that calls the given one (which must match)
    // and then hands its arguments as values and its result (none for a
    // starter without one) to the observer.
    AnyRoutine (*observe)(const AnyRoutine& routine, StarterObserver observer) = nullptr;
};

namespace starterdetail {

template <class T>
const char* typeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_same_v<T, std::string>)
        return "std::string";
    else
        static_assert(sizeof(T) == 0, "a starter argument is a bool, an int, a double or a std::string");
}

template <class R>
constexpr bool isStarterResult = std::is_void_v<R> || std::is_same_v<R, std::shared_ptr<StarterCallbacks>>;

}  // namespace starterdetail

template <class R, class... P>
StarterSignature starterSignature() {
    static_assert(starterdetail::isStarterResult<R>, "a starter returns nothing or std::shared_ptr<StarterCallbacks>");
    using Sig = R(Runtime&, QuestManager&, P...);
    StarterSignature s;
    s.text = std::is_void_v<R> ? "void(" : "callbacks(";
    std::size_t i = 0;
    ((s.text += (i++ ? ", " : "") + std::string(starterdetail::typeName<P>())), ...);
    s.text += ")";
    s.arity = sizeof...(P);
    s.returnsCallbacks = !std::is_void_v<R>;
    s.matches = [](const AnyRoutine& routine) { return routine.as<Sig>() != nullptr; };
    s.adapt = [](StarterBody body) {
        return AnyRoutine(std::function<Sig>([body = std::move(body)](Runtime& rt, QuestManager& manager, P... args) {
            CallbackArgs values{zorv::Value(args)...};
            auto result = body(rt, manager, values);
            if constexpr (!std::is_void_v<R>) return result;
        }));
    };
    s.observe = [](const AnyRoutine& routine, StarterObserver observer) {
        std::function<Sig> inner = routine.require<Sig>("observed starter");
        return AnyRoutine(std::function<Sig>(
            [inner = std::move(inner), observer = std::move(observer)](Runtime& rt, QuestManager& manager, P... args) {
                CallbackArgs values{zorv::Value(args)...};
                if constexpr (std::is_void_v<R>) {
                    inner(rt, manager, args...);
                    observer(values, nullptr);
                } else {
                    auto result = inner(rt, manager, args...);
                    observer(values, result);
                    return result;
                }
            }));
    };
    return s;
}

// One row of the table.
struct StarterRow {
    const char* scene = "";
    const char* starter = "";
    StarterSignature signature = {};
    std::vector<const char*> params = {};      // the argument names after the manager
    std::vector<CallbackSpec> callbacks = {};  // for a starter with a result
    std::vector<ObjectSpec> registers = {};
    std::vector<const char*> needs = {};
};

// Every row, sorted by scene, then starter.
const std::vector<StarterRow>& starterRows();
// The row of that scene and starter, or nullptr.
const StarterRow* findStarterRow(const std::string& scene, const std::string& starter);
// The rows of a scene, in table order.
std::vector<const StarterRow*> starterRowsOf(const std::string& scene);
// The scenes of the table, sorted, each once.
std::vector<std::string> starterScenes();

// The callbacks a starter with a result returns: one empty slot per callback
// of its row. A scene and starter without a row, or a row without a result,
// is a zorv::GameError naming them.
std::shared_ptr<StarterCallbacks> makeStarterCallbacks(const std::string& scene, const std::string& starter);

// An object a starter registers that is only a set of events (its type in
// the row: "StarterCallbacks"), made with its slots; raising them is the
// scene's. Known: the grove's "WarpEvents" {onActivated, onSwordCharge,
// onWarpOut}. Any other name is a zorv::GameError naming it.
std::shared_ptr<StarterCallbacks> makeEventObject(const std::string& name);

// One fault the check found: the scene, the starter and what is wrong.
struct StarterFault {
    std::string scene;
    std::string starter;
    std::string problem;
    std::string text() const { return scene + "." + starter + ": " + problem; }
};

// Holds the registered scenes to the rows: for every row whose scene the
// registry has, the starter must be registered with the row's signature.
// Also reports rows out of order, doubled rows and rows whose argument names
// or callbacks disagree with their signature. Empty when all holds.
std::vector<StarterFault> checkStarterTable(const GameRegistry& registry, const std::vector<StarterRow>& rows);
inline std::vector<StarterFault> checkStarterTable(const GameRegistry& registry) {
    return checkStarterTable(registry, starterRows());
}

}  // namespace lyrecast
