/*
 * Checks the achievements that live in the save and add up to a percentage. Unlocking looks an id
 * up in a fixed table and adds it to the saved list once; the percentage is worked out from that
 * list. The tests go through one object per scene, and write damaged lists straight into the save
 * to see how they are read.
 */
#include "game/runtime/ProgressAchievements.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Platform.h"
#include "ScenePairRig.h"

using namespace lyrecast;

namespace {

struct ProgressAchievementsTest : scenetest::ScenePairRig {};

TEST_F(ProgressAchievementsTest, EachIdUnlocksOnceAndAllGiveOneHundred) {
    Runtime& rt = load("fixturemeadow");
    auto achievement = ProgressAchievements::of(rt);
    EXPECT_EQ(ProgressAchievements::of(rt), achievement) << "one per scene";
    EXPECT_EQ(achievement->getPercentage(), 0);

    EXPECT_TRUE(achievement->unlock("GOT_MEGATOME"));
    EXPECT_FALSE(achievement->unlock("GOT_MEGATOME"));
    EXPECT_EQ(achievement->getPercentage(), 4);
    EXPECT_EQ(achievement->unlocked(), (std::vector<std::string>{"GOT_MEGATOME"}));
    // The log line comes with both calls, although the second one returned false and changed
    // nothing. The return value, not the log, tells whether an id is new.
    EXPECT_EQ(engine->log().texts("log"),
              (std::vector<std::string>{"Achievement Unlocked:\tGOT_MEGATOME", "Achievement Unlocked:\tGOT_MEGATOME"}));
    EXPECT_TRUE(engine->platform().unlockedAchievements().empty()) << "the platform is told nothing";

    // Scene-bound ids from a scene outside the table.
    EXPECT_FALSE(achievement->unlock("GOT_GOURD_" + rt.scene().name()));
    EXPECT_EQ(engine->log().texts("log").back(), "NO SUCH ACHIEVEMENT:\tGOT_GOURD_fixturemeadow");
    // An id that is not in the table is refused and does not get into the saved list, so its size
    // stays 1.
    EXPECT_FALSE(achievement->unlock("ACHIEVEMENT_USE_MUSHROOM"));
    EXPECT_EQ(achievement->unlocked().size(), 1u);

    // GOT_MEGATOME is unlocked already and is met again here without being counted twice. The set
    // shows that the 31 ids are distinct, and the 100 that their shares fill the scale exactly.
    std::set<std::string> ids;
    for (const auto& a : progressAchievementTable()) {
        achievement->unlock(a.id);
        ids.insert(a.id);
    }
    EXPECT_EQ(ids.size(), 31u);
    EXPECT_EQ(achievement->getPercentage(), 100);
    EXPECT_EQ(achievement->unlocked().size(), 31u);

    // Kept across a relaunch and the next scene.
    save().relaunch();
    Runtime& cabin = switchTo("fixturecabin");
    EXPECT_EQ(ProgressAchievements::of(cabin)->getPercentage(), 100);
    ProgressAchievements::of(cabin)->reset();
    EXPECT_EQ(ProgressAchievements::of(cabin)->getPercentage(), 0);
}

TEST_F(ProgressAchievementsTest, LastSeenPercentageAndDamagedLists) {
    Runtime& rt = load("fixturemeadow");
    auto achievement = ProgressAchievements::of(rt);
    EXPECT_TRUE(save().common().get("titlePercentage").isNil());
    EXPECT_EQ(achievement->getLastSeenPercentage(), 0);
    EXPECT_EQ(save().common().get("titlePercentage"), zorv::Value(0)) << "stored the first time it is read";
    achievement->setLastSeenPercentage(42);
    EXPECT_EQ(achievement->getLastSeenPercentage(), 42);

    // An older save listing an id twice counts it once.
    zorv::Value list = zorv::Value::table();
    list.asTable().push("KILLED_GHOUL");
    list.asTable().push("KILLED_GHOUL");
    list.asTable().push("RETIRED_ID");
    save().common().set("achievements", list);
    // The 7 is the share of KILLED_GHOUL alone. Its second entry adds nothing, and neither does an
    // id that the table does not know.
    EXPECT_EQ(achievement->getPercentage(), 7);

    save().common().set("achievements", 5);
    // Unlocking on a value that is not a list throws before anything is written, so the damaged
    // save is not overwritten.
    EXPECT_THROW(achievement->unlock("KILLED_GHOUL"), zorv::DataError);
    EXPECT_EQ(save().common().get("achievements"), zorv::Value(5)) << "left as it was";
    zorv::Value mixed = zorv::Value::table();
    mixed.asTable().push(true);
    save().common().set("achievements", mixed);
    try {
        achievement->getPercentage();
        ADD_FAILURE() << "no error";
    } catch (const zorv::DataError& e) {
        // The message names the save key and the place of the bad entry, counted from 1.
        EXPECT_NE(std::string(e.what()).find("common.achievements[1]"), std::string::npos) << e.what();
    }
}

}  // namespace
