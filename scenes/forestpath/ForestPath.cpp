/*
 * Starts the path with no quest manager and an empty exit table, so this start supplies its own
 * way on: a fade hooked to the hero's first arrival at node 4. The hook is placed in the step
 * before the quests, which is handed the hero.
 */
#include "scenes/forestpath/ForestPath.h"

#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/FirstArrival.h"

namespace lyrecast {

const ExitTable& forestPathExits() {
    static const ExitTable table;
    return table;
}

namespace {

constexpr int kDepthNode = 4;
constexpr const char* kDepth = "pathdepth";

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.questManager = false;
    o.beforeQuests = [&rt](AdventureScene& s) {
        // One fade, however often she comes back to the node.
        onFirstArrival(*s.hero, kDepthNode, zorv::Fn<void()>([&rt] { fadeToScene(rt, kDepth, "Black"); }));
    };
    startWithExits(rt, forestPathExits(), o);
}

}  // namespace

void registerForestPath(GameRegistry& registry) { registry.addScene(kForestPathScene, start); }

}  // namespace lyrecast
