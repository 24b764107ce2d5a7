#include "scenes/fixturebear/FixtureBear.h"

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

void startBattle(Runtime& rt, QuestManager& manager) { hookFixtureBattle(rt, manager, "bearbattle"); }

}  // namespace

void registerFixtureBear(GameRegistry& registry) {
    registry.addScene("fixturebear", start);
    registry.addStarter<void>("fixturebear", "startBattle", startBattle);
}

}  // namespace lyrecast
