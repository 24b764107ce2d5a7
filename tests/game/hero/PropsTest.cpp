// Locked doors, pick-ups, mushrooms, plants and effect nodes on the props
// fixture, driven by the player's double taps and by scripted walks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PropRig.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/hero/EffectNode.h"
#include "game/particles/ParticleEmitters.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/SimpleTouchable.h"
#include "game/hero/UnlockableDoor.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Statistics.h"

using namespace lyrecast;
using proptest::FakeBag;
using proptest::FakeLogbook;
using proptest::PropScene;

namespace {

// The door on node 5 guards lock group 6. The bag refers to the base class's journal, which is
// built before it, and the door is declared after the bag, so it is destroyed first and its bag
// pointer stays valid.
struct DoorFixture : PropScene {
    FakeBag bag{journal};
    std::shared_ptr<UnlockableDoor> door;
    int tries = 0, opens = 0;

    void make(bool hasKey) {
        // The old door goes before its scene is replaced, since it holds pointers to that scene's
        // entity and hero.
        door.reset();
        load();
        // The key is put straight into the map, past addItem, so the journal shows just what the
        // door does.
        if (hasKey) bag.items["keyItem"] = 1;
        door = rt->setupObject<UnlockableDoor>(UnlockableDoor::kPackage, &scene().get("Door"), hero, 5, 6, hasKey,
                                               static_cast<ItemInventory*>(&bag));
        // Loading makes a new hero, so the counters are hooked up again after each load.
        hero->onTryDoor = zorv::Fn<void()>([this] { ++tries; });
        hero->onOpenDoor = zorv::Fn<void()>([this] { ++opens; });
    }
    bool doorPlays(const std::string& action) {
        for (const auto& a : door->thread().playing())
            if (a == action) return true;
        return false;
    }
};

}  // namespace

TEST_F(DoorFixture, WithoutTheKeySheRattlesTheDoorEveryTime) {
    make(false);
    // The double tap on the door's node is a walk request; the attempt begins when she arrives
    // there, which may take up to 5 s.
    doubleTap(screenOf(5));
    ASSERT_TRUE(runUntil([&] { return door->beingTried(); }, 5));
    EXPECT_EQ(hero->currentNode, 5);
    EXPECT_EQ(hero->currentDirection, "SE");
    // Control is taken from the player while the door is being tried and given back at its end.
    EXPECT_FALSE(hero->userControl);
    EXPECT_TRUE(doorPlays("UnlockableDoor_tryDoor"));
    ASSERT_TRUE(runUntil([&] { return !door->beingTried(); }, 2));
    EXPECT_TRUE(hero->userControl);
    EXPECT_EQ(tries, 1);
    // A double tap on her own node tries it again.
    doubleTap(screenOf(5));
    // She already stands on node 5, so the attempt starts at once, without a walk to wait for.
    EXPECT_TRUE(door->beingTried());
    run(1.5);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(door->opened);
    // Two failed attempts leave the group at 2, its locked state; opening the door would set it to
    // 0.
    EXPECT_EQ(scene().splineMap().lockGroup(6), 2);
}

TEST_F(DoorFixture, TheKeyOpensTheDoorOnceAndForAll) {
    make(true);
    doubleTap(screenOf(5));
    ASSERT_TRUE(runUntil([&] { return door->beingTried(); }, 5));
    EXPECT_TRUE(doorPlays("UnlockableDoor_unlockDoor1"));
    // The bag is opened by force with item use switched off, so the player cannot spend something
    // while the key is shown at work.
    EXPECT_TRUE(journal.has("canUseItems off"));
    EXPECT_TRUE(journal.has("open forced"));
    EXPECT_EQ(scene().splineMap().lockGroup(6), 2) << "the way opens only at the end of the first animation";
    // The end of the first animation does several things together: the key is removed, the group
    // unlocked, item use restored and control returned.
    ASSERT_TRUE(runUntil([&] { return door->opened; }, 2));
    EXPECT_EQ(bag.hasItem("keyItem"), 0);
    EXPECT_EQ(journal.count("remove keyItem"), 1);
    EXPECT_EQ(scene().splineMap().lockGroup(6), 0);
    EXPECT_TRUE(bag.canUseItems());
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(hero->userControl);
    EXPECT_TRUE(doorPlays("UnlockableDoor_unlockDoor2"));
    bool tried = false;
    // The progress id ends in the scene's name, and the log is searched for it because asking for
    // it leaves a line there.
    for (const auto& t : engine->log().texts("log")) tried |= t.find("USED_KEY_fixtureprops") != std::string::npos;
    EXPECT_TRUE(tried) << "the progress id of the scene is asked for";
    // The opening goes on after control is back: the second unlocking action is followed by the
    // door's opening and the third action.
    ASSERT_TRUE(runUntil([&] { return doorPlays("UnlockableDoor_openDoor"); }, 2));
    EXPECT_TRUE(doorPlays("UnlockableDoor_unlockDoor3"));
    // An open door is not tried again: she walks on through.
    run(2);
    doubleTap(screenOf(6));
    EXPECT_FALSE(door->beingTried());
    ASSERT_TRUE(runUntil([&] { return hero->currentNode == 6; }, 3));
    // Walking through must neither report another opening nor take a second key.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(journal.count("remove keyItem"), 1);
}

TEST_F(DoorFixture, OnlyWalkRequestsAndTapsOnHerNodeTryTheDoor) {
    make(false);
    hero->moveToNode(5);  // a scripted walk, as a hold walk: not a walk request
    // The speed is checked as well, because the node alone could match before the walk has ended.
    ASSERT_TRUE(runUntil([&] { return hero->currentNode == 5 && hero->currentSpeed == 0; }, 6));
    EXPECT_FALSE(door->beingTried());
    EXPECT_EQ(tries, 0);
    doubleTap(screenOf(5));
    EXPECT_TRUE(door->beingTried());
}

TEST_F(DoorFixture, ARequestWithNoNodeNearTheTouchStopsAtTheDoor) {
    door.reset();
    load();
    int earlier = 0;
    // The stub goes in before the door is made, so the door wraps it and the counter sees just the
    // requests the door passes on. Installed afterwards, it would displace the door's own handler
    // instead.
    auto kept = replaceFunction(hero->doAutowalkToCursor, zorv::Fn<void(TravellerRezuze_Line*)>([&](TravellerRezuze_Line*) { ++earlier; }));
    door = rt->setupObject<UnlockableDoor>(UnlockableDoor::kPackage, &scene().get("Door"), hero, 5, 6, false,
                                           static_cast<ItemInventory*>(&bag));
    // A spot with no node near it: the door keeps this request to itself, so the counter stays at
    // 0.
    doubleTap(input().worldToScreen({-75, 75, 0}));
    EXPECT_EQ(earlier, 0);
    // The pause keeps the next pair of taps from being joined with the last one.
    run(0.5);
    doubleTap(screenOf(2));
    EXPECT_EQ(earlier, 1) << "a node that is not the door's is passed on";
    door->stop();
    run(0.5);
    doubleTap(input().worldToScreen({-75, 75, 0}));
    EXPECT_EQ(earlier, 2) << "once stopped the door is out of the way";
    // The stub refers to a local counter, while the hero lives until the fixture is torn down, so
    // the kept function is put back before the counter goes away.
    hero->doAutowalkToCursor.replace(kept);
}

TEST_F(DoorFixture, ADoorOnANodeTheSceneLacksIsAnError) {
    load();
    // The node is checked while the object is being made; loadObject is enough to raise the error,
    // with no start.
    EXPECT_THROW(rt->loadObject<UnlockableDoor>(UnlockableDoor::kPackage, &scene().get("Door"), hero, 5, 99, false,
                                                static_cast<ItemInventory*>(&bag)),
                 zorv::GameError);
}

// ------------------------------------------------------------ pick-ups

namespace {

// The bag and the logbook belong to the fixture, not to the scene, so their contents survive the
// reloads that makeKey and makeMushroom perform. The picked counter adds up over those reloads
// too.
struct PickupFixture : PropScene {
    FakeBag bag{journal};
    FakeLogbook logbook;
    std::shared_ptr<PickupableItem> item;
    std::shared_ptr<PickupableMushroom> mushroom;
    int picked = 0;

    void makeKey() {
        item.reset();
        load();
        // The item lies on node 3 and is taken facing NE; node 7 is listed as a near node, from
        // which a request is redirected to the item.
        item = rt->setupObject<PickupableItem>(PickupableItem::kPackage, &scene().get("Key"), hero,
                                               std::string("NE"), 3, static_cast<ItemInventory*>(&bag),
                                               std::vector<int>{7});
        item->onPickedUp = zorv::Fn<void()>([this] { ++picked; });
    }
    void makeMushroom() {
        mushroom.reset();
        load();
        // The list of near nodes is empty here, so these tests tap the mushroom's own node 3.
        mushroom = rt->setupObject<PickupableMushroom>(PickupableMushroom::kPackage, &scene().get("Mushroom"), hero,
                                                       std::string("NE"), 3, static_cast<ItemInventory*>(&bag),
                                                       static_cast<LogbookWriter*>(&logbook), std::vector<int>{});
        mushroom->onPickedUp = zorv::Fn<void()>([this] { ++picked; });
    }
    bool heroPlays(const std::string& action) {
        for (const auto& a : hero->getThread().playing())
            if (a == action) return true;
        return false;
    }
};

}  // namespace

TEST_F(PickupFixture, ADoubleTapOnANearNodeSendsHerToTheItemAndSheTakesIt) {
    makeKey();
    EXPECT_EQ(item->item(), "keyItem");
    // The item is moved onto its node when it is set up, whatever position the scene data gave it.
    EXPECT_EQ(scene().get("Key").getPosition(), scene().splineMap().getPosition(3));
    doubleTap(screenOf(7));
    EXPECT_EQ(hero->getEntity().destination(), 3) << "to the item's node, not the tapped one";
    ASSERT_TRUE(runUntil([&] { return heroPlays("TU_pickMushroomNE"); }, 4));
    EXPECT_FALSE(hero->userControl);
    EXPECT_EQ(hero->currentNode, 3);
    // The item reaches the bag during the picking action, before she gets control back.
    ASSERT_TRUE(runUntil([&] { return picked > 0; }, 1));
    EXPECT_EQ(bag.hasItem("keyItem"), 1);
    EXPECT_EQ(scene().get("Key").getAnimation(), "keyNEpickup");
    EXPECT_FALSE(item->active());
    ASSERT_TRUE(runUntil([&] { return hero->userControl; }, 1.5));
    // Taken: a later request passes by.
    doubleTap(screenOf(7));
    // With the item taken, node 7 is an ordinary destination again and is no longer turned into
    // node 3.
    EXPECT_EQ(hero->getEntity().destination(), 7);
    EXPECT_EQ(picked, 1);
}

TEST_F(PickupFixture, ASceneCanHaveTheHeroTakeItWhereSheStands) {
    makeKey();
    item->emphasise();
    EXPECT_TRUE(item->emphasised());
    // No walk comes first: the hero is still on node 1, yet the picking action plays at once and
    // the key ends up in the bag.
    item->doPickup();
    EXPECT_TRUE(heroPlays("TU_pickMushroomNE"));
    run(1.5);
    EXPECT_EQ(bag.hasItem("keyItem"), 1);
    // Taking the item also ends its emphasis, so the scene need not switch it off.
    EXPECT_FALSE(item->emphasised());
    EXPECT_TRUE(hero->userControl);
}

TEST_F(PickupFixture, AnEntityThatNamesNoItemIsAnError) {
    load();
    // The stone is an existing entity, so the error comes from its lack of an item and is raised
    // while the object is being made.
    EXPECT_THROW(rt->loadObject<PickupableItem>(PickupableItem::kPackage, &scene().get("Stone"), hero,
                                                std::string("NE"), 3, static_cast<ItemInventory*>(&bag),
                                                std::vector<int>{}),
                 zorv::GameError);
}

TEST_F(PickupFixture, WithThreeMushroomsSheRefusesAndTheMushroomStays) {
    // Set before the scene loads; the bag is not emptied by a load, so she arrives with three.
    bag.items["mushroomItem1"] = 3;
    makeMushroom();
    doubleTap(screenOf(3));
    ASSERT_TRUE(runUntil([&] { return heroPlays("TU_dontPickupNE"); }, 4));
    ASSERT_TRUE(runUntil([&] { return hero->userControl; }, 2));
    // The bag is still called, with a count of 0, so 3 + 0 stays 3 while the journal shows that
    // the call was made.
    EXPECT_TRUE(journal.has("add mushroomItem1 0"));
    EXPECT_EQ(bag.hasItem("mushroomItem1"), 3);
    EXPECT_TRUE(mushroom->item().active());
    EXPECT_EQ(picked, 0);
    // A refused mushroom is not remembered as picked, so it would be there again on the next
    // visit.
    EXPECT_TRUE(mushroomsPicked(*engine).empty());
}

TEST_F(PickupFixture, APickedMushroomIsGoneForTheLaunchAndTheFirstIsLogged) {
    makeMushroom();
    EXPECT_FALSE(scene().get("Mushroom").isMuted());
    doubleTap(screenOf(3));
    ASSERT_TRUE(runUntil([&] { return picked > 0; }, 5));
    EXPECT_EQ(bag.hasItem("mushroomItem1"), 1);
    // Picks are remembered by scene name, which is what the next visit looks up.
    EXPECT_EQ(mushroomsPicked(*engine), std::vector<std::string>{"fixtureprops"});
    EXPECT_EQ(logbook.entries, std::vector<std::string>{"ARCHETYPE/ARCHETYPE_MUSHROOMINTRO"});
    EXPECT_EQ(getStats(*rt)->getMushroomsPicked(), 1);

    // The next visit of the launch: silent and invisible.
    makeMushroom();
    EXPECT_TRUE(scene().get("Mushroom").isMuted());
    EXPECT_DOUBLE_EQ(scene().get("Mushroom").getAlpha(), 0);
    EXPECT_FALSE(mushroom->item().active());

    // After the reset it is back; a second pick counts but is not logged again.
    PickupableMushroom_resetSpawns(*engine);
    makeMushroom();
    EXPECT_TRUE(mushroom->item().active());
    doubleTap(screenOf(3));
    // The fixture's counter was not cleared by the reload, so the second pick shows as more than
    // 1.
    ASSERT_TRUE(runUntil([&] { return picked > 1; }, 5));
    EXPECT_EQ(logbook.entries.size(), 1u);
    EXPECT_EQ(getStats(*rt)->getMushroomsPicked(), 2);

    // A new launch forgets the picks of the last one.
    engine->persistence().relaunch();
    makeMushroom();
    EXPECT_TRUE(mushroom->item().active());
    EXPECT_FALSE(scene().get("Mushroom").isMuted());
}

TEST_F(PickupFixture, TheMushroomShowsItselfEveryFifteenSeconds) {
    makeMushroom();
    // Any other animation serves as a marker: once it is replaced, the timer has fired.
    scene().get("Mushroom").setAnimation("other");
    run(14.8);
    EXPECT_EQ(scene().get("Mushroom").getAnimation(), "other");
    // 14.8 + 0.4 = 15.2 s, so the fifteen-second mark falls between the two checks.
    run(0.4);
    EXPECT_EQ(scene().get("Mushroom").getAnimation(), "mushroom1NE");
}

// ------------------------------------------------------------ plants, effect nodes

TEST_F(PropScene, APlantShakesOnTouchAndSettlesBack) {
    load();
    // The plant finds its record from the entity it is given; sheet, looping animation and touch
    // handlers are in place once it is set up.
    auto plant = rt->setupObject<SimpleTouchable>(SimpleTouchable::kPackage, &scene().get("Shrub"));
    ASSERT_NE(plant->record(), nullptr);
    EXPECT_EQ(plant->record()->name, "SimpleTouchable_shrubSmallA");
    zorv::Entity& shrub = scene().get("Shrub");
    EXPECT_EQ(shrub.getAnimationSheet(), "MountainLakeDynamic");
    EXPECT_TRUE(shrub.getAnimationLoop());
    // The handlers are called directly, so the test does not depend on where the shrub is on
    // screen.
    safeCall(shrub.onClick);
    EXPECT_EQ(shrub.getAnimation(), "shrubSmallAPoke");
    EXPECT_FALSE(shrub.getAnimationLoop());
    safeCall(shrub.onClickUp);
    // The poke plays once and is followed by the settling animation; 0.9 s after the touch the
    // looping idle is back.
    run(0.3);
    EXPECT_EQ(shrub.getAnimation(), "shrubSmallAPoked");
    run(0.6);
    EXPECT_EQ(shrub.getAnimation(), "shrubSmallA");
    EXPECT_TRUE(shrub.getAnimationLoop());
    // Stopping hides the plant and clears its click handler, so a later touch cannot reach it.
    plant->stop();
    EXPECT_DOUBLE_EQ(shrub.getAlpha(), 0);
    EXPECT_TRUE(shrub.onClick.empty());

    // Loading an entity without a usable record is accepted; the error comes at start, so the two
    // steps are kept apart here.
    auto rock = rt->loadObject<SimpleTouchable>(SimpleTouchable::kPackage, &scene().get("Rock"));
    EXPECT_THROW(rock->start(), zorv::GameError);
}

TEST_F(PropScene, AnEffectNodeRunsWhileSheIsOnItsNode) {
    load();
    auto effect = rt->setupObject<EffectNode>(EffectNode::kPackage, hero, 2, std::string("RockLedge"),
                                              zorv::Vector3{12, 0, 0});
    const zorv::Vector3 expected = scene().splineMap().getPosition(2) + zorv::Vector3{12, 0, 0};
    EXPECT_EQ(effect->position(), expected);
    // The walk from node 1 to node 3 leads over node 2, so one move covers both entering and
    // leaving the effect's node.
    hero->moveToNode(3);
    ASSERT_TRUE(runUntil([&] { return hero->currentNode == 2; }, 2));
    ASSERT_NE(effect->emitter(), nullptr);
    EXPECT_TRUE(effect->emitter()->armed());
    // Kept so that the emitter can still be asked after the effect has let go of it: leaving the
    // node must disarm it, not just drop it.
    auto started = effect->emitter();
    ASSERT_TRUE(runUntil([&] { return hero->currentNode == 3; }, 2));
    EXPECT_EQ(effect->emitter(), nullptr);
    EXPECT_FALSE(started->armed());
}
