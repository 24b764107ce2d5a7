// The quests that stand for the whole game: the moon's effects on the
// moon-phase scenes, the secret of the sick well, and the homecoming dream.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "QuestListFixture.h"
#include "QuestScenario.h"
#include "engine/Persistence.h"
#include "game/runtime/QuestManager.h"

namespace questtest {
namespace {

using Calls = std::set<std::string>;
using lyrecast::Ambiance;

zorv::Value resumeOverride(QuestScenario& s) {
    return s.engine().persistence().engineBranch().get(zorv::Persistence::kResumeOverrideKey);
}

// ---------------------------------------------------------------- MoonEffects

struct MoonCase {
    const char* scene;
    int moon;
    std::optional<std::string> theme;
    Ambiance ambiance;
    bool rain;
};

TEST(MoonEffectsTest, TheDarkAndTheBrightMoonSetTheMoonPhaseScenesAndNothingElse) {
    const Ambiance quiet{"env", "envForestQuiet"}, lake{"env", "envForestQuiet_Lake"},
        inTree{"env", "envForestQuiet_InTree"}, well{"theWell", "WellAmbiance"}, storm{"envStorm", "envRain"},
        pond{"envStorm", "envRain_Pond"}, treeRain{"envStorm", "envRain_InTree"}, dusk{"env", "envForestDusk"};
    const MoonCase cases[] = {
        {"mountaintop", 0, "darkmoon", storm, true},
        {"mountaintop", 4, "brightmoon", quiet, false},
        {"mountaintop", 2, std::nullopt, quiet, false},
        {"mountaintop", 7, std::nullopt, quiet, false},
        {"lakeshorelake", 0, "darkmoon", pond, true},
        {"lakeshorelake", 4, "brightmoon", lake, false},
        {"brisklywalking", 0, "darkmoon", pond, true},
        {"summittemple7", 0, "darkmoon", pond, true},
        {"waterfalls", 0, "darkmoon", storm, true},
        {"secret2_stoneshelter", 0, "darkmoon", storm, true},
        // the pond's rain, and the scene's own rain that registers nothing
        {"homecoming", 0, "darkmoon", pond, true},
        {"homecoming", 6, std::nullopt, lake, false},
        // the in-tree rain ambiance, but never rain in the hollow tree
        {"secret3_hollowtree", 0, "darkmoon", treeRain, false},
        {"secret3_hollowtree", 4, "brightmoon", inTree, false},
        // the flooded temples keep their well ambiance
        {"summittemple3", 0, "darkmoon", well, false},
        {"summittemple6", 0, "darkmoon", well, false},
        {"summittemple6", 4, "brightmoon", well, false},
        // not a moon-phase scene: the base quest's day and ambiance
        {"cabin", 0, "day", dusk, false},
        {"upslopewoods1", 4, "day", dusk, false},
    };
    QuestScenario s;
    saveQuestList(s, {"Base", "MoonEffects"});
    for (const MoonCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at moon " + std::to_string(c.moon));
        s.setMoon(c.moon);
        s.enter(c.scene);
        EXPECT_EQ(s.theme(), c.theme);
        EXPECT_EQ(s.ambiance(), c.ambiance);
        EXPECT_EQ(s.called("startRain()"), c.rain);
        // From the next scene start on, whatever the last one was.
        s.enter("archetype");
    }
}

TEST(MoonEffectsTest, ASceneWithoutItsOwnRainGetsTheDarkMoonButNoRain) {
    QuestScenario s;
    lyrecast::SceneDef side = *s.registry().scene("mountainside");
    side.starters.erase("startRain");
    s.registry().replaceScene("mountainside", side.start).starters = side.starters;
    saveQuestList(s, {"Base", "MoonEffects"});
    s.setMoon(0);
    s.enter("mountainside");  // no error: the rain is left out
    EXPECT_EQ(s.theme(), std::optional<std::string>("darkmoon"));
    EXPECT_EQ(s.ambiance(), (Ambiance{"envStorm", "envRain"}));
    EXPECT_TRUE(s.starters().empty());
}

// ---------------------------------------------------------------- the sick well

TEST(UnwellWellTest, TheSickWellLeadsThroughTheTemplesToTheStagAndOutOfTheWell) {
    forEachSlotOrder([](QuestScenario& s) {
        saveQuestList(s, {"Base", "UnwellWell"});
        s.enter("cabin");
        EXPECT_EQ(s.starters(), (Calls{"startUnwellWell(true)", "startMushroomUnwellWell()"}));
        s.enter("homecoming");
        EXPECT_EQ(s.starters(), (Calls{"startUnwellWell(true, true)"}));

        // The jump: the fall into the first temple, the resume scene set.
        s.enter("summittemple3");
        EXPECT_EQ(s.starters(), (Calls{"startFallingRezuze()", "startDrownLogic()", "startWellMusic()"}));
        EXPECT_EQ(field(s, "UnwellWell", "state"), 1);
        EXPECT_EQ(s.engine().persistence().resumeScene(), "homecoming");
        s.enter("summittemple6");
        EXPECT_EQ(s.starters(), (Calls{"startUnderwaterRezuze()", "startStagPuzzle()", "startDeerPedestal()",
                                       "startDrownLogic()", "startWellMusic()"}));
        // Back into the first temple: underwater, not falling.
        s.enter("summittemple3");
        EXPECT_TRUE(s.called("startUnderwaterRezuze()"));
        EXPECT_FALSE(s.called("startFallingRezuze()"));
        s.enter("summittemple6");

        // The stag: saving on again, the notification lit; still in the well.
        s.engine().persistence().setAutoSave(false);  // as the temple's own start leaves it
        s.raise("startStagPuzzle", "onPuzzleCompleted");
        EXPECT_TRUE(s.engine().persistence().autoSave());
        EXPECT_EQ(field(s, "UnwellWell", "notificationState"), 1);
        EXPECT_EQ(field(s, "UnwellWell", "state"), 3);

        // The next launch resumes at homecoming, where she climbs out.
        const std::string resume = s.engine().persistence().resumeScene();
        EXPECT_EQ(resume, "homecoming");
        s.resume(resume);
        s.engine().persistence().setAutoSave(false);
        EXPECT_EQ(s.starters(), (Calls{"startClimbOutRezuze()", "startUnwellWell(false, true)"}));
        EXPECT_EQ(field(s, "UnwellWell", "state"), 4);
        EXPECT_TRUE(resumeOverride(s).isNil());
        s.enter("cabin");  // an ordinary well for good, and no glow
        EXPECT_EQ(s.starters(), (Calls{"startUnwellWell(false)"}));
        EXPECT_EQ(s.engine().persistence().resumeScene(), "cabin");
    });
}

TEST(UnwellWellTest, ClimbingOutSwitchesSavingBackOn) {
    QuestScenario s;
    saveQuestList(s, {"Base", "UnwellWell"});
    s.enter("archetype");
    s.manager().getData("UnwellWell").set("state", 3);
    s.engine().persistence().setAutoSave(false);
    s.enter("cabin");
    EXPECT_EQ(s.starters(), (Calls{"startClimbOutRezuze()", "startUnwellWell(false)"}));
    EXPECT_TRUE(s.engine().persistence().autoSave());
}

// Drowning in the temples brings the hero to the cabin interior: the well is
// whole again and later launches open where the game was saved, not at
// homecoming.
TEST(UnwellWellTest, ADrowningPutsTheWellBackAndClearsTheResumeScene) {
    forEachSlotOrder([](QuestScenario& s) {
        saveQuestList(s, {"Base", "UnwellWell"});
        s.enter("summittemple3");
        s.enter("summittemple6");
        ASSERT_EQ(resumeOverride(s), zorv::Value("homecoming"));
        s.enter("estate");
        EXPECT_EQ(field(s, "UnwellWell", "state"), 0);
        EXPECT_TRUE(resumeOverride(s).isNil());
        s.enter("cabin");
        s.resume(s.engine().persistence().resumeScene());
        EXPECT_EQ(s.scene(), "cabin");
        s.enter("homecoming");  // the sick well can be entered again
        EXPECT_EQ(s.starters(), (Calls{"startUnwellWell(true, true)"}));
        s.enter("summittemple3");
        EXPECT_TRUE(s.called("startFallingRezuze()"));
    });
}

TEST(UnwellWellTest, AnEntryIntoTheInteriorOutsideTheWellLeavesAnotherResumeSceneAlone) {
    QuestScenario s;
    saveQuestList(s, {"Base", "UnwellWell"});
    s.enter("archetype");
    s.engine().persistence().engineBranch().set(zorv::Persistence::kResumeOverrideKey, "archetype");
    s.enter("estate");
    EXPECT_EQ(resumeOverride(s), zorv::Value("archetype"));
    EXPECT_EQ(field(s, "UnwellWell", "state"), 0);
}

// A saved well state that is none of 0, 1, 3 and 4 reads as outside: the
// dive's fall plays, and the fault is said once.
TEST(UnwellWellTest, ASavedWellStateOutsideItsValuesReadsAsOutsideSaidOnce) {
    for (const zorv::Value& bad : {zorv::Value(2), zorv::Value(7), zorv::Value(-1), zorv::Value("deep")}) {
        SCOPED_TRACE(bad.toString());
        QuestScenario s;
        saveQuestList(s, {"Base", "UnwellWell"});
        s.enter("archetype");
        s.manager().getData("UnwellWell").set("state", bad);
        s.enter("summittemple3");
        EXPECT_TRUE(s.called("startFallingRezuze()"));
        EXPECT_EQ(field(s, "UnwellWell", "state"), 1);
        s.enter("summittemple6");
        EXPECT_EQ(s.logTexts("log", "UnwellWell: saved well state").size(), 1u);
    }
}

TEST(UnwellWellTest, TheBonusPageMarksTheNotificationSeenWhateverItWas) {
    for (int before : {0, 1, 2}) {
        SCOPED_TRACE(before);
        QuestScenario s;
        saveQuestList(s, {"Base", "UnwellWell"});
        s.enter("archetype");
        s.manager().getData("UnwellWell").set("notificationState", before);
        s.enter("comicszone");
        EXPECT_EQ(s.starters(), (Calls{"startExitButton()"}));
        EXPECT_EQ(field(s, "UnwellWell", "notificationState"), 2);
    }
}

// ---------------------------------------------------------------- the homecoming dream

TEST(VisitHomecomingTest, AVisitToHomecomingDreamsToTheTitleAtTheNextInteriorUntilTheGourdChapterClaimsIt) {
    forEachSlotOrder([](QuestScenario& s) {
        saveQuestList(s, {"Base", "VisitHomecoming"});
        s.enter("estate");
        EXPECT_FALSE(s.called("startDreamCutscene(\"titlescreen\")"));
        s.enter("homecoming");
        EXPECT_TRUE(s.data("VisitHomecoming").get("shouldDream").truthy());
        s.enter("estate");
        EXPECT_TRUE(s.called("startDreamCutscene(\"titlescreen\")"));
        EXPECT_FALSE(s.data("VisitHomecoming").get("shouldDream").truthy());
        s.enter("estate");  // once per visit
        EXPECT_FALSE(s.called("startDreamCutscene(\"titlescreen\")"));

        s.manager().addQuest("GourdIntro");
        s.enter("homecoming");
        s.enter("estate");
        EXPECT_FALSE(s.called("startDreamCutscene(\"titlescreen\")"));
        EXPECT_TRUE(s.data("VisitHomecoming").get("shouldDream").truthy());
    });
}

}  // namespace
}  // namespace questtest
