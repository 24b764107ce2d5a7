// The credits: the narrator's log of his animations, the story begun at the
// second click-up only, the figures brought in page by page and kept, and
// the way back to the title by the Info button, the back key or the story's
// end, run once whichever starts it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "scenes/archetype/StageRig.h"

namespace {

const std::vector<std::string> kFigures = {"quillfen", "pell",     "zorv",  "dorran",  "ambrel",
                                           "ivek",     "marlo",    "orvandelle", "teodric", "cavell",
                                           "brannoc",  "pemrin",   "torvid"};

struct Credits : stagerig::StageRig {
    void begin() {
        tapNarratorTwice();
        run(1.5);  // the background in, the first page shown
    }
    std::set<std::string> shownFigures() {
        std::set<std::string> shown;
        for (const auto& f : kFigures)
            if (entity(f).getAlpha() > 0.99) shown.insert(f);
        return shown;
    }
    int curtains() { return played("QOV/Archetype/curtainsClose"); }
    // The back key. The scene's pause menu takes it too: once its box has
    // faded in and paused the game, the key again answers No and the game goes on.
    void back() {
        engine->input().key("back");
        frames(1);
    }
    void leavePauseMenu() {
        run(1);
        if (engine->isLuaGamePaused()) back();
    }
    int switches() { return static_cast<int>(logTexts("scene", "switch credits -> titlescreen").size()); }
    // The Info button and the back key once more, then frames until the switch.
    void controlsAgainUntilTheSwitch() {
        tapOn("InfoButton");
        back();
        leavePauseMenu();
        for (int i = 0; i < 4 * kFps && switches() == 0; ++i) frames(1);
    }
};

TEST_F(Credits, TheNarratorLogsEachAnimationAndOnlyTheSecondClickUpBeginsTheStory) {
    load("credits");
    EXPECT_TRUE(engine->audio().isCueActive("Info"));
    tapOn("Archetype");
    EXPECT_EQ(logTexts("log", "archetype:animate"), std::vector<std::string>{"archetype:animate tapped 4 standingWaiting"});
    run(0.6);
    EXPECT_EQ(storyStarts(), 0);
    tapOn("Archetype");
    EXPECT_EQ(storyStarts(), 1);
    run(1.5);
    EXPECT_EQ(logTexts("log", "archetype:animate gesture").size(), 1u);  // the first page's gesture
    EXPECT_EQ(played("QOV/record/LogoHit"), 1);
    EXPECT_EQ(played("QOV/UI/dialogStart"), 1) << "the story's own sound";
    run(0.6);
    tapNarratorTwice();  // third and fourth click-ups
    run(1);
    EXPECT_EQ(storyStarts(), 1);
}

// Figures stay once faded in: after page n the stage holds every figure of
// the pages up to n.
TEST_F(Credits, TheFiguresComeInByPageAndStay) {
    struct Step {
        int page;
        std::set<std::string> shown;
    };
    const Step steps[] = {
        {2, {}},
        {3, {"quillfen"}},
        {5, {"quillfen", "pell", "zorv"}},
        {7, {"quillfen", "pell", "zorv"}},
        {11, {"quillfen", "pell", "zorv", "dorran", "ambrel", "ivek", "marlo"}},
        {18, {"quillfen", "pell", "zorv", "dorran", "ambrel", "ivek", "marlo", "orvandelle", "teodric", "cavell",
              "brannoc"}},
        {23, {"quillfen", "pell", "zorv", "dorran", "ambrel", "ivek", "marlo", "orvandelle", "teodric", "cavell",
              "brannoc", "pemrin", "torvid"}},
    };
    load("credits");
    begin();
    int page = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE("page " + std::to_string(s.page));
        for (; page < s.page; ++page) ASSERT_TRUE(more());
        run(1.2);
        EXPECT_EQ(shownFigures(), s.shown);
        if (s.page == 11) {
            EXPECT_EQ(entity("marlo").getAnimation(), "equip");
        }
    }
}

TEST_F(Credits, AShorterStoryNeverBringsTheLaterFiguresIn) {
    shortenDialog("ARCHETYPE_CREDITS", 10);
    load("credits");
    begin();
    for (int p = 1; p < 10; ++p) ASSERT_TRUE(more());
    ASSERT_TRUE(more());  // the end
    run(5);
    EXPECT_EQ(curtains(), 1);
    for (const char* late : {"marlo", "orvandelle", "torvid"}) EXPECT_LT(entity(late).getAlpha(), 1) << late;
    EXPECT_EQ(entity("ivek").getAlpha(), 1);
}

struct WayBack {
    const char* what;
    std::function<void(Credits&)> before;  // where the credits are when the way back begins
    bool byKey;                            // the back key, else the Info button
};

// The way back, begun by the button or the key before, during or after the
// story, closes the curtains once and switches once; what comes later (the
// story's end, the other control) starts nothing again.
TEST_F(Credits, TheWayBackRunsOnceWhicheverStartsItAndWhenever) {
    const auto during = [](Credits& c) {
        c.begin();
        ASSERT_TRUE(c.more());
    };
    // The last page shown: the story's end follows the way back while the curtains close.
    const auto lastPage = [](Credits& c) {
        c.begin();
        for (int p = 1; p < 23; ++p) ASSERT_TRUE(c.more());
    };
    const WayBack cases[] = {
        {"the button before the story", [](Credits&) {}, false},
        {"the key before the story", [](Credits&) {}, true},
        {"the button during the story", during, false},
        {"the key during the story", during, true},
        {"the button on the last page", lastPage, false},
        {"the key on the last page", lastPage, true},
    };
    for (const WayBack& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        load("credits");
        c.before(*this);
        const int storiesBefore = storyStarts();
        if (c.byKey)
            back();
        else
            tapOn("InfoButton");
        EXPECT_EQ(curtains(), 1);
        EXPECT_TRUE(plays("main", "closeCurtains"));
        // Everything else that could start it again, in the curtains' time.
        more();
        controlsAgainUntilTheSwitch();
        EXPECT_EQ(curtains(), 1);
        EXPECT_EQ(switches(), 1);
        EXPECT_EQ(storyStarts(), storiesBefore);
        run(3);
        EXPECT_EQ(engine->sceneName(), "titlescreen");
    }
}

// The story's own end, with nothing pressed, leads back too; the button and
// the key pressed after it start nothing again.
TEST_F(Credits, TheStorysEndLeadsBackAndTheControlsAfterItStartNothing) {
    load("credits");
    begin();
    for (int p = 1; p < 23; ++p) ASSERT_TRUE(more());
    ASSERT_TRUE(more());  // the end
    run(3);               // 2 s after the overlay closed
    ASSERT_EQ(curtains(), 1);
    controlsAgainUntilTheSwitch();
    EXPECT_EQ(curtains(), 1);
    EXPECT_EQ(switches(), 1);
    EXPECT_TRUE(logTexts("music", "stop Info").size() == 1u) << "the music stopped at the switch";
}

// The story ending while the curtains close (slow curtains here, so that the
// story's end surely comes before they have closed) starts nothing again.
TEST_F(Credits, TheStorysEndWhileTheCurtainsCloseStartsNothingAgain) {
    ownData("scenes/credits.json",
            [](nlohmann::json& credits) { credits["actions"]["closeCurtains"]["elements"][0]["duration"] = 8.0; });
    load("credits");
    begin();
    for (int p = 1; p < 23; ++p) ASSERT_TRUE(more());
    tapOn("InfoButton");
    ASSERT_TRUE(more());  // the story's end
    for (int i = 0; i < 10 * kFps && switches() == 0; ++i) frames(1);
    const auto done = logTimes("log", "storydone");
    const auto switched = logTimes("scene", "switch credits -> titlescreen");
    ASSERT_EQ(done.size(), 1u);
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_LT(done.front() + 2, switched.front()) << "the story's end came while the curtains closed";
    EXPECT_EQ(curtains(), 1);
}

}  // namespace
