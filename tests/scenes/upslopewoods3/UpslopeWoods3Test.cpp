// The third wood as the game plays it, its starters called by a quest of the
// test's own: the start (sign, nest box, animals, shrubs, exits), the locked
// grotto door with and without the key, the open door and its doorway, the
// door as one type for the haunting, and the grotto exit's chase.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/SceneRig.h"
#include "game/story/StoryRig.h"
#include "engine/Audio.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnlockableDoor.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/songmagic/RabbitAI.h"
#include "game/songmagic/DeerAI.h"
#include "game/story/DialogStarter.h"
#include "game/story/Inventory.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/upslopewoods3/UpslopeWoods3.h"

namespace {

using lyrecast::GhoulHaunter;
using lyrecast::GrottoDoor;
using lyrecast::QuestManager;
using lyrecast::SetupSlots;

// Plays the wood through a quest of its own, WoodsVisit, which calls whatever the test has put
// into starters. A test fills starters and hasKey, then calls load(), and only then uses hero() or
// manager, which is null until the quest has been set up for this scene.
struct Woods3 : scenerig::SceneRig {
    std::vector<std::string> starters;  // called in this order in one slot
    bool hasKey = false;
    QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        // The quest is registered once, but its slot reads hasKey and starters through this when
        // it is called, so a test can change them between loads.
        registry.addQuest("WoodsVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                               QuestManager& m) {
                              // The quest also gets asked about other scenes, such as the one
                              // behind the door; there it adds no slot and leaves manager as it
                              // was.
                              if (scene != lyrecast::kUpslopeWoods3) return;
                              manager = &m;
                              s["woods"] = zorv::Fn<void()>([this, &m] {
                                  // The key goes into the bag before the starters run, so a door
                                  // built by them finds it there.
                                  if (hasKey) m.get<lyrecast::Inventory>(lyrecast::kInventoryEntity)->addItem("keyItem");
                                  for (const std::string& st : starters) m.runtime().callStarter<void>(st, m);
                              });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "WoodsVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    // The enter node has to be stored before loadScene, which places the hero by it: 0 brings her
    // to node 2, and 62, the doorway, to node 60.
    void load(int enterNode = 0) {
        engine->persistence().common().set("enterNode", enterNode);
        engine->loadScene(lyrecast::kUpslopeWoods3);
        run(3);  // in from the edge
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    // Walks by a double tap, as a player would, and returns as soon as she is at the node. After
    // 600 frames it gives up without failing, so a test has to check what the arrival should have
    // caused.
    void walkTo(int id) {
        doubleTap(node(id));
        for (int i = 0; i < 600 && hero().currentNode != id; ++i) frames(1);
    }
    int lockOf(int id) { return scene().splineMap().lockGroup(id); }
    // The bag counts its entries from 1. A bag that was never stored is no table, so the loop does
    // not run and the answer is no.
    bool keyInBag() {
        const zorv::Value bag = engine->persistence().common().get("myInventoryBag");
        for (std::size_t i = 1; bag.isTable() && i <= bag.asTable().size(); ++i)
            if (bag.get(i).get("name") == zorv::Value("keyItem")) return true;
        return false;
    }
    // Closes the story on screen with its more button.
    void closeStory() {
        // The wait lets the button come in before its place on the screen is worked out. Press and
        // release fall on the same point, one frame apart, to make a tap.
        run(3);
        const zorv::Vector3 at = lyrecast::storytest::screenPointOf(*engine, scene().get("ST_more"));
        engine->input().press(0, at);
        frames(1);
        engine->input().release(0, at);
        run(3);
    }
    // Reads the change of scene from the log, so it still answers after the wood has been left.
    // Entries from an earlier load count too unless the log is cleared.
    bool switchedTo(const std::string& to) {
        return !logTexts("scene", "switch " + std::string(lyrecast::kUpslopeWoods3) + " -> " + to).empty();
    }
};

TEST_F(Woods3, TheStartBuildsTheSignTheAnimalsTheShrubsAndBothExits) {
    load();
    auto* sign = manager->get<lyrecast::DialogStarter>("TreeHouse");
    EXPECT_EQ(sign->setup().dialogId, std::optional<std::string>("SIGN_BIRDTREE"));
    EXPECT_EQ(sign->setup().talkNodes, (std::vector<int>{52, 53}));
    const auto& creatures = lyrecast::SceneCreatures::of(rt());
    EXPECT_EQ(creatures.rabbits.size(), 4u);
    EXPECT_EQ(creatures.bucks.size(), 2u);
    EXPECT_EQ(creatures.plants.size(), 165u);
    EXPECT_EQ(lockOf(62), 2);  // the doorway is closed until a door starter opens it
    // Enter node 0 has brought her in from the edge to node 2.
    EXPECT_EQ(hero().currentNode, 2);
    walkTo(33);
    run(3);
    EXPECT_TRUE(switchedTo("upslopewoods4"));
}

// Each animal in turn comes within the startle range of the hero, then
// within its escape range.
TEST_F(Woods3, EveryRabbitAndBuckTakesFrightAsTheHeroComesNear) {
    load();
    const auto& creatures = lyrecast::SceneCreatures::of(rt());
    const zorv::Vector3 her = hero().getEntity().worldPosition();
    // Moves the animal to the hero and not the other way round, so one reading of her position
    // serves for all of them. Two frames pass for the animal to notice.
    auto near = [&](zorv::Entity* animal, double distance) {
        animal->setPosition(her + zorv::Vector3{distance, 0, 0});
        frames(2);
    };
    for (const auto& [name, rabbit] : creatures.rabbits) {
        SCOPED_TRACE(name);
        // 110 must lead to alert and not yet to escape, and 40 to escape. The far distance comes
        // first so that both states are seen in turn.
        near(rabbit->entity(), 110);
        EXPECT_EQ(rabbit->getStateName(), std::optional<std::string>("alert"));
        near(rabbit->entity(), 40);
        EXPECT_EQ(rabbit->getStateName(), std::optional<std::string>("escape"));
    }
    for (const auto& [name, buck] : creatures.bucks) {
        SCOPED_TRACE(name);
        near(buck->entity(), 110);
        EXPECT_EQ(buck->stateKind(), "alert");
        near(buck->entity(), 40);
        EXPECT_EQ(buck->stateKind(), "escape");
    }
}

TEST_F(Woods3, TheSignIsReadDecipheredOnceTheGoldQuestAsks) {
    starters = {"startDecodedTreeHouse"};
    load();
    manager->get<lyrecast::DialogStarter>("TreeHouse")->startStory();
    // The search text is also the beginning of the deciphered story's name, so it finds both
    // versions. The list of exactly one entry shows that the plain sign was not started as well.
    EXPECT_EQ(logTexts("log", "Starting story: SIGN_BIRDTREE"),
              std::vector<std::string>{"Starting story: SIGN_BIRDTREEDECIPHERED"});
}

TEST_F(Woods3, TheLockedDoorWithAndWithoutTheKey) {
    struct Case {
        bool key;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.key ? "with the key" : "without");
        hasKey = c.key;
        starters = {"startDoor"};
        // Both cases share one log. Without clearing it, the story started by the keyless case
        // would be found again in the case with the key.
        engine->log().clear();
        load();
        auto* door = manager->get<GrottoDoor>("Door");
        ASSERT_NE(door->lock, nullptr);
        EXPECT_EQ(door->entity, &scene().get("door"));
        walkTo(61);
        // Long enough for either ending: the story about the locked door, or the unlocking with
        // its achievement and the change of scene.
        run(8);
        EXPECT_FALSE(keyInBag());  // used up with the key, never held without
        EXPECT_EQ(!logTexts("log", "Starting story: DOOR_UPSLOPEWOODS3").empty(), !c.key);
        EXPECT_EQ(!logTexts("achievement", "unlocked ACHIEVEMENT_MOON_GROTTO").empty(), c.key);
        EXPECT_EQ(switchedTo("mountainmeadowback"), c.key);
        if (c.key) {
            // The enter node for the grotto is already stored when the wood is left.
            EXPECT_EQ(engine->persistence().common().get("enterNode").asNumber(), 0);
            EXPECT_FALSE(logTexts("log", "Achievement Unlocked:\tUSED_KEY_upslopewoods3").empty());
        } else {
            EXPECT_EQ(lockOf(62), 2);  // still locked, and it can be tried again
            EXPECT_FALSE(door->lock->opened);
            // The story has to be closed before she can be sent off. Going to 60 and back makes a
            // second arrival at 61, which tries the lock again, so the story's line is then in the
            // log twice.
            closeStory();
            walkTo(60);
            walkTo(61);
            run(3);
            EXPECT_EQ(logTexts("log", "Starting story: DOOR_UPSLOPEWOODS3").size(), 2u);
        }
    }
}

TEST_F(Woods3, TheOpenDoorOpensTheDoorwayAndItsExitLeadsIntoTheGrotto) {
    starters = {"startOpenDoor"};
    load(62);  // back from the grotto
    EXPECT_EQ(lockOf(62), 0);
    EXPECT_EQ(hero().currentNode, 60);
    auto* door = manager->get<GrottoDoor>("Door");
    // An open door is the same type without a lock object, so code that takes a GrottoDoor must
    // allow for a null lock.
    EXPECT_EQ(door->lock, nullptr);
    EXPECT_TRUE(scene().get("door").isMuted());
    // She first goes well away from the door, so the tap on its helper has to bring her all the
    // way back and through the doorway.
    walkTo(2);
    doubleTap(at("doorEntranceHelper"));
    run(8);
    EXPECT_TRUE(switchedTo("mountainmeadowback"));
    // The 62 stored by load() has been replaced by the grotto's own entry.
    EXPECT_EQ(engine->persistence().common().get("enterNode").asNumber(), 0);
}

TEST_F(Woods3, TheHauntedDoorHauntsAfterATryOfTheLockedDoor) {
    // The door's starter stands before the haunted door's, which builds on the same "Door", and
    // the haunting's stands before both.
    starters = {"startGhoulHaunting", "startDoor", "startHauntedDoor"};
    load();
    engine->audio().stopMusic();
    GhoulHaunter* haunter = manager->get<GhoulHaunter>(GhoulHaunter::kPackage);
    int appearances = 0;
    lyrecast::hookFunction(haunter, &GhoulHaunter::onAppear, zorv::Fn<void()>([&] { ++appearances; }));
    // The same node is visited before and after the try of the lock: the first visit must bring no
    // ghoul, the second exactly one.
    walkTo(59);
    EXPECT_EQ(appearances, 0);
    walkTo(61);
    run(3);
    closeStory();
    // Trying the lock does not itself set the haunting going; that waits for the next arrival at
    // 59.
    EXPECT_FALSE(haunter->shouldHaunt);
    walkTo(59);
    EXPECT_EQ(appearances, 1);
}

TEST_F(Woods3, BackFromTheGrottoTheGhoulComesAt59AndChasesToTheDoorway) {
    starters = {"startGhoulHaunting", "startOpenDoor", "startGrottoExitHaunting"};
    load(62);
    engine->audio().stopMusic();
    GhoulHaunter* haunter = manager->get<GhoulHaunter>(GhoulHaunter::kPackage);
    // The chase ends at the doorway, the node that startOpenDoor has taken out of its lock group.
    EXPECT_EQ(haunter->getGhoul().chaseToNode, 62);
    int appearances = 0;
    lyrecast::hookFunction(haunter, &GhoulHaunter::onAppear, zorv::Fn<void()>([&] { ++appearances; }));
    // She enters at 60 by the enter node 62. Unlike at the locked door, the first arrival at 59 is
    // enough here.
    walkTo(59);
    EXPECT_EQ(appearances, 1);
    EXPECT_TRUE(haunter->shouldHaunt);
}

TEST_F(Woods3, TheStarterTableHoldsTheScene) {
    std::vector<std::string> faults;
    // The check covers the whole registry, so faults of other scenes are left out. Comparing the
    // texts with an empty list prints the faults when the test fails.
    for (const auto& f : lyrecast::checkStarterTable(registry))
        if (f.scene == lyrecast::kUpslopeWoods3) faults.push_back(f.text());
    EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
