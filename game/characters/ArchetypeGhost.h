// The archetype ghost: a waiting narrator ghost that bars the hero's way. It
// closes one path node to her (lock group 2) and, while talkable, turns any
// walk request of hers toward its blocked nodes into a walk to its talk node
// and a talk. When the talk has done its work the owner opens the node and
// fades the ghost out.
//
// States (keys for setStateWithName; they carry no names):
//   "TalkableState" (dialog id, talk nodes...)  a dialog starter on the ghost
//       (hero and talker, story-done delay 0, interest line scale 0.5 at
//       (2, 13, -5)); while it is current the hero's doAutowalkToNode is
//       redirected: a target in blockedNodes (read at each request) becomes
//       the starter's walk and talk, every other target passes on. The story's
//       end raises the ghost's onStoryDone. Left, the redirect stays in her
//       chain and passes every request on.
//   "FadeOutState"   fade-near off, "ArchetypeGhost_fadeOut" plays.
//
// start() routes the entity's onClick and onClickUp through the states (then
// to the ghost's slots) and switches its fade-near on; stop() stops the
// machine, switches fade-near off, hides the ghost and opens its node.
// Its thread is "ArchetypeGhost_<entity>", with the entity as subject.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Value.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class DialogStarter;
class GameRegistry;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class ArchetypeGhost {
public:
    static constexpr const char* kPackage = "ArchetypeGhost";
    static constexpr const char* kSheet = "archetype";
    static constexpr const char* kWaiting = "standingWaiting";
    static constexpr const char* kFadeOutAction = "ArchetypeGhost_fadeOut";
    static constexpr int kBlockGroup = 2;

    ArchetypeGhost(Runtime& runtime, const std::string& entity, TravellerRezuze& hero, TravelCamera* camera);
    ~ArchetypeGhost();
    ArchetypeGhost(const ArchetypeGhost&) = delete;
    ArchetypeGhost& operator=(const ArchetypeGhost&) = delete;

    void start();
    void stop();
    // Closes the node (opening the one closed before); the same node again
    // keeps the old list. No list: the node is only closed.
    void blockNode(int node, std::optional<std::vector<int>> blocked = std::nullopt);
    void unblockNode();
    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {});

    std::optional<int> blockingNode;
    std::optional<std::vector<int>> blockedNodes;
    const StatePtr& currentState() const { return machine_.currentState(); }
    // The talk starter of the current TalkableState (nullptr in any other state).
    DialogStarter* talkStarter() const;
    const std::string& entityName() const { return entity_; }
    zorv::CutsceneThread& thread() const { return thread_; }

    zorv::Slot<void()> onClick, onClickUp, onStoryDone;

private:
    class TalkableState;
    bool redirects(int node) const;

    Runtime& runtime_;
    std::string entity_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    zorv::CutsceneThread& thread_;
    StatefulEntity machine_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "ArchetypeGhost" (std::string entity, TravellerRezuze* hero, TravelCamera* camera).
void registerArchetypeGhost(GameRegistry& registry);

}  // namespace lyrecast
