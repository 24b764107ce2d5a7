#include "scenes/forestpath/ForestPath.h"

#include <memory>

#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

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
        auto gone = std::make_shared<bool>(false);  // one fade, however often she comes back to the node
        hookFunction(s.hero.get(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([&rt, gone](int node, int) {
                         if (node != kDepthNode || *gone) return;
                         *gone = true;
                         fadeToScene(rt, kDepth, "Black");
                     }));
    };
    startWithExits(rt, forestPathExits(), o);
}

}  // namespace

void registerForestPath(GameRegistry& registry) { registry.addScene(kForestPathScene, start); }

}  // namespace lyrecast
