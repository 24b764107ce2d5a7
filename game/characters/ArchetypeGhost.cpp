/*
 * Keeps a ghost in the hero's way and turns her walk requests into a conversation with it. The
 * talkable state wraps her doAutowalkToNode in a function that asks redirects() about the wanted
 * node, then either starts the talk or passes the request down the chain. State and wrapper share
 * a small Link, because the wrapper stays in her chain after the state has gone. Closing and
 * opening the path node is separate from the states, so the owner must call blockNode() and
 * unblockNode() as well as switch states.
 */
#include "game/characters/ArchetypeGhost.h"

#include <algorithm>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"

namespace lyrecast {

namespace {

// The talk nodes of a state's arguments after the dialog id: numbers, or one list.
std::vector<int> talkNodesOf(const zorv::ScriptArgs& args) {
    // Index 0 is the dialog id and is skipped. Arguments ("id", 4, {7, 9}) give 4, 7, 9; script
    // tables count from 1, and fractions are cut off by the cast.
    std::vector<int> nodes;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const zorv::Value& a = args[i];
        if (a.isTable()) {
            for (std::size_t k = 1; k <= a.asTable().size(); ++k) nodes.push_back(static_cast<int>(a.get(k).asNumber()));
        } else {
            nodes.push_back(static_cast<int>(a.asNumber()));
        }
    }
    return nodes;
}

}  // namespace

// The talkable state: its starter, and the redirect it leaves in the hero's chain.
class ArchetypeGhost::TalkableState : public State {
public:
    // What the redirect reaches; `ghost` is cleared when the state stops or goes.
    struct Link {
        // The wrapper tests this pointer before it touches starter, so clearing ghost alone is
        // enough to switch the redirect off.
        ArchetypeGhost* ghost = nullptr;
        DialogStarter* starter = nullptr;
    };

    // The dialog id is checked before it is read, so a wrong call fails with the ghost's name in
    // the message. An id without talk nodes is accepted and gives an empty list.
    TalkableState(ArchetypeGhost& ghost, const zorv::ScriptArgs& args) : ghost_(ghost) {
        zorv::check(!args.empty() && args[0].isString(),
                    "TalkableState of ArchetypeGhost '" + ghost.entity_ + "' needs a dialog id");
        DialogStarterSetup setup;
        setup.dialogId = args[0].asString();
        setup.talker = ghost.entity_;
        setup.camera = ghost.camera_;
        setup.hero = &ghost.hero_;
        setup.talkNodes = talkNodesOf(args);
        starter_ = ghost.runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, std::move(setup));
        starter_->onStoryDoneDelay = 0;
        starter_->lineSettings = DialogStarter::LineSettings{0.5, {2, 13, -5}, std::nullopt, std::nullopt};
        // Kept as a member so that stop() can unhook the very function that start() hooked.
        done_ = lifeline_.bind([this] { safeCall(ghost_.onStoryDone); });
    }
    // The wrapper in the hero's chain still owns the Link after this state is destroyed; without
    // this line it would follow a dangling ghost pointer.
    ~TalkableState() override { link_->ghost = nullptr; }
    DialogStarter* starter() const { return starter_.get(); }

    void start() override {
        starter_->start();
        link_->ghost = &ghost_;
        link_->starter = starter_.get();
        hookFunction(starter_.get(), &DialogStarter::onStoryDone, done_);
        // Starting again after a stop only needs the link set again, as above. Wrapping her
        // function a second time would make the chain longer with every restart.
        if (installed_) return;
        installed_ = true;
        auto link = link_;
        // The old function is known only once replaceFunction() returns, after the new one has
        // been built. The shared holder lets the new function capture a place that is filled
        // afterwards.
        auto previous = std::make_shared<zorv::Fn<void(int, TravellerRezuze_Line*)>>();
        *previous = replaceFunction(ghost_.hero_.doAutowalkToNode,
                                    zorv::Fn<void(int, TravellerRezuze_Line*)>([link, previous](int node, TravellerRezuze_Line* line) {
                                        // With blockedNodes {12, 13} a request for 12 becomes the
                                        // walk to the ghost and goes no further, while 20 reaches
                                        // the previous function.
                                        if (link->ghost && link->ghost->redirects(node)) {
                                            link->starter->moveHereAndTalk(line);
                                            return;
                                        }
                                        if (*previous) (*previous)(node, line);
                                    }));
    }
    // The redirect goes off and the story hook comes out before the starter is stopped, so nothing
    // the starter raises while stopping reaches onStoryDone through this state.
    void stop(const zorv::ScriptArgs&) override {
        link_->ghost = nullptr;
        unhookFunction(starter_.get(), &DialogStarter::onStoryDone, done_);
        starter_->stop();
    }

private:
    ArchetypeGhost& ghost_;
    std::shared_ptr<DialogStarter> starter_;
    std::shared_ptr<Link> link_ = std::make_shared<Link>();
    zorv::Fn<void()> done_;
    bool installed_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

ArchetypeGhost::ArchetypeGhost(Runtime& runtime, const std::string& entity, TravellerRezuze& hero, TravelCamera* camera)
    : runtime_(runtime),
      entity_(entity),
      hero_(hero),
      camera_(camera),
      thread_(runtime.scene().cutscenes().createThread("ArchetypeGhost_" + entity, entity)),
      machine_("ArchetypeGhost '" + entity + "'", entityEvents(runtime.scene(), entity)) {
    runtime.loadPackage(kPackage);
    zorv::Entity& e = runtime.scene().get(entity);
    e.setAnimation(kSheet, kWaiting);
    e.setAnimationLoop(true);
    machine_.exposeSlot("onClick", onClick);
    machine_.exposeSlot("onClickUp", onClickUp);
    machine_.addState("TalkableState",
                      [this](const zorv::ScriptArgs& args) -> StatePtr { return std::make_shared<TalkableState>(*this, args); });
    machine_.addState("FadeOutState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto state = std::make_shared<State>();
        state->whenStarted = lifeline_.bind([this] {
            // Uses find() and tests the result, so a ghost whose entity has left the scene does
            // not fail here.
            if (zorv::Entity* e = runtime_.scene().find(entity_)) e->disableFadeNear();
            zorv::Value subject = zorv::Value::table();
            subject.set("subject", entity_);
            thread_.setCurrent(kFadeOutAction, subject);
        });
        return state;
    });
}

// Leaves the current state while the ghost's members still exist, because a TalkableState holds a
// reference to this object.
ArchetypeGhost::~ArchetypeGhost() { machine_.setState(nullptr); }

void ArchetypeGhost::start() {
    machine_.start({"onClick", "onClickUp"});
    runtime_.scene().get(entity_).enableFadeNear();
}

// The node is opened even when the entity is no longer in the scene, so the path does not stay
// closed behind a missing ghost.
void ArchetypeGhost::stop() {
    machine_.stop();
    if (zorv::Entity* e = runtime_.scene().find(entity_)) {
        e->disableFadeNear();
        e->setAlpha(0);
    }
    unblockNode();
}

// After blockNode(4, {7}), a call with (4, {9}) changes nothing and the list stays {7}. To replace
// the list for the same node, call unblockNode() first. The new values are stored after
// unblockNode(), which empties both fields.
void ArchetypeGhost::blockNode(int node, std::optional<std::vector<int>> blocked) {
    if (blockingNode == node) return;
    unblockNode();
    runtime_.scene().splineMap().setLockGroup(node, kBlockGroup);
    blockingNode = node;
    blockedNodes = std::move(blocked);
}

// May be called with no node closed: the map is then left alone and the fields are just emptied.
void ArchetypeGhost::unblockNode() {
    if (blockingNode) runtime_.scene().splineMap().setLockGroup(*blockingNode, 0);
    blockingNode.reset();
    blockedNodes.reset();
}

void ArchetypeGhost::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    machine_.setStateWithName(key, args);
}

// The returned starter is shared with the state, so callers should not keep the pointer past a
// state change. With no current state the cast gives nullptr.
DialogStarter* ArchetypeGhost::talkStarter() const {
    const auto* talkable = dynamic_cast<const TalkableState*>(machine_.currentState().get());
    return talkable ? talkable->starter() : nullptr;
}

// A node closed without a list redirects nothing. The closed node itself counts only if it is in
// the list.
bool ArchetypeGhost::redirects(int node) const {
    return blockedNodes && std::find(blockedNodes->begin(), blockedNodes->end(), node) != blockedNodes->end();
}

void registerArchetypeGhost(GameRegistry& registry) {
    // The hero arrives as a pointer and is checked before it becomes a reference. The camera is
    // passed on unchecked.
    registry.addPackage<ArchetypeGhost, std::string, TravellerRezuze*, TravelCamera*>(
        ArchetypeGhost::kPackage, [](Runtime& rt, std::string entity, TravellerRezuze* hero, TravelCamera* camera) {
            zorv::check(hero != nullptr, "ArchetypeGhost needs the hero");
            return std::make_shared<ArchetypeGhost>(rt, entity, *hero, camera);
        });
}

}  // namespace lyrecast
