// The narrator's stage as the quests play it: the intros' build-up to the
// logo hit, their page steps, the outros' course to the title, the resume
// scene each leaves, and a stage no quest claims.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "game/runtime/QuitHandler.h"
#include "scenes/archetype/StageRig.h"

namespace {

using zorv::Value;

Value record(const char* quest, std::initializer_list<std::pair<const char*, Value>> fields) {
    Value data = Value::table();
    Value r = Value::table();
    for (const auto& [k, v] : fields) r.set(k, v);
    data.set(quest, r);
    return data;
}

struct Stage : stagerig::StageRig {
    void gameIntro() {
        quests({"Base", "ChaseOldBones"});
        load("archetype");
    }
    void gourdIntro() {
        quests({"Base", "GourdIntro"}, record("GourdIntro", {{"archetypeState", Value(0.0)}}));
        load("archetype");
    }
    // The narrator tapped twice, then the 5 s failsafe: the first page shows.
    void toFirstPage() {
        tapNarratorTwice();
        run(5.2);
        run(1.0);
    }
    // Turns to page n (the first page showing): n - 1 presses of More.
    void toPage(int from, int to) {
        for (int p = from; p < to; ++p) ASSERT_TRUE(more()) << "page " << p + 1;
    }
    bool storyOver() { return engine->log().contains("log", "storydone"); }
    // More until the last page has been turned, then the overlay's closing.
    void finishStory() {
        for (int i = 0; i < 30 && more(); ++i) {
        }
        run(1);
        ASSERT_TRUE(storyOver());
    }
    zorv::Value saveScene() { return engine->persistence().engineBranch().get("saveScene"); }
};

// ---------------------------------------------------------------- the build-up

struct ArmCase {
    const char* what;
    std::function<void(Stage&)> taps;
};

TEST_F(Stage, TheSecondClickUpOnTheNarratorArmsTheBuildUpWhateverTheTapsAndAThirdStartsNothing) {
    const ArmCase cases[] = {
        {"two single taps", [](Stage& s) { s.tapNarratorTwice(); }},
        {"one double tap", [](Stage& s) { s.doubleTapOn("Archetype"); }},
        {"a tap, then a double tap", [](Stage& s) {
             s.tapOn("Archetype");
             s.run(0.6);
             s.doubleTapOn("Archetype");
         }},
    };
    for (const ArmCase& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        gameIntro();
        tapOn("Archetype");
        run(0.6);
        EXPECT_EQ(param(), 4);
        relaunch();
        gameIntro();
        c.taps(*this);
        EXPECT_EQ(param(), 5);
        run(0.6);
        tapNarratorTwice();  // the third and later click-ups
        run(6);
        EXPECT_EQ(logTexts("music", "param theCloudState 5").size(), 1u);
        EXPECT_EQ(storyStarts(), 1);
        EXPECT_EQ(played("QOV/record/LogoHit"), 1);
    }
}

struct LogoHitCase {
    const char* what;
    std::optional<int> segment;  // injected 2 s after arming
    double storyAfter;           // seconds from arming
};

TEST_F(Stage, TheLogoHitSegmentOrTheFailsafeBeginsTheStoryOnceWhicheverComesFirst) {
    const LogoHitCase cases[] = {
        {"segment 162 within the 5 s", 162, 2},
        {"another segment: the failsafe", 7, 5},
        {"no segment: the failsafe", std::nullopt, 5},
    };
    for (const LogoHitCase& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        gameIntro();
        tapNarratorTwice();
        const double armed = engine->log().lines().back().time;
        run(2);
        if (c.segment) engine->audio().injectSegmentStart(*c.segment);
        frames(1);
        run(4);
        engine->audio().injectSegmentStart(162);  // after the failsafe: ignored
        run(6);                                   // the cue's own 162 at 10 s too
        ASSERT_EQ(storyStarts(), 1);
        EXPECT_NEAR(logTimes("log", "Starting story: ARCHETYPE_TUTORIAL").front() - armed, c.storyAfter, 0.1);
        EXPECT_EQ(played("QOV/record/LogoHit"), 1);
    }
}

// ---------------------------------------------------------------- the game intro

TEST_F(Stage, TheGameIntrosSpritesCountOnceTheyFloatEachOnceAndThenGiveTheMoreButtonBack) {
    engine->persistence().engineBranch().set("saveScene", Value(std::string("archetype")));
    gameIntro();
    toFirstPage();
    EXPECT_TRUE(plays("main", "fadeInLogo"));
    tapOn("LeftBabySpot");  // page 1: no sprites yet
    ASSERT_TRUE(more());    // page 2: the More button held back
    EXPECT_TRUE(plays("main", "fadeOutLogo"));
    run(1.5);  // the logo gone, the sprites fading in
    EXPECT_TRUE(plays("main", "fadeInLeftBaby"));
    EXPECT_TRUE(entity("LeftBabySpot").isPulsing());
    tapOn("LeftBabySpot");
    EXPECT_EQ(played("QOV/Archetype/leftSpriteTapped"), 0) << "not floating yet";
    run(1.5);
    auto& left = scene().getAs<zorv::GourdGadget>("LeftBaby");
    ASSERT_TRUE(left.floating());
    const double y = left.getPosition().y;
    tapOn("LeftBabySpot");
    EXPECT_EQ(played("QOV/Archetype/leftSpriteTapped"), 1);
    EXPECT_FALSE(left.floating());
    EXPECT_TRUE(plays("main", "fadeOutLeftBaby"));
    EXPECT_TRUE(plays("sub", "shrinkLeftBaby"));
    EXPECT_EQ(entity("Archetype").getAnimation(), "noticeLeft");
    const zorv::Value to = zorv::actionElement(scene().cutscenes().action("fadeOutLeftBaby2"), "m").params.get("destination");
    EXPECT_NEAR(zorv::vectorFromValue(to, "m").y, y, 0.5);
    run(0.5);
    tapOn("LeftBabySpot");  // tapped already
    EXPECT_EQ(played("QOV/Archetype/leftSpriteTapped"), 1);
    run(2);
    EXPECT_LT(entity("ST_more").getAlpha(), 1) << "held back until both are tapped";
    tapOn("RightBabySpot");
    EXPECT_EQ(played("QOV/Archetype/rightSpriteTapped"), 1);
    ASSERT_TRUE(more());  // page 3
    EXPECT_EQ(played("QOV/Archetype/spriteCollected"), 1);
    run(2.5);
    EXPECT_EQ(played("QOV/UI/tweetThisButtonAppears"), 1);
    ASSERT_TRUE(more());  // page 4
    finishStory();
    run(3);
    EXPECT_TRUE(engine->log().contains("fade", "fade to mountainmeadow through Black"));
    EXPECT_TRUE(switched("archetype", "mountainmeadow"));
    EXPECT_FALSE(engine->log().contains("music", "stop theCloud")) << "the music carries on into the meadow";
    EXPECT_TRUE(saveScene().isNil());
}

// ---------------------------------------------------------------- the gourd intro

TEST_F(Stage, TheGourdIntroTellsItsPicturesPageByPageAndTheSeatedNarratorTakesNoTaps) {
    gourdIntro();
    EXPECT_EQ(entity("Throne").getAlpha(), 1);
    toFirstPage();
    toPage(1, 3);
    EXPECT_EQ(entity("Actor").getAnimation(), "RezuzeshowMegatome");
    ASSERT_TRUE(more());  // page 4: the ghoul after the picture has gone
    run(1.1);
    EXPECT_EQ(entity("Actor").getAnimation(), "ghoul");
    EXPECT_TRUE(entity("Actor").getAnimationLoop());
    EXPECT_TRUE(plays("main", "zoomOut"));
    run(1.0);
    EXPECT_TRUE(playingNow("QOV/Ghoul/ghoulAmbiance"));
    ASSERT_TRUE(more());  // page 5: the storm
    EXPECT_FALSE(playingNow("QOV/Ghoul/ghoulAmbiance"));
    run(2);  // the picture out and the camera in
    EXPECT_EQ(entity("Actor").getAnimation(), "scaredofstorm");
    EXPECT_TRUE(entity("Actor").getAnimationLoop());
    ASSERT_TRUE(more());  // page 6: from here on no taps
    EXPECT_FALSE(entity("Actor").getAnimationLoop());
    tapOn("Archetype");
    tapOn("LeftListener");
    frames(1);
    EXPECT_FALSE(entity("Archetype").getAnimation() == "noticeLeft");
    EXPECT_NE(entity("Archetype").getAnimation().rfind("tapped", 0), 0u);
    run(4.1);
    EXPECT_EQ(entity("Archetype").getAnimation(), "sitdownonthrone");
    EXPECT_TRUE(plays("main", "fadeShadowArchetype"));
    tapOn("Archetype");
    tapOn("RightListener");
    run(2.5);
    EXPECT_EQ(entity("Archetype").getAnimation(), "sittingIdle");
    toPage(6, 8);  // page 8: the gourd's place once the picture has gone
    run(1.1);
    EXPECT_TRUE(playingNow("QOV/Gourd/gourdLocation"));
    EXPECT_EQ(entity("Gspot").worldPosition(), entity("Actor").worldPosition());
    ASSERT_TRUE(more());  // page 9
    EXPECT_FALSE(playingNow("QOV/Gourd/gourdLocation"));
    EXPECT_EQ(entity("Gspot").worldPosition(), zorv::Vector3(-1000, 0, 0));
    ASSERT_TRUE(more());  // page 10
    frames(1);
    EXPECT_EQ(entity("Archetype").getAnimation(), "sittinggesture1");
    engine->persistence().engineBranch().set("saveScene", Value(std::string("archetype")));
    finishStory();
    run(3);
    EXPECT_TRUE(switched("archetype", "upslopewoods1"));
    EXPECT_EQ(engine->persistence().common().get("enterNode").numberOr(0), 69);
}

// Turning the page before a waiting step has come: the later page's step
// replaces it, and the ghoul's ambiance waits for a reader still on its page.
TEST_F(Stage, APageTurnedBeforeTheFadesEndDropsTheWaitingStepAndTheGhoulsAmbiance) {
    gourdIntro();
    toFirstPage();
    toPage(1, 4);
    run(1.1);  // the ghoul is in; its ambiance would come 1 s later
    EXPECT_EQ(played("QOV/Ghoul/ghoulEnters"), 1);
    ASSERT_TRUE(more());  // page 5 within that second
    run(3);
    EXPECT_EQ(played("QOV/Ghoul/ghoulAmbiance"), 0);
    toPage(5, 8);
    ASSERT_TRUE(more());  // page 9 before page 8's picture has gone
    run(3);
    EXPECT_EQ(played("QOV/Gourd/gourdLocation"), 0);
    EXPECT_EQ(entity("Gspot").worldPosition(), zorv::Vector3(-1000, 0, 0));
}

TEST_F(Stage, AStoryShorterThanItsStepsNeverReachesTheLaterOnesAndStillLeads) {
    shortenDialog("ARCHETYPE_GOLDMASTERINTRO", 7);
    quests({"Base", "GourdIntro"}, record("GourdIntro", {{"archetypeState", Value(0.0)}}));
    load("archetype");
    toFirstPage();
    finishStory();
    run(4);
    EXPECT_EQ(played("QOV/Gourd/gourdLocation"), 0);
    EXPECT_TRUE(logTexts("log", "Look: a light").empty());
    EXPECT_TRUE(switched("archetype", "upslopewoods1"));
}

// The share button of the trifecta intro's last page comes 2 s after it: a
// story closed by then shows none.
TEST_F(Stage, ADelayedShareAfterTheStoryHasClosedShowsNothing) {
    quests({"Base", "GourdIntro"}, record("GourdIntro", {{"archetypeState", Value(2.0)}}));
    load("archetype");
    toFirstPage();
    toPage(1, 8);
    ASSERT_TRUE(more());  // the end
    run(3);
    EXPECT_EQ(played("QOV/UI/tweetThisButtonAppears"), 0);
}

// ---------------------------------------------------------------- leaving and the resume scene

struct ChapterCase {
    const char* what;
    std::vector<const char*> quests;
    Value data;
    const char* dialog;
    const char* target;
    Value resumeAfter;  // the override once the stage has left ("keep": the one before)
};

TEST_F(Stage, EachIntroClearsTheResumeSceneAsItLeavesAndEachOutroSetsItButTheLast) {
    const Value keep("homecoming");
    const Value stage("archetype");
    const ChapterCase cases[] = {
        {"gourd intro", {"Base", "GourdIntro"}, record("GourdIntro", {{"archetypeState", Value(0.0)}}),
         "ARCHETYPE_GOLDMASTERINTRO", "upslopewoods1", Value()},
        {"trifecta intro", {"Base", "GourdIntro"}, record("GourdIntro", {{"archetypeState", Value(2.0)}}),
         "ARCHETYPE_TRIFECTAINTRO", "mountainmeadow", Value()},
        {"ghoul intro", {"Base", "DefeatTheGhoul"}, Value::table(), "ARCHETYPE_GHOULINTRO", "summittemple2", Value()},
        {"megatome outro", {"Base", "ReturnMegatome"}, Value::table(), "ARCHETYPE_MEGATOMEOUTRO", "titlescreen", stage},
        {"trifecta outro", {"Base", "Concert"}, Value::table(), "ARCHETYPE_TRIFECTAOUTRO", "titlescreen", stage},
        {"ghoul outro", {"Base", "DefeatTheGhoul"}, record("DefeatTheGhoul", {{"defeatedGhoul", Value(true)}}),
         "ARCHETYPE_GHOULOUTRO", "titlescreen", keep},
    };
    for (const ChapterCase& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        quests(c.quests, c.data);
        engine->persistence().engineBranch().set("saveScene", keep);
        load("archetype");
        const bool outro = std::string(c.target) == "titlescreen";
        if (!outro) toFirstPage();
        run(3);
        ASSERT_EQ(logTexts("log", std::string("Starting story: ") + c.dialog).size(), 1u);
        if (outro) {
            EXPECT_EQ(saveScene(), c.resumeAfter) << "written when the starter runs";
        }
        finishStory();
        run(7);
        EXPECT_TRUE(switched("archetype", c.target));
        EXPECT_EQ(saveScene(), c.resumeAfter);
    }
}

struct OutroCase {
    const char* what;
    std::vector<const char*> quests;
    Value data;
    const char* dialog;
    bool seated;
};

TEST_F(Stage, AnOutroTellsItselfAfterTwoSecondsAndSwitchesOnlyOnceTheCurtainsHaveClosed) {
    const OutroCase cases[] = {
        {"megatome outro", {"Base", "ReturnMegatome"}, Value::table(), "ARCHETYPE_MEGATOMEOUTRO", false},
        {"gourd outro", {"Base", "GourdIntro"}, record("GourdIntro", {{"archetypeState", Value(1.0)}}),
         "ARCHETYPE_GOLDMASTEROUTRO", true},
    };
    for (const OutroCase& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        quests(c.quests, c.data);
        // The meadow's trigon is collected (what the gourd outro waits for).
        Value triangles = Value::table();
        triangles.set("mountainmeadow", "gold");
        Value stats = Value::table();
        stats.set("triangles", triangles);
        engine->persistence().common().set("statdata", stats);
        load("archetype");
        frames(1);
        tapOn("Archetype");
        frames(1);
        EXPECT_EQ(entity("Archetype").getAnimation().rfind("tapped", 0) == 0, !c.seated);
        if (c.seated) {
            EXPECT_EQ(entity("Archetype").getAnimation(), "sittingIdle");
        }
        run(0.6);
        tapOn("Archetype");
        run(2);
        const auto opened = logTimes("log", std::string("Starting story: ") + c.dialog);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NEAR(opened.front(), 2.0, 0.05);
        finishStory();
        run(2.5);  // the story's end comes 2 s after the overlay closed
        ASSERT_TRUE(plays("main", "closeCurtains"));
        EXPECT_FALSE(switched("archetype", "titlescreen")) << "while they move";
        run(2);
        EXPECT_TRUE(switched("archetype", "titlescreen"));
        EXPECT_TRUE(engine->log().contains("music", "fadeOutLong theCloud 4 s"));
    }
}

TEST_F(Stage, TheMegatomeOutroUnlocksTheChaptersAchievement) {
    quests({"Base", "ReturnMegatome"});
    load("archetype");
    EXPECT_EQ(logTexts("achievement", "unlocked ACHIEVEMENT_SESSION_1_COMPLETE").size(), 1u);
}

// ---------------------------------------------------------------- no chapter

TEST_F(Stage, AStageNoQuestClaimsSaysSoAndItsPauseMenuStillQuitsToTheTitle) {
    quests({"Base", "UnwellWell"});
    load("archetype");
    run(6);
    EXPECT_TRUE(engine->log().contains("log", "the narrator's stage has no chapter to play"));
    EXPECT_EQ(storyStarts(), 0);
    tapNarratorTwice();
    run(6);
    EXPECT_EQ(storyStarts(), 0);
    engine->input().key("pause");
    run(1);
    tapOn("MessageBox_Button_Right");
    run(3);
    EXPECT_EQ(engine->sceneName(), "titlescreen");
}

}  // namespace
