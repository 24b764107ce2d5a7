// ChaseOldBones over the scenario runner: the game intro, the ridge on the way
// up, the megatomb's first taking and the megatomb while the hero carries the
// megatome.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QuestScenario.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;

// The save's quest list before the first scene.
void setQuestList(QuestScenario& s, const std::vector<std::string>& names) {
    zorv::Value list = zorv::Value::table();
    for (const auto& n : names) list.asTable().push(n);
    s.common().set(lyrecast::kQuestListKey, list);
}

bool holds(const std::vector<std::string>& list, const std::string& name) {
    for (const auto& n : list)
        if (n == name) return true;
    return false;
}

TEST(ChaseOldBonesTest, ANewGameOpensWithTheGameIntroAndWritesTheDefaults) {
    QuestScenario s;
    s.enter("archetype");
    EXPECT_EQ(s.starters(), (Calls{"startGameIntro()"}));
    const zorv::Value data = s.data("ChaseOldBones");
    EXPECT_EQ(data.get("boneScene"), zorv::Value("megatomb"));
    EXPECT_EQ(data.get("gotMegatomeCount"), zorv::Value(0));
    EXPECT_EQ(data.get("gotCaught"), zorv::Value(false));
}

TEST(ChaseOldBonesTest, TheRidgeOnTheWayUpPlaysThePreMegatombMusicAndNoGhoul) {
    forEachSlotOrder([](QuestScenario& s) {
        s.enter("lowridgeline");
        EXPECT_EQ(s.starters(), (Calls{"startPreMegatombMusic()", "startCaveGlow()"}));
        s.enter("lowridgelineback");
        EXPECT_EQ(s.starters(), (Calls{"startPreMegatombMusic()"}));
    });
}

TEST(ChaseOldBonesTest, TakingTheMegatomeCountsItAndAddsTheReturnOnTheNextFrame) {
    forEachSlotOrder([](QuestScenario& s) {
        s.enter("megatomb");
        EXPECT_EQ(s.starters(), (Calls{"startMegaTome(false)"}));
        s.raise("startMegaTome", "onGotMegatome");
        const zorv::Value data = s.data("ChaseOldBones");
        EXPECT_EQ(data.get("gotMegatomeCount"), zorv::Value(1));
        EXPECT_EQ(data.get("gotCaught"), zorv::Value(true));
        EXPECT_TRUE(holds(s.achievements(), "GOT_MEGATOME"));
        EXPECT_FALSE(s.manager().hasQuest("ReturnMegatome"));
        s.frames(1);
        EXPECT_TRUE(s.manager().hasQuest("ReturnMegatome"));
        EXPECT_EQ(s.sceneLog("log", "new mission: "), (std::vector<std::string>{"new mission: ReturnMegatome"}));

        // Carrying it, the ridge's way back chases and the megatomb sets up nothing.
        s.enter("lowridgelineback");
        EXPECT_TRUE(s.called("startNoticeStatue()"));
        EXPECT_TRUE(s.called("startChasingGhoul()"));
        EXPECT_FALSE(s.called("startPreMegatombMusic()"));
        s.enter("megatomb");
        EXPECT_EQ(s.starters(), Calls{});
        EXPECT_EQ(s.data("ChaseOldBones").get("gotMegatomeCount"), zorv::Value(1));
    });
}

// The test value's boneScene replaces the saved one at every collection; the
// megatomb hands out the megatome only while it names the megatomb.
TEST(ChaseOldBonesTest, TheMegatombHandsOutTheMegatomeOnlyWhileTheBoneSceneNamesIt) {
    struct Case {
        bool questTest;
        bool megatome;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.questTest ? "with test values" : "without test values");
        ScenarioOptions options;
        options.questTest = c.questTest;
        QuestScenario s(options);
        setQuestList(s, {"Base", "ChaseOldBones"});
        zorv::Value record = zorv::Value::table();
        record.set("boneScene", "lowridgeline");
        zorv::Value all = zorv::Value::table();
        all.set("ChaseOldBones", record);
        s.common().set(lyrecast::kQuestDataKey, all);
        s.enter("megatomb");
        EXPECT_EQ(s.called("startMegaTome(false)"), c.megatome);
        EXPECT_EQ(s.data("ChaseOldBones").get("boneScene"), zorv::Value(c.megatome ? "megatomb" : "lowridgeline"));
        EXPECT_EQ(s.data("ChaseOldBones").get("gotMegatomeCount"), zorv::Value(0));  // the upgrade's default
    }
}

}  // namespace
}  // namespace questtest
