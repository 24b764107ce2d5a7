#include "scenes/fixturetrigon/FixtureTrigon.h"

#include "game/hero/BattleNode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

namespace {

constexpr int kBattleNode = 4;

void start(Runtime& rt) {
    FixtureAdventure b = buildFixtureAdventure(rt);
    auto battle = setupBattleNode(rt, *b.hero, kBattleNode, b.camera.get(), nullptr, true);
    b.manager->set("Battle", battle);
    rt.callStarter("startBattle", *b.manager);
    finishFixtureAdventure(rt, b);
}

void startBattle(Runtime& rt, QuestManager& manager) { hookFixtureBattle(rt, manager, "combatyellowgoldmaster"); }

}  // namespace

void registerFixtureTrigon(GameRegistry& registry) {
    registry.addScene("fixturetrigon", start);
    registry.addStarter<void>("fixturetrigon", "startBattle", startBattle);
}

}  // namespace lyrecast
