// One deer of a scene, a buck or a doe: it idles calmly, turns alert when the
// hero comes near or taps it, looks left and right while alert, and bolts out
// of sight when she comes closer or taps it again. An alerted deer never
// calms down; one that has bolted is gone for the rest of the scene.
//
//   calm --tap--> alert (forced: bolts 2 s later by itself)
//   calm --"startle" range--> alert --tap or any range entry--> escape --> gone
//   calm --"escape" range--------------------------------------> escape
//
// States (StatefulEntity keys, all unnamed): CalmState, AlertState,
// EscapeState. The deer enters the calm state when it is built, so it idles
// before start(), but it hears nothing of the hero or of taps until then.
// While alert it looks every 3 to 7 s (each period drawn anew), to the right
// first, then left, and so on.
//
// Its actions are shared actions of the package data
// (data/packages/DeerAI.json) named by the prefix "DeerAI_buck_" or
// "DeerAI_doe_" and the suffixes "idle", "goToAlert", "lookTween", "lookL",
// "lookR", "escape1" and "escape2"; each plays on the deer's own thread with
// its entity as the subject, replacing what the thread played. The entity's
// ranges "startle" and "escape" report the hero. The engine's deletion of the
// entity stops the deer for good.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

class DeerAI {
public:
    static constexpr const char* kPackage = "DeerAI";
    static constexpr double kForcedEscapeDelay = 2;
    static constexpr double kLookMin = 3, kLookMax = 7;

    DeerAI(Runtime& runtime, zorv::Entity& entity, zorv::CutsceneThread& thread, bool isBuck);
    ~DeerAI();
    DeerAI(const DeerAI&) = delete;
    DeerAI& operator=(const DeerAI&) = delete;

    void start();
    void stop();

    const std::string& getName() const { return entityName_; }
    bool isBuck() const { return buck_; }
    bool deleted() const { return deleted_; }
    // "calm", "alert" or "escape" (the states carry no names of their own).
    std::string stateKind() const;
    // The alert state's look side ("L" or "R"); nothing outside it.
    std::optional<std::string> lookSide() const;

    // ---- used by the states
    // Plays prefix + suffix on the deer (the action's subject); the name and
    // the overrides are kept from play to play, so a play allocates nothing.
    void play(std::string_view suffix);
    void setState(const std::string& key, const zorv::ScriptArgs& args = {}) { machine_.setStateWithName(key, args); }
    zorv::CutsceneThread& thread() const { return thread_; }
    zorv::Entity* entity() const;
    Runtime& runtime() const { return runtime_; }

private:
    Runtime& runtime_;
    std::string entityName_;
    zorv::CutsceneThread& thread_;
    bool buck_;
    std::string prefix_;
    std::string actionName_;
    zorv::Value playOverrides_;
    bool deleted_ = false;
    StatefulEntity machine_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "DeerAI" (zorv::Entity* entity, zorv::CutsceneThread* thread, bool isBuck).
void registerDeerAI(GameRegistry& registry);

}  // namespace lyrecast
