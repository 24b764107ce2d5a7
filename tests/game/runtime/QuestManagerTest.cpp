/*
 * Checks the quest manager from the saved quest list to the running scene. On start the manager
 * reads the list, asks the quests from the last to the first to claim named set-up slots, and then
 * runs the slots in passes, trying again those that lacked an object. A test registers its quests,
 * launches, saves a list and loads a scene, in that order, because the list goes into the save of
 * the launched engine and the manager starts with the scene. Results are read from the journal,
 * the log, the save and the manager itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/QuestFixture.h"
#include "game/runtime/Runtime.h"
#include "scenes/fixturequest/FixtureQuest.h"

using namespace lyrecast;
using questtest::QuestFixture;

namespace {

// The list a new game is expected to save. Its order matters twice: it is compared as it stands
// with the save, and in reverse with the order in which quests are collected.
const std::vector<std::string> kNewGame = {"Base",         "UnwellWell",    "ChaseTheBoor", "VisitHomecoming", "DefeatTheBoor",
                                           "MeetDedaruva", "ChaseOldBones", "ExtendTongue", "MoonEffects"};
// The list expected when the configuration turns "questTest" on.
const std::vector<std::string> kTestGame = {"Base",          "UnwellWell",    "GourdIntro",     "PostGoldGourds", "ChaseTheBoor",
                                            "DefeatTheBoor", "ChaseOldBones", "DefeatTheGhoul", "Concert"};

std::string missingMessage(const std::string& name) { return "Entity \"" + name + "\" does not exist"; }

}  // namespace

// ------------------------------------------------------------ the quest list

TEST_F(QuestFixture, NewGameSavesItsListAndAsksTheQuestsFromTheLastToTheFirst) {
    struct Case {
        std::string config;
        std::vector<std::string> list;
        bool testValues;
    };
    const std::vector<Case> cases = {
        {"", kNewGame, false},
        {R"({"questTest": false})", kNewGame, false},
        {R"({"questTest": true})", kTestGame, true},
    };
    std::map<std::string, zorv::Value> seen;
    // Base is left out because the expected journal has no entry for it, and ChaseOldBones because
    // it gets a quest of its own below. Names found in both lists are registered twice, yet the
    // journal must show them once.
    for (const auto* list : {&kNewGame, &kTestGame})
        for (const std::string& q : *list)
            if (q != "Base" && q != "ChaseOldBones") addRecordingQuest(q);
    // Reads the test values while the quests are collected.
    registry.addQuest("ChaseOldBones", Quest([&](const std::string&, SetupSlots&, QuestManager& m) {
                          journal.push_back("ChaseOldBones");
                          seen["ChaseOldBones"] = m.getTestValue("ChaseOldBones");
                          seen["UpslopeWoodsTour"] = m.getTestValue("UpslopeWoodsTour");
                      }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        journal.clear();
        seen.clear();
        launch(c.config);
        engine->loadScene(kFixtureQuestScene);
        EXPECT_EQ(savedQuestList(), c.list);
        EXPECT_EQ(manager->quests(), c.list);
        // Base is first in the list and so last in reverse, where rend() - 1 drops it. For a new
        // game this runs from MoonEffects to UnwellWell, 8 names out of 9.
        std::vector<std::string> expected(c.list.rbegin(), c.list.rend() - 1);  // Base writes nothing
        EXPECT_EQ(journal, expected);
        EXPECT_EQ(engine->scene()->find("GloomMist"), nullptr) << "the base quest's day theme ran";
        EXPECT_EQ(manager->theme(), std::optional<std::string>("day"));
        EXPECT_FALSE(logged("new mission: UnwellWell")) << "a new game's list has it already";
        if (c.testValues) {
            EXPECT_EQ(seen["ChaseOldBones"].get("boneScene").stringOr(""), "megatomb");
            EXPECT_EQ(seen["ChaseOldBones"].get("ghoulState").numberOr(0), 2);
            // A value of false and a missing value are both not truthy, so the type is checked as
            // well.
            EXPECT_TRUE(seen["UpslopeWoodsTour"].isBool());
            EXPECT_FALSE(seen["UpslopeWoodsTour"].truthy());
            EXPECT_EQ(manager->getTestValue("ReturnMegatome").get("dedaruvaScene").stringOr(""), "upslopewoods1");
        } else {
            EXPECT_TRUE(seen["ChaseOldBones"].isNil());
            EXPECT_TRUE(seen["UpslopeWoodsTour"].isNil());
        }
    }
}

TEST_F(QuestFixture, OlderSaveGetsUnwellWellRightAfterBase) {
    addRecordingQuest("UnwellWell");
    addRecordingQuest("ChaseTheBoor");
    launch();
    // A list without UnwellWell stands for an older save. The manager inserts the quest at the
    // second place, saves the list and then collects from the end, which puts ChaseTheBoor first
    // in the journal.
    saveQuestList({"Base", "ChaseTheBoor"});
    engine->loadScene(kFixtureQuestScene);
    EXPECT_EQ(savedQuestList(), (std::vector<std::string>{"Base", "UnwellWell", "ChaseTheBoor"}));
    EXPECT_TRUE(logged("new mission: UnwellWell"));
    EXPECT_EQ(journal, (std::vector<std::string>{"ChaseTheBoor", "UnwellWell"})) << "the upgraded list runs at once";
}

TEST_F(QuestFixture, UnknownSavedQuestIsLoggedAndSkippedAndKeptInTheSave) {
    addRecordingQuest("UnwellWell");
    addRecordingQuest("Mine");
    registry.addQuest("Claimer", Quest([this](const std::string&, SetupSlots& slots, QuestManager&) {
                          // Claiming just stores the function. Claimer is last in the list and so
                          // asked first, but its slot writes to the journal after "Mine" and
                          // "UnwellWell", because slots run when the quests have been collected.
                          slots["claimed"] = zorv::Fn<void()>([this] { journal.push_back("slot ran"); });
                      }));
    launch();
    saveQuestList({"Base", "UnwellWell", "Vanished", "Mine", "Claimer"});
    ASSERT_NO_THROW(engine->loadScene(kFixtureQuestScene));
    EXPECT_TRUE(logged("unknown mission: Vanished"));
    EXPECT_EQ(journal, (std::vector<std::string>{"Mine", "UnwellWell", "slot ran"}));
    // The unknown name keeps its place in the save even though nothing runs for it.
    EXPECT_EQ(savedQuestList(), (std::vector<std::string>{"Base", "UnwellWell", "Vanished", "Mine", "Claimer"}));
}

TEST_F(QuestFixture, BrokenSavedListIsADataErrorNamingTheKeyAndTheSaveStays) {
    struct Case {
        zorv::Value saved;
        std::string words;
    };
    zorv::Value badEntry = zorv::Value::table();
    badEntry.asTable().push("Base");
    badEntry.asTable().push(7);
    // Entries are counted from 1 in the message, so the 7 pushed after "Base" is entry 2.
    const std::vector<Case> cases = {{zorv::Value(12), "Quest_quests is a number"},
                                     {badEntry, "Quest_quests: entry 2 is a number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        launch();
        engine->persistence().common().set(kQuestListKey, c.saved);
        try {
            engine->loadScene(kFixtureQuestScene);
            ADD_FAILURE() << "no error";
        } catch (const zorv::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
        // A failed load must leave the damaged value as it was, not put a new list over it.
        EXPECT_EQ(engine->persistence().common().get(kQuestListKey), c.saved);
    }
}

TEST_F(QuestFixture, AddingRemovingQuestsAndTheirRecords) {
    addRecordingQuest("UnwellWell");
    addRecordingQuest("GoldGourds");
    addRecordingQuest("PinkGourds");
    launch();
    saveQuestList({"Base", "UnwellWell"});
    engine->loadScene(kFixtureQuestScene);
    QuestManager& qm = *manager;

    // From Base and UnwellWell the first call appends GoldGourds. The second finds it there and
    // does nothing, Nonesuch is just logged, and PinkGourds goes in right behind Base.
    qm.addQuest("GoldGourds");
    qm.addQuest("GoldGourds");
    qm.addQuest("Nonesuch");
    qm.addQuestAfter("PinkGourds", "Base");
    EXPECT_EQ(savedQuestList(), (std::vector<std::string>{"Base", "PinkGourds", "UnwellWell", "GoldGourds"}));
    EXPECT_TRUE(logged("new mission: GoldGourds"));
    EXPECT_TRUE(logged("unknown mission: Nonesuch"));
    const auto lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "new mission: GoldGourds"), 1);
    // The quest has to be known here, since an unknown name is logged before the anchor is looked
    // at. With a known quest the missing anchor is what fails.
    registry.addQuest("Late", Quest([](const std::string&, SetupSlots&, QuestManager&) {}));
    EXPECT_THROW(qm.addQuestAfter("Late", "Nowhere"), zorv::AssertionFailure);

    zorv::Value record = qm.getData("GoldGourds");
    // The value shares its table with the save, so setting a field through it needs no separate
    // store.
    record.set("count", 3);
    EXPECT_EQ(engine->persistence().common().get(kQuestDataKey).get("GoldGourds").get("count").numberOr(0), 3)
        << "records live in the save";
    EXPECT_EQ(qm.getData("GoldGourds"), record) << "the same record again";
    qm.removeQuest("GoldGourds");
    EXPECT_FALSE(qm.hasQuest("GoldGourds"));
    EXPECT_TRUE(engine->persistence().common().get(kQuestDataKey).get("GoldGourds").isNil());
    // The count of 3 is gone: removal deletes the record, and asking again makes an empty one.
    EXPECT_TRUE(qm.getData("GoldGourds").asTable().empty()) << "a fresh record after removal";

    // A record that is there but is not a table throws, and is not replaced by a fresh one.
    engine->persistence().common().get(kQuestDataKey).set("PinkGourds", "broken");
    EXPECT_THROW(qm.getData("PinkGourds"), zorv::DataError);
}

TEST_F(QuestFixture, AddQuestAfterAnUnknownAnchorIsAnAssertion) {
    addRecordingQuest("UnwellWell");
    launch();
    saveQuestList({"Base", "UnwellWell"});
    engine->loadScene(kFixtureQuestScene);
    try {
        // Neither the quest nor the anchor exists. The unknown quest is noticed first, so the call
        // logs and returns without reaching the assertion.
        manager->addQuestAfter("UnwellWell2", "Nowhere");
    } catch (...) {
        ADD_FAILURE() << "an unknown quest is only logged";
    }
    EXPECT_TRUE(logged("unknown mission: UnwellWell2"));
}

// ------------------------------------------------------------ set-up slots

TEST_F(QuestFixture, QuestClaimsASlotThatCallsTheScenesStarterAndWaitsForWhatItNeeds) {
    addRecordingQuest("UnwellWell");
    bool lit = false;
    // "lantern" runs before "well" by name, so it fails once and runs again.
    registry.addQuest("LanternQuest", Quest([&](const std::string& scene, SetupSlots& slots, QuestManager& qm) {
                          EXPECT_EQ(scene, kFixtureQuestScene);
                          QuestManager* m = &qm;
                          // The slot runs after this quest function has returned, so it keeps a
                          // pointer to the manager for later use.
                          slots["lantern"] = zorv::Fn<void()>([&lit, m] {
                              auto lantern = m->runtime().callStarter<std::shared_ptr<FixtureLantern>>("startLantern", *m);
                              // The callback is set on the object the starter returned, before the
                              // engine advances. That is early enough, because the lantern is lit
                              // about half a second into the scene and not by the starter itself.
                              lantern->onLit = zorv::Fn<void()>([&lit] { lit = true; });
                          });
                      }));
    registry.addQuest("WellQuest", Quest([](const std::string&, SetupSlots& slots, QuestManager& qm) {
                          QuestManager* m = &qm;
                          slots["well"] = zorv::Fn<void()>([m] { m->runtime().callStarter("startWell", *m); });
                      }));
    launch();
    saveQuestList({"Base", "UnwellWell", "WellQuest", "LanternQuest"});
    engine->loadScene(kFixtureQuestScene);
    // In the first pass "lantern" fails for want of the well, and "well" then registers it. The
    // second pass runs "lantern" alone.
    EXPECT_EQ(manager->passesRun(), 2);
    EXPECT_EQ(engine->log().texts(kFixtureQuestScene), (std::vector<std::string>{"well ready", "lantern lit from Well"}));
    EXPECT_EQ(manager->get<zorv::Entity>("Well"), engine->scene()->find("Well"));
    EXPECT_FALSE(lit);
    engine->runFor(0.7);
    EXPECT_TRUE(lit) << "the quest's slot on the starter's object was raised";
    EXPECT_DOUBLE_EQ(engine->scene()->get("Lantern").getAlpha(), 1);
}

// The error after the last pass names what was missing, the slot that waited
// and, when the slot asked through a scene's starter, that starter.
TEST_F(QuestFixture, SlotAskingForwhatNobodyRegistersFailsAfterFiftyPassesNamingWhoWaited) {
    struct Case {
        const char* how;
        // Chooses who asks for the missing object: the slot itself, or a starter the slot calls.
        // The starter looks for "Well", which no slot provides here.
        bool throughStarter;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"the slot asks", false, missingMessage("Nobody") + " (slot \"waits\" waited 50 passes for it)"},
        {"its starter asks", true,
         missingMessage("Well") + " (starter \"startLantern\" of slot \"waits\" waited 50 passes for it)"},
    };
    addRecordingQuest("UnwellWell");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        int tries = 0;
        int done = 0;
        // Registered anew for each case, so the new function has to replace the old one. The old
        // one refers to counters of the previous turn of the loop, which are gone by now.
        registry.addQuest("Waiting", Quest([&](const std::string&, SetupSlots& slots, QuestManager& qm) {
                              QuestManager* m = &qm;
                              slots["fine"] = zorv::Fn<void()>([&done] { ++done; });
                              slots["waits"] = zorv::Fn<void()>([&tries, &c, m] {
                                  ++tries;
                                  if (c.throughStarter)
                                      m->runtime().callStarter<std::shared_ptr<FixtureLantern>>("startLantern", *m);
                                  else
                                      m->get<zorv::Entity>("Nobody");
                              });
                          }));
        launch();
        saveQuestList({"Base", "UnwellWell", "Waiting"});
        try {
            engine->loadScene(kFixtureQuestScene);
            ADD_FAILURE() << "no error";
        } catch (const zorv::MissingObjectError&) {
            ADD_FAILURE() << "the last failure comes out as an ordinary error";
        } catch (const zorv::GameError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The missing slot is tried in each pass, 50 times in all, while "fine" is done after the
        // first and is not run again.
        EXPECT_EQ(tries, kMaxSetupPasses);
        EXPECT_EQ(done, 1) << "a slot that returned runs once";
        EXPECT_EQ(manager->passesRun(), kMaxSetupPasses);
    }
}

TEST_F(QuestFixture, OtherErrorOfASlotIsRaisedAtOnceAndTheRestOfThePassIsNotRun) {
    addRecordingQuest("UnwellWell");
    std::vector<std::string> ran;
    registry.addQuest("Failing", Quest([&](const std::string&, SetupSlots& slots, QuestManager&) {
                          slots["a"] = zorv::Fn<void()>([&ran] { ran.push_back("a"); });
                          // This is not a missing-object error, so waiting could not help. It
                          // leaves the manager unchanged, with its own words, and "c", next by
                          // name, is not reached.
                          slots["b"] = zorv::Fn<void()>([&ran] {
                              ran.push_back("b");
                              throw zorv::GameError("the bell is cracked");
                          });
                          slots["c"] = zorv::Fn<void()>([&ran] { ran.push_back("c"); });
                      }));
    launch();
    saveQuestList({"Base", "UnwellWell", "Failing"});
    try {
        engine->loadScene(kFixtureQuestScene);
        ADD_FAILURE() << "no error";
    } catch (const zorv::GameError& e) {
        EXPECT_EQ(std::string(e.what()), "the bell is cracked");
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    // The pass that broke off is counted too.
    EXPECT_EQ(manager->passesRun(), 1);
}

TEST_F(QuestFixture, ShuffledOrderIsSeededAndStillResolvesDependencies) {
    addRecordingQuest("UnwellWell");
    std::vector<std::string> order;
    registry.addQuest("Many", Quest([&](const std::string&, SetupSlots& slots, QuestManager& qm) {
                          // Six slots without dependencies make the order visible. The lantern and
                          // the well are not recorded; they show that a shuffled order still gets
                          // its dependencies right.
                          for (const char* name : {"a", "b", "c", "d", "e", "f"})
                              slots[name] = zorv::Fn<void()>([&order, name] { order.push_back(name); });
                          QuestManager* m = &qm;
                          slots["lantern"] = zorv::Fn<void()>([m] {
                              m->runtime().callStarter<std::shared_ptr<FixtureLantern>>("startLantern", *m);
                          });
                          slots["well"] = zorv::Fn<void()>([m] { m->runtime().callStarter("startWell", *m); });
                      }));
    // Does a whole launch for one seed and one way of ordering, and returns the order in which the
    // six slots ran.
    auto run = [&](std::uint64_t seed, QuestManager::SlotOrder how) {
        order.clear();
        // The order has to be chosen before the manager starts, since starting runs the slots. The
        // fixture calls prepare at exactly that point, while the scene loads.
        prepare = [how](QuestManager& qm) { qm.setSlotOrder(how); };
        launch("", "PC", seed);
        saveQuestList({"Base", "UnwellWell", "Many"});
        engine->loadScene(kFixtureQuestScene);
        // One pass is enough when the well happens to come before the lantern, and two when it
        // comes after.
        EXPECT_LE(manager->passesRun(), 2);
        EXPECT_TRUE(engine->log().contains(kFixtureQuestScene, "lantern lit from Well"));
        return order;
    };
    const std::vector<std::string> byName = {"a", "b", "c", "d", "e", "f"};
    EXPECT_EQ(run(1, QuestManager::SlotOrder::ByName), byName);
    EXPECT_EQ(run(99, QuestManager::SlotOrder::ByName), byName) << "the fixed order does not depend on the seed";
    bool differs = false;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const auto shuffled = run(seed, QuestManager::SlotOrder::Shuffled);
        EXPECT_EQ(run(seed, QuestManager::SlotOrder::Shuffled), shuffled) << "the same seed, the same order";
        // A permutation of the six names means that no slot was lost and none ran twice, whatever
        // the order.
        EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), byName.begin(), byName.end()));
        // Six slots have 720 orders, and one of them is the order by name. A single seed could hit
        // it, so one differing seed out of six is enough.
        differs = differs || shuffled != byName;
    }
    EXPECT_TRUE(differs) << "the shuffled order is not the fixed one";
}

// ------------------------------------------------------------ base quest

TEST_F(QuestFixture, LaterQuestWinsASlotAndTheBaseQuestSuppliesTheDefaults) {
    struct Case {
        // The fields say which scene and saved list to load, and what the manager should then
        // report. An empty ambiance means that none was set.
        std::string scene;
        std::vector<std::string> quests;
        std::optional<Ambiance> ambiance;
        bool theme;
    };
    // These scenes get a file holding only a camera and a start that makes the manager. What
    // differs between them is what the base quest decides from the scene's name.
    addScene("islandcave");
    addScene("mountaintop");  // side B
    addScene("secret1_footofmountain");
    addRecordingQuest("UnwellWell");
    auto ambianceQuest = [](std::string event) {
        return Quest([event](const std::string&, SetupSlots& slots, QuestManager& qm) {
            QuestManager* m = &qm;
            // Takes the slot only when it is free. Quests are asked from the last to the first, so
            // with Older and Newer listed in that order Newer claims first and Older finds the
            // slot taken. Base comes last in the asking and supplies its default if nobody else
            // has claimed.
            if (!slots.count("ambiance")) slots["ambiance"] = zorv::Fn<void()>([m, event] { m->setAmbiance("env", event); });
        });
    };
    registry.addQuest("Older", ambianceQuest("envOlder"));
    registry.addQuest("Newer", ambianceQuest("envNewer"));
    const std::vector<Case> cases = {
        {"islandcave", {"Base", "UnwellWell"}, Ambiance{"env", "envTempleInterior"}, true},
        {"islandcave", {"Base", "UnwellWell", "Older"}, Ambiance{"env", "envOlder"}, true},
        {"islandcave", {"Base", "UnwellWell", "Older", "Newer"}, Ambiance{"env", "envNewer"}, true},
        {"islandcave", {"Base", "UnwellWell", "Newer", "Older"}, Ambiance{"env", "envOlder"}, true},
        {"mountaintop", {"Base", "UnwellWell"}, Ambiance{"env", "envForestQuiet"}, false},
        {"secret1_footofmountain", {"Base", "UnwellWell"}, Ambiance{"env", "envForestQuiet"}, false},
        {kFixtureQuestScene, {"Base", "UnwellWell"}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + " with " + std::to_string(c.quests.size()) + " quests");
        launch();
        saveQuestList(c.quests);
        engine->loadScene(c.scene);
        EXPECT_EQ(manager->ambiance(), c.ambiance);
        EXPECT_EQ(manager->theme().has_value(), c.theme);
    }
    EXPECT_EQ(Ambiance({"env", "envTempleInterior"}).eventPath(), "QOV/env/envTempleInterior");
}

TEST_F(QuestFixture, BaseAmbianceTable) {
    const std::vector<std::pair<std::string, std::optional<Ambiance>>> rows = {
        {"mountainmeadow", Ambiance{"env", "envForestDusk"}},   {"combatwolfupslope", Ambiance{"env", "envForestDusk"}},
        {"islandcave", Ambiance{"env", "envTempleInterior"}},   {"summittemple5", Ambiance{"env", "envTempleInterior2"}},
        {"lowridgeline", Ambiance{"env", "envTemple"}},         {"summittowercaves", Ambiance{"env", "envForestQuiet"}},
        {"mountainside", Ambiance{"env", "envForestQuiet_Water"}}, {"secret3_hollowtree", Ambiance{"env", "envForestQuiet_InTree"}},
        {"homecoming", Ambiance{"env", "envForestQuiet_Lake"}}, {"summittower", Ambiance{"envMountainWind", "envMountainWind"}},
        {"mountainmeadowback", Ambiance{"env", "envCave1"}},    {"summittemple6", Ambiance{"theWell", "WellAmbiance"}},
        {"titlescreen", std::nullopt},                          {"MountainMeadow", std::nullopt},
    };
    // Names are matched with their case, so "MountainMeadow" has no ambiance while
    // "mountainmeadow" has one.
    for (const auto& [scene, ambiance] : rows) EXPECT_EQ(baseAmbiance(scene), ambiance) << scene;
}

TEST_F(QuestFixture, BaseQuestCallsTheOwlsAndTheCreditsStarters) {
    addScene("lakeshorelake");
    addScene("credits");
    addRecordingQuest("UnwellWell");
    std::vector<std::string> calls;
    // The starters stand in for the ones a scene would offer, and just note that the base quest
    // called them.
    registry.addStarter<void>("lakeshorelake", "startOwls", [&](Runtime&, QuestManager&) { calls.push_back("owls"); });
    registry.addStarter<void>("credits", "startCredits", [&](Runtime&, QuestManager&) { calls.push_back("credits"); });
    // A later quest's claim on "credits" gives way to the base quest's.
    registry.addQuest("Claims", Quest([&](const std::string&, SetupSlots& slots, QuestManager&) {
                          slots["credits"] = zorv::Fn<void()>([&] { calls.push_back("other credits"); });
                          slots["owls"] = zorv::Fn<void()>([&] { calls.push_back("other owls"); });
                      }));
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {"lakeshorelake", {"Base", "UnwellWell"}},
        {"lakeshorelake", {"Base", "UnwellWell", "Claims"}},
        {"credits", {"Base", "UnwellWell", "Claims"}},
    };
    for (const auto& [scene, quests] : runs) {
        launch();
        saveQuestList(quests);
        engine->loadScene(scene);
    }
    // The first run gives "owls". In the second, Claims holds both slots, which run by name:
    // "other credits", then "other owls". In the credits scene the base quest takes "credits"
    // over, but "owls" stays with Claims.
    EXPECT_EQ(calls, (std::vector<std::string>{"owls", "other credits", "other owls", "credits", "other owls"}));
}

TEST_F(QuestFixture, ThemeAndCinemaPreviewFollowTheConfiguration) {
    addRecordingQuest("UnwellWell");
    struct Case {
        std::string config;
        std::string platform;
        bool themed;
        bool preview;
    };
    const std::vector<Case> cases = {
        {"", "PC", true, false},
        {R"({"theme": ""})", "PC", true, false},
        {R"({"theme": "gloom"})", "PC", false, false},
        {R"({"developer": true})", "PC", true, true},
        {R"({"developer": false})", "PC", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        launch(c.config, c.platform);
        saveQuestList({"Base", "UnwellWell"});
        engine->loadScene(kFixtureQuestScene);
        // The mist is in the scene file's set-up and the day theme takes it away, so a missing
        // entity is the sign that the theme ran.
        EXPECT_EQ(engine->scene()->find("GloomMist") == nullptr, c.themed);
        EXPECT_EQ(manager->theme().has_value(), c.themed);
        manager->setTheme(std::nullopt);
        EXPECT_EQ(manager->theme().has_value(), c.themed) << "no theme changes nothing";
        // The preview hook is set just for a developer configuration, and an empty function
        // converts to false.
        EXPECT_EQ(static_cast<bool>(manager->onCinemaTest), c.preview);
        if (c.preview) {
            manager->onCinemaTest("Fixturequest_LanternOn");
            zorv::CutsceneThread* thread = engine->scene()->cutscenes().thread("cinemaTest");
            // An ASSERT, because the next lines use the pointer.
            ASSERT_NE(thread, nullptr);
            EXPECT_TRUE(thread->hasCommand("setCropLevel"));
            EXPECT_EQ(thread->playing(), (std::vector<std::string>{"Fixturequest_LanternOn"}));
        }
    }
    // The launch itself accepts the wrong type. The error comes with the scene, when the manager's
    // start reads the value, so just the load is expected to throw.
    launch(R"({"developer": "yes"})");
    saveQuestList({"Base", "UnwellWell"});
    EXPECT_THROW(engine->loadScene(kFixtureQuestScene), zorv::DataError);
}

// ------------------------------------------------------------ registry

TEST_F(QuestFixture, RegistryByNameWithMayFailReplacingAndTypes) {
    addRecordingQuest("UnwellWell");
    launch();
    saveQuestList({"Base", "UnwellWell"});
    engine->loadScene(kFixtureQuestScene);
    QuestManager& qm = *manager;

    // The fixture makes the manager without a hero or a camera. Passing true turns the
    // missing-object error into a null result.
    EXPECT_EQ(qm.getRezuze(true), nullptr);
    EXPECT_EQ(qm.getCamera(true), nullptr);
    try {
        qm.getRezuze();
        ADD_FAILURE() << "no error";
    } catch (const zorv::MissingObjectError& e) {
        EXPECT_EQ(std::string(e.what()), missingMessage("Rezuze"));
        EXPECT_EQ(e.name(), "Rezuze");
    }

    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    qm.set("VododAzuz", first);
    EXPECT_EQ(qm.get<int>("VododAzuz"), first.get());
    EXPECT_EQ(qm.get<int>("Vododazuz", true), nullptr) << "names are case-sensitive";
    EXPECT_FALSE(logged("QuestManager warning: replacing entity \"VododAzuz\""));
    qm.set("VododAzuz", second);
    EXPECT_TRUE(logged("QuestManager warning: replacing entity \"VododAzuz\""));
    EXPECT_EQ(*qm.get<int>("VododAzuz"), 2);
    // The held object remembers its type, and asking for another one throws instead of returning a
    // wrong pointer.
    EXPECT_THROW(qm.get<std::string>("VododAzuz"), zorv::GameError) << "read back as another type";
    // Setting an empty pointer frees the name: it is no longer held, and a plain get throws as for
    // a name that was never set.
    qm.set("VododAzuz", std::shared_ptr<int>());
    EXPECT_FALSE(qm.has("VododAzuz"));
    EXPECT_THROW(qm.get<int>("VododAzuz"), MissingEntityError);
    // Setting a held name to nothing is a replacement too; a name not held is none.
    const auto warnings = [this](const std::string& name) {
        const auto texts = engine->log().texts("log");
        return std::count(texts.begin(), texts.end(), "QuestManager warning: replacing entity \"" + name + "\"");
    };
    EXPECT_EQ(warnings("VododAzuz"), 2);
    qm.set("VododAzuz", std::shared_ptr<int>());
    EXPECT_EQ(warnings("VododAzuz"), 2);

    zorv::Entity& well = engine->scene()->get("Well");
    // Entities are set by plain pointer, as the scene owns them, and the same address comes back.
    qm.set<zorv::Entity>("Exits", &well);
    EXPECT_EQ(qm.get<zorv::Entity>("Exits"), &well);
    qm.unset("Exits");
    EXPECT_EQ(qm.get<zorv::Entity>("Exits", true), nullptr);
    // The first set of "Exits" had nothing to replace, so this one warning comes from unset.
    EXPECT_EQ(warnings("Exits"), 1);
}

TEST_F(QuestFixture, MoonSegmentInTheTrigonBattles) {
    struct Case {
        std::optional<int> blue, pink;
        int moon;
    };
    // Blue decides first: without a state of at least 2 the moon stays at 6, whatever pink says.
    // From there on it goes to 0, or to 4 once pink has reached 1. So blue 3 with pink 0 gives 0,
    // and blue 4 with pink 1 gives 4.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 6}, {1, std::nullopt, 6}, {2, std::nullopt, 0}, {3, 0, 0},
        {4, 1, 4},                       {2, 2, 4},            {std::nullopt, 3, 6}, {5, 2, 4},
    };
    addRecordingQuest("UnwellWell");
    for (const Case& c : cases) {
        launch();
        saveQuestList({"Base", "UnwellWell"});
        engine->loadScene(kFixtureQuestScene);
        // Starts from a segment that the battle does not choose in these cases, so a result of 6
        // means it was left alone.
        engine->setMoonSegment(6);
        // A state that is not given is not written at all, which keeps a missing state apart from
        // a state of 0.
        if (c.blue) manager->getData("BlueGourds").set("triangleState", *c.blue);
        if (c.pink) manager->getData("PinkGourds").set("triangleState", *c.pink);
        manager->setMoonSegmentInTrigonBattle();
        EXPECT_EQ(engine->moonSegment(), c.moon) << (c.blue ? *c.blue : -1) << " " << (c.pink ? *c.pink : -1);
    }
}

TEST_F(QuestFixture, TitleScreenHasNoPauseMenuOtherScenesHaveOne) {
    addRecordingQuest("UnwellWell");
    // The fixture has already written this scene's file, so it needs just the start that makes the
    // manager.
    startWithManager("titlescreen");
    launch();
    saveQuestList({"Base", "UnwellWell"});
    engine->loadScene("titlescreen");
    EXPECT_EQ(manager->pauseMenu(), nullptr);
    // Loaded on the same engine without a new launch. The scene's start puts its own manager in
    // the fixture, so the line below asks the new one.
    engine->loadScene(kFixtureQuestScene);
    EXPECT_NE(manager->pauseMenu(), nullptr);
}
