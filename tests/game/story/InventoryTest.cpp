// The hero's bag in fixturebag: contents, opening and closing, item use, the
// show button's reminders and the quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "game/runtime/Fades.h"
#include "game/story/LogbookDatabase.h"
#include "tests/game/story/BagRig.h"

namespace bagtest {
namespace {

using Bag = BagRig;
using lyrecast::getLogbook;

zorv::Value record(const std::string& name, int count) {
    zorv::Value r = zorv::Value::table();
    r.set("name", name);
    r.set("count", count);
    return r;
}

bool playing(zorv::Scene& scene, const std::string& thread, const std::string& action) {
    zorv::CutsceneThread* t = scene.cutscenes().thread(thread);
    if (!t) return false;
    for (const auto& a : t->playing())
        if (a == action) return true;
    return false;
}

TEST_F(Bag, AnEmptyBagShowsNoSlotsCentresTheStripAndPeeksTheQuitButtonFast) {
    common().set(lyrecast::kInventoryBagKey, zorv::Value::table());
    load();
    openBag();
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(part("_Inventory_Item" + std::to_string(i)).getAlpha(), 0) << i;
        EXPECT_EQ(part("_Inventory_ItemGlow" + std::to_string(i)).getAlpha(), 0) << i;
    }
    EXPECT_EQ(part("_Inventory_ItemGroup").getFollowOffset(), zorv::Vector3(40, 96, -10));
    EXPECT_TRUE(playing(scene(), "Inventory_Quit", "_Inventory_pokeOutQuitFast"));
}

TEST_F(Bag, TheSlotsShowTheSavedKindsWithTheirCountsAndTheStripTakesItsParity) {
    load();
    openBag();
    EXPECT_EQ(part("_Inventory_Item1").getAnimation(), "megatomeItem");
    EXPECT_EQ(part("_Inventory_Item2").getAnimation(), "mushroomItem1");
    EXPECT_EQ(part("_Inventory_ItemNotify1").getText(), " ");
    EXPECT_EQ(part("_Inventory_ItemNotify2").getText(), "2");
    EXPECT_EQ(part("_Inventory_Item3").getAlpha(), 0);
    EXPECT_EQ(part("_Inventory_ItemGroup").getFollowOffset(), zorv::Vector3(40, 96, -10));
    bag().close();
    run(1);
    bag().addItem("keyItem");
    run(1.2);
    ASSERT_TRUE(bag().inventoryActive());
    EXPECT_EQ(part("_Inventory_ItemGroup").getFollowOffset(), zorv::Vector3(40, 48, -10));
}

TEST_F(Bag, AddingAHeldKindWithNoneOpensTheBagASecondLaterWithoutASound) {
    load();
    const int added = count("sound", "play QOV/UI/itemAdded");
    bag().addItem("mushroomItem1", 0);
    run(0.9);
    EXPECT_FALSE(bag().inventoryActive());
    run(0.2);
    EXPECT_TRUE(bag().inventoryActive());
    EXPECT_EQ(count("sound", "play QOV/UI/itemAdded"), added);
    EXPECT_EQ(bag().hasItem("mushroomItem1"), 2);
    // The pulse of the count was shown, so the flag is cleared.
    EXPECT_FALSE(common().get(lyrecast::kInventoryBagKey).get(2).get("notify").truthy());
}

TEST_F(Bag, TheMegatomeNeverOpensTheBagAndANewKindKeepsItsCount) {
    load();
    ASSERT_TRUE(bag().removeItem("megatomeItem"));
    EXPECT_FALSE(bag().removeItem("megatomeItem"));
    bag().addItem("megatomeItem");
    run(1.5);
    EXPECT_FALSE(bag().inventoryActive());
    bag().addItem("flowerItem", 3);
    EXPECT_EQ(bag().hasItem("flowerItem"), 3);
    EXPECT_EQ(bagNames(), (std::vector<std::string>{"mushroomItem1", "megatomeItem", "flowerItem"}));
}

TEST_F(Bag, AForcedOpeningOfAnOpenBagHooksItsMoveHandlerOnce) {
    load();
    openBag();
    const int before = count("log", "activating inventory");
    bag().open(true);
    EXPECT_EQ(count("log", "activating inventory"), before);
    // One walk order closes it once: a second hook would log a second refusal or close.
    hero().onMoveToNode(4);
    EXPECT_FALSE(bag().inventoryActive());
    EXPECT_EQ(count("log", "deactivating inventory"), 1);
}

TEST_F(Bag, ARemovalWhileOpenFadesItsSlotClosesASecondLaterAndMovesTheRestUp) {
    load();
    openBag();
    ASSERT_TRUE(bag().removeItem("megatomeItem"));
    EXPECT_TRUE(playing(scene(), "_Inventory_Thread", "_Inventory_FadeOutItem"));
    EXPECT_EQ(bagNames(), std::vector<std::string>{"mushroomItem1"});
    run(0.5 + 0.9);
    EXPECT_TRUE(bag().inventoryActive());
    run(0.3);
    EXPECT_FALSE(bag().inventoryActive());
    EXPECT_EQ(part("_Inventory_Item1").getAnimation(), "mushroomItem1");
}

TEST_F(Bag, TheAutoCloseEndsThePageOneBagAfterSevenQuietSeconds) {
    load();
    openBag();
    run(6.8);
    EXPECT_TRUE(bag().inventoryActive());
    tap("_Inventory_Group");  // a press on the bag restarts the countdown
    run(6.8);
    EXPECT_TRUE(bag().inventoryActive());
    run(0.4);
    EXPECT_FALSE(bag().inventoryActive());
    EXPECT_TRUE(bag().showButtonActive());
    tap("_Inventory_ShowBnt");
    EXPECT_TRUE(bag().inventoryActive());
}

TEST_F(Bag, SlotTapsNeedAUsableBagAndAFilledSlot) {
    load();
    openBag();
    bag().setCanUseItems(false);
    tap("_Inventory_Item2");
    EXPECT_EQ(count("log", "using "), 0);
    bag().setCanUseItems(true);
    tap("_Inventory_Item3");
    EXPECT_EQ(count("log", "using "), 0);
    std::vector<std::string> used;
    bag().onUseItem = zorv::Fn<void(const std::string&)>([&](const std::string& n) { used.push_back(n); });
    tap("_Inventory_Item2");
    EXPECT_EQ(used, std::vector<std::string>{"mushroomItem1"});
    EXPECT_EQ(bag().itemSelectNum, 2);
}

TEST_F(Bag, AMushroomIsEatenFourSecondsAfterItsTapAndTheWhiteFlashClears) {
    load();
    openBag();
    tap("_Inventory_Item2");
    EXPECT_TRUE(bag().consuming);
    EXPECT_EQ(bag().hasItem("mushroomItem1"), 1);
    EXPECT_FALSE(bag().inventoryActive());  // she lost control, which closes the bag
    EXPECT_FALSE(hero().userControl);
    run(3.9);
    EXPECT_TRUE(bag().consuming);
    run(0.2);
    EXPECT_FALSE(bag().consuming);
    EXPECT_TRUE(hero().userControl);
    EXPECT_TRUE(hero().beingAffectedByMushroom);
    EXPECT_EQ(part("Fade_White").getAlpha(), 0);
}

TEST_F(Bag, TheLastMushroomLeavesTheSaveAtOnce) {
    zorv::Value bagRecords = zorv::Value::table();
    bagRecords.asTable().push(record("mushroomItem1", 1));
    common().set(lyrecast::kInventoryBagKey, bagRecords);
    load();
    openBag();
    tap("_Inventory_Item1");
    EXPECT_EQ(count("log", "out of item: mushroomItem1"), 1);
    EXPECT_TRUE(bag().items().empty());
    // A scene switch now leaves nothing to eat again.
    engine->switchScene(lyrecast::kFixtureBagScene);
    run(1);
    EXPECT_EQ(bag().hasItem("mushroomItem1"), 0);
}

TEST_F(Bag, AMushroomAwayFromTheBagPageEatsNothing) {
    load();
    openBag();
    run(2.5);  // the activation has been shown: the megatome opens
    tap("_Inventory_Item1");
    run(1);
    ASSERT_EQ(bag().currPage(), 2);
    bag().useItem(2);
    EXPECT_EQ(bag().hasItem("mushroomItem1"), 2);
    EXPECT_FALSE(bag().consuming);
}

TEST_F(Bag, TheCountdownNeverClosesTheMegatomePage) {
    load();
    openBag();
    run(2.5);
    tap("_Inventory_Item1");
    run(10);
    EXPECT_TRUE(bag().inventoryActive());
    EXPECT_EQ(bag().currPage(), 2);
    EXPECT_TRUE(bag().autoCloseRunning());
}

// Sends her on the long walk across the scene and waits for the 2.5 s check
// to bring the reminder's button out (stage 1).
void walkUntilReminder(BagRig& r) {
    r.hero().snapToNode(r.scene().namedNode("west"), false);
    r.frames(1);
    getLogbook(*r.engine).set("bloops", 3);
    r.hero().moveToNode(r.scene().namedNode("east"));
    for (int i = 0; i < 90 && r.bag().emergencyBloopStage == 0; ++i) r.frames(1);
}

TEST_F(Bag, AReminderStopsHerWalkAndOpensTheBagWhenSheStands) {
    load();
    walkUntilReminder(*this);
    EXPECT_EQ(bag().emergencyBloopStage, 1);
    ASSERT_GT(hero().currentSpeed, 0);
    run(0.5);
    EXPECT_EQ(getLogbook(*engine).get("bloops").asNumber(), 0);
    int stageAtRelease = -1;
    part("_Inventory_ShowBnt").onClickUp = zorv::Fn<void()>([this, &stageAtRelease, release = part("_Inventory_ShowBnt").onClickUp] {
        release();
        stageAtRelease = bag().emergencyBloopStage;
    });
    tap("_Inventory_ShowBnt");
    // The release cancels her walk (stage 3); her stop then opens the bag.
    EXPECT_TRUE(stageAtRelease == 3 || stageAtRelease == 0) << stageAtRelease;
    run(2);
    EXPECT_EQ(bag().emergencyBloopStage, 0);
    EXPECT_TRUE(hero().shouldMove);
    EXPECT_TRUE(bag().inventoryActive());
    EXPECT_NE(hero().currentNode, scene().namedNode("east"));
    EXPECT_EQ(hero().currentSpeed, 0);
}

TEST_F(Bag, AReminderWhileSheWalksEndsWhenSheStops) {
    load();
    walkUntilReminder(*this);
    ASSERT_EQ(bag().emergencyBloopStage, 1);
    run(1.5);
    EXPECT_EQ(bag().emergencyBloopStage, 2);
    run(6);
    EXPECT_EQ(hero().currentSpeed, 0);
    EXPECT_EQ(bag().emergencyBloopStage, 0);
    EXPECT_FALSE(bag().inventoryActive());
}

TEST_F(Bag, TheQuitPeeksSlidesInAndQuitsThroughWhiteToTheTitleScreen) {
    load();
    openBag();
    run(1);
    tap("_Inventory_quit");
    EXPECT_EQ(count("log", "quit"), 0);
    EXPECT_TRUE(playing(scene(), "Inventory_Quit", "_Inventory_slideInQuit"));
    run(0.5);
    tap("_Inventory_quit");
    EXPECT_EQ(count("log", "quit"), 1);
    EXPECT_FALSE(bag().inventoryActive());
    run(2.5);
    EXPECT_EQ(engine->sceneName(), "titlescreen");
    EXPECT_EQ(common().get(lyrecast::kTransitionColourKey).stringOr(""), "White");
}

}  // namespace
}  // namespace bagtest
