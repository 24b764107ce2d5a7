// Fake starters made from the starter table: one generic fake per row.
//
// A fake, when called:
//   1. asks the manager for every object its row needs, raising the
//      retryable MissingEntityError for the first one not registered (so its
//      slot runs again in the next pass, as the real starter's would);
//   2. records its call with its arguments (FakeRecord::calls) and logs it on
//      the channel "starter" ("startGate(true, false)");
//   3. registers the row's objects: the real object over the fixture
//      template's entities where a quest hooks it or the story needs it to
//      act (the woodcutter "Dedaruva", whose onGetReady the cabin's quest
//      hooks; the ghoul "Ghoul", off scene for kFakeGhoulDelay seconds, then
//      in at the template's node "ghoulEntrance" and chasing the hero, its
//      kill raising the callbacks' onKill when the call asked for it, else
//      its own death into the megatomb; a scene's hidden "Gourd" of the
//      scene's colour on the template's gourd; the song "Gate" on the
//      template's bars, its exit leading nowhere), otherwise a
//      FakeSceneObject naming its type;
//   4. for a row with a result, returns a fresh callbacks table with the
//      row's slots, kept as the starter's latest (FakeRecord::callbacks) so a
//      scenario can raise them.
// A quest that calls a fake with other argument types than its row's fails
// with the registry's GameError naming the starter.
#pragma once

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/quests/StarterTable.h"
#include "game/runtime/Registry.h"

namespace lyrecast {
class Runtime;
class QuestManager;
}  // namespace lyrecast

namespace questtest {

inline constexpr const char* kStarterChannel = "starter";
inline constexpr double kFakeGhoulDelay = 3;

struct FakeCall {
    std::string scene;
    std::string starter;
    lyrecast::CallbackArgs args;
    // "startGate(true, false)"; texts are quoted: "startRockVododazuz(\"GIRL_TONGUES\")".
    std::string text() const;
};

// What the fakes did since the last reset (the scenario resets it at every
// scene start).
struct FakeRecord {
    std::vector<FakeCall> calls;
    std::map<std::string, std::shared_ptr<lyrecast::StarterCallbacks>> callbacks;  // by starter, latest
    // Logs an observed real starter's call as a fake logs its own (set by the scenario).
    std::function<void(const std::string&)> logCall;
    void reset() {
        calls.clear();
        callbacks.clear();
    }
};

// The stand-in for an object no quest hooks.
struct FakeSceneObject {
    std::string name;
    std::string type;
};

// Replaces the scene's starters by the fakes of its rows.
void addFakeStarters(lyrecast::SceneDef& scene, const std::vector<const lyrecast::StarterRow*>& rows,
                     FakeRecord& record);

// Wraps the real starters of a registered scene that have rows: each call
// that returns is recorded as a fake's is, and its callbacks table
// kept as the starter's latest; the starter itself does the work.
void observeStarters(lyrecast::SceneDef& scene, const std::vector<const lyrecast::StarterRow*>& rows,
                     FakeRecord& record);

// Registers an object a row names (see 3. above); the call's arguments by the
// row's argument names (a woodcutter given a "dialog" takes it).
void registerFakeObject(lyrecast::Runtime& rt, lyrecast::QuestManager& manager, const lyrecast::ObjectSpec& object,
                        const lyrecast::StarterRow& row, const lyrecast::CallbackArgs& args,
                        const std::shared_ptr<lyrecast::StarterCallbacks>& callbacks);

// Raises an event of a registered real object as the object itself would:
// "Dedaruva" "onGetReady" (his get-ready state); "Rezuze" "onOpenDoor" (the
// hero unlocked a door with the key); "Gourd" "onCollected" (the gourd counted
// in the statistics under the scene and its colour, then its event); "Gate"
// "onOpened". Anything else is a GameError.
void raiseObjectEvent(lyrecast::QuestManager& manager, const std::string& object, const std::string& event);

}  // namespace questtest
