// The ghoul's haunting record and its reset hooks.
//
// The haunting of quiet scenes remembers across scenes and launches where the
// ghoul last appeared; other parts (a gourd's catch, scene set-ups) clear that
// memory and restart the haunting countdown without knowing whether the
// running scene has a haunter. This file holds what they call; the haunter
// itself builds on it.
//
// Where its state lives:
//   - the haunting record: the save key "GhoulHaunter_persist" of the common
//     branch, a table { hauntedRooms = [scene name, ...] }, made empty by the
//     first routine that needs it. A record (or a list) that is not a table in
//     the save is a DataError naming the key; the save is left as it was;
//   - the reset hook: GhoulHaunterHooks, one object per scene (a scene object
//     of the runtime, so it goes with the scene and the next scene starts
//     with the empty hook again).
//
//   GhoulHaunter_clearHauntedRooms(rt)  hauntedRooms becomes an empty list;
//                                       works in any scene
//   GhoulHaunter_resetTimer(rt)         calls the scene's reset hook: nothing
//                                       until a haunter has put its own
//                                       countdown restart in place (the last
//                                       one put in wins)
//
// Package "GhoulHaunter": its constructor "GhoulHaunter_hooks" () returns the
// scene's hooks as the gourds see them (GourdHaunting, game/songmagic/Gourd.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/songmagic/Gourd.h"

namespace lyrecast {

class GameRegistry;
class Runtime;

class GhoulHaunterHooks : public GourdHaunting {
public:
    static constexpr const char* kPackage = "GhoulHaunter";
    static constexpr const char* kHooksConstructor = "GhoulHaunter_hooks";
    static constexpr const char* kRecordKey = "GhoulHaunter_persist";
    static constexpr const char* kRoomsKey = "hauntedRooms";

    // The scene's hooks, made on the first request of the scene.
    static std::shared_ptr<GhoulHaunterHooks> of(Runtime& runtime);

    explicit GhoulHaunterHooks(Runtime& runtime) : runtime_(runtime) {}

    void clearHauntedRooms() override;
    void resetTimer() override { resetHook(); }

    // The reset routine of the scene: empty (does nothing) until a haunter
    // replaces it with its own countdown restart.
    zorv::Replaceable<void()> resetHook;

private:
    Runtime& runtime_;
};

void GhoulHaunter_clearHauntedRooms(Runtime& runtime);
void GhoulHaunter_resetTimer(Runtime& runtime);
// The scenes on the record (empty when there is none).
std::vector<std::string> GhoulHaunter_hauntedRooms(Runtime& runtime);

// Registers the package "GhoulHaunter" (the hooks' constructor).
void registerGhoulHaunter(GameRegistry& registry);

}  // namespace lyrecast
