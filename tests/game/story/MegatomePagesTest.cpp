// The megatome pages in fixturebag: the tap and tilt rules, the back key, the
// progress display's bars and the moon text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Platform.h"
#include "engine/TempDir.h"
#include "engine/Text.h"
#include "game/runtime/Statistics.h"
#include "game/story/AdventureMegaMenu.h"
#include "game/story/LogBook.h"
#include "tests/game/story/BagRig.h"

namespace bagtest {
namespace {

// The bag's pages are walked through by tap, tilt and back key: page 1 is the bag, 2 the megatome
// and 3 the book menu. Which input leaves the megatome depends on the page it was entered from, so
// currPage and prevPage together decide what a tap or tilt does. Changes take time, and the tests
// let the engine run before they read the page. The later tests check what the pages display:
// gourd bars, which grow once and then count as seen, trigons and the moon text.
struct Pages : BagRig {
    // Opens the bag and, once its activation has been shown, the megatome.
    void toMegatome() {
        load();
        openBag();
        run(2.5);
        tap("_Inventory_Item1");
        run(1);
        ASSERT_EQ(bag().currPage(), 2);
    }
    void toBookMenu() {
        toMegatome();
        tilt(270);
        run(1.5);
        ASSERT_EQ(bag().currPage(), 3);
    }
    lyrecast::LogBook& view() { return *bag().megaMenu()->theLogBook(); }
};

TEST_F(Pages, AMegatomeTapBeforeItsActivationOnlyReportsTheUse) {
    load();
    openBag();
    std::string used;
    bag().onUseItem = zorv::Fn<void(const std::string&)>([&](const std::string& n) { used = n; });
    // Tapped straight after the bag opens, without the 2.5 s that toMegatome waits. The owner
    // still hears of the use, but the page stays at 1.
    tap("_Inventory_Item1");
    run(1);
    EXPECT_EQ(used, "megatomeItem");
    EXPECT_EQ(bag().currPage(), 1);
    EXPECT_EQ(count("log", "opening megatome"), 0);
}

TEST_F(Pages, TheMegatomeOpensFromItsSlotAndTheHeroHoldsItUp) {
    toMegatome();
    EXPECT_EQ(bag().prevPage(), 1);
    EXPECT_FALSE(hero().isActive);
    EXPECT_EQ(hero().getEntity().getAnimation(), "showMegatome");
    EXPECT_FALSE(bag().showButtonActive());
    // The hero's loss of control leaves the megatome page open.
    EXPECT_TRUE(bag().inventoryActive());
}

struct TiltCase {
    double degrees;
    int page;  // where a report of the angle leads
};

TEST_F(Pages, OnTheMegatomeFromTheBagOnlyAnUprightDeviceTurnsToTheBookMenu) {
    // The limits themselves are outside: the page turns for angles above 265 and below 275. So 265
    // stays on page 2, 265.5 and 274.5 turn to 3, and 275 stays.
    const TiltCase cases[] = {{265, 2}, {265.5, 3}, {270, 3}, {274.5, 3}, {275, 2}, {10, 2}, {350, 2}, {180, 2}};
    for (const TiltCase& c : cases) {
        // Begun afresh for each angle, because a case that turned the page would leave the next
        // one on page 3.
        SetUp();
        toMegatome();
        tilt(c.degrees);
        run(1.5);
        EXPECT_EQ(bag().currPage(), c.page) << c.degrees;
    }
}

TEST_F(Pages, OnTheBookMenuOnlyALandscapeDeviceReturnsToTheAdventure) {
    // Landscape lies around 0 and wraps past 360: below 15 or above 345. So 14.5 and 345.5 lead
    // back to page 1, while 15 and 345 themselves stay on the menu.
    const TiltCase cases[] = {{14.5, 1}, {15, 3}, {345, 3}, {345.5, 1}, {0, 1}, {300, 3}};
    for (const TiltCase& c : cases) {
        SetUp();
        toBookMenu();
        tilt(c.degrees);
        run(2);
        EXPECT_EQ(bag().currPage(), c.page) << c.degrees;
        // Back in the adventure the bag closes 0.1 s after the change.
        EXPECT_EQ(bag().inventoryActive(), c.page != 1) << c.degrees;
    }
}

TEST_F(Pages, TheWayBackFromTheBookMenuByTapGoesThroughTheMegatome) {
    toBookMenu();
    tap("ADVMM_ExitButton");
    run(2);
    ASSERT_EQ(bag().currPage(), 2);
    // The previous page is what changes the rules. Entered from the menu, the megatome ignores
    // portrait and leaves on landscape, the reverse of a megatome entered from the bag.
    EXPECT_EQ(bag().prevPage(), 3);
    tilt(270);  // portrait changes nothing on a megatome entered from the menu
    run(1.5);
    EXPECT_EQ(bag().currPage(), 2);
    tilt(0);
    run(2.5);
    EXPECT_EQ(bag().currPage(), 1);
    EXPECT_FALSE(bag().inventoryActive());
}

TEST_F(Pages, ATapOnTheMegatomePageReturnsToTheBagAndFreesTheHero) {
    toMegatome();
    tilt(5);  // landscape changes nothing here
    run(0.5);
    EXPECT_EQ(bag().currPage(), 2);
    tap("_Inventory_MegaMenu");
    run(2);
    EXPECT_EQ(bag().currPage(), 1);
    EXPECT_FALSE(bag().inventoryActive());
    EXPECT_TRUE(hero().isActive);
    EXPECT_TRUE(hero().userControl);
}

TEST_F(Pages, TheMegatomePageTakesNoTapOnTheBagPage) {
    load();
    openBag();
    run(2.5);
    // Even with this number set by hand the tap must do nothing, because the current page is still
    // 1.
    bag().itemSelectNum = 2;
    tap("_Inventory_MegaMenu");
    run(1);
    EXPECT_EQ(bag().currPage(), 1);
    EXPECT_EQ(count("log", "opening megatome"), 0);
}

TEST_F(Pages, TheBackKeyTurnsPagesAndClosesOnlyAnOpenBook) {
    toMegatome();
    engine->input().key("back");
    run(2);
    EXPECT_EQ(bag().currPage(), 1);
    EXPECT_FALSE(bag().inventoryActive());

    SetUp();
    toBookMenu();
    tap("ADVMM_openRezuze");
    ASSERT_TRUE(view().isOpen);
    // One press undoes one step: the open book closes and the menu stays at page 3. The next
    // press, with no book open, leaves the menu for the bag.
    engine->input().key("back");
    run(1);
    EXPECT_FALSE(view().isOpen);
    EXPECT_EQ(bag().currPage(), 3);
    engine->input().key("back");
    run(2.5);
    EXPECT_EQ(bag().currPage(), 1);
    EXPECT_FALSE(bag().inventoryActive());
}

TEST_F(Pages, NewGourdsGrowTheirBarsUntilTheBookMenuHasSettled) {
    load();
    auto stats = lyrecast::getStats(rt());
    // The two pink gourds come from different scenes, as a scene counts for one gourd.
    stats->addGourd("fixturemeadow", "pink");
    stats->addGourd("fixtureexita", "pink");
    openBag();
    EXPECT_TRUE(bag().playProgress());
    const double barScale = 4.0;
    // New gourds are left out of the bar until it grows on the book menu, so with none seen before
    // it starts at 0.
    EXPECT_NEAR(part("_Inventory_PinkBar").getScale().y, 0, 1e-9);
    EXPECT_NEAR(part("_Inventory_BlueBarComplete").getScale().y, barScale, 1e-9);
    // Closing the bag without having reached the book menu must not mark the gourds as seen, so
    // the growth is still due when it opens again.
    bag().close();
    run(1);
    openBag();
    EXPECT_TRUE(bag().playProgress()) << "not seen yet";
    run(2.5);
    tap("_Inventory_Item1");
    run(1);
    tilt(270);
    run(3);
    ASSERT_EQ(bag().currPage(), 3);
    EXPECT_EQ(count("sound", "play QOV/UI/progressBar"), 1);
    tilt(0);
    run(3);
    openBag();
    EXPECT_FALSE(bag().playProgress());
    // The gourds now count as seen, so the bar stands at its height from the start: 2 of 5 gourds
    // at a full scale of 4 give 1.6.
    EXPECT_NEAR(part("_Inventory_PinkBar").getScale().y, 2.0 / 5 * barScale, 1e-9);
}

// Each colour's bar as the book menu comes up and once it has settled.
struct BarCase {
    const char* colour;
    const char* bar;
    int seen, fresh;  // gourds seen on an earlier page and newly collected
};

TEST_F(Pages, OnTheBookMenuTheBarsGrowToTheirGourdsAndTheTiltControlTurnsBack) {
    const BarCase cases[] = {{"pink", "_Inventory_PinkBar", 0, 2},
                             {"blue", "_Inventory_BlueBar", 1, 1},
                             {"gold", "_Inventory_GoldBar", 3, 0}};
    const double barScale = 4.0;
    load();
    auto stats = lyrecast::getStats(rt());
    // One gourd a scene: each gets a scene of its own.
    auto gourdScene = [](const BarCase& c, int i) { return std::string(c.colour) + "woods" + std::to_string(i); };
    for (const BarCase& c : cases)
        for (int i = 0; i < c.seen; ++i) stats->addGourd(gourdScene(c, i), c.colour);
    // This call draws the line between seen and fresh: gourds added before it count as seen and
    // those added after it as new. Moving it would change the heights the bars start from.
    stats->resetNewGourds();
    for (const BarCase& c : cases)
        for (int i = c.seen; i < c.seen + c.fresh; ++i) stats->addGourd(gourdScene(c, i), c.colour);
    openBag();
    run(2.5);
    tap("_Inventory_Item1");
    run(1);
    ASSERT_EQ(bag().currPage(), 2);
    tilt(270);  // upright: the tilt control stands at 270 degrees
    // Short enough to catch the control while it is still turning from 270 to 360. By the end of
    // the change it would be at rest and the angle would show no movement.
    run(0.4);
    const double turning = scene().getAs<zorv::GravityGroup>("_Inventory_Tilt").getRotation();
    EXPECT_GT(turning, 300) << "half-way back to its rest angle of 360";
    EXPECT_LT(turning, 360);
    run(0.5);
    ASSERT_EQ(bag().currPage(), 3);
    // Just the seen gourds count here: pink 0, blue 1 / 5 * 4 = 0.8, gold 3 / 5 * 4 = 2.4. After
    // growing, pink and blue both stand at 1.6, and gold, with nothing fresh, stays at 2.4.
    for (const BarCase& c : cases)
        EXPECT_NEAR(part(c.bar).getScale().y, c.seen / 5.0 * barScale, 1e-9) << c.colour << " as the menu comes up";
    run(4);
    for (const BarCase& c : cases)
        EXPECT_NEAR(part(c.bar).getScale().y, (c.seen + c.fresh) / 5.0 * barScale, 1e-9) << c.colour << " grown";
    EXPECT_EQ(stats->getNewGourdPercentage("pink"), 0) << "seen once the menu has settled";
}

TEST_F(Pages, ACompletedTrigonTakesItsColour) {
    load();
    lyrecast::getStats(rt())->addTriangle("fixtureexita", "gold");
    openBag();
    EXPECT_EQ(part("_Inventory_TriangleRight").getColour(), zorv::Colour(252, 255, 155, 255));
    EXPECT_NE(part("_Inventory_TriangleLeft").getColour(), zorv::Colour(255, 209, 157, 255));
}

struct MoonCase {
    double ageDays;  // into the month at the device time
    bool synced;
    const char* text;
};

TEST_F(Pages, TheMoonTextCountsTheDaysToTheNextDarkOrBrightMoon) {
    // Days are whole days, cut and not rounded. In a month of about 29.5 days, an age of 22.1
    // leaves 7.4 and reads 7, and 27.6 leaves 1.9 and reads 1. The bright moon comes at about
    // 14.8, so 5.0 leaves 9.8 and reads 9.
    const MoonCase cases[] = {
        {0.5, true, "Tonight is the dark moon"},
        {14.8, true, "Tonight is the bright moon"},
        {27.6, true, "Dark moon in 1 day"},
        {22.1, true, "Dark moon in 7 days"},
        {5.0, true, "Bright moon in 9 days"},
        {12.8, true, "Bright moon in 1 day"},
        {5.0, false, "The moon has lost track of time"},
    };
    for (const MoonCase& c : cases) {
        load();
        engine->platform().setDeviceTime(zorv::kDarkMoonEpoch + static_cast<std::int64_t>(c.ageDays * 86400));
        engine->syncMoonSegment();
        // Four of eight segments away is the opposite side of the month, so the stored moon surely
        // disagrees with the clock. The remainder keeps it within 0 to 7, as when 6 becomes 2.
        if (!c.synced) engine->setMoonSegment((engine->moonSegment() + 4) % 8);
        // The text is made from the clock and the segment as they stand at this call, so both have
        // to be set first.
        bag().initStatDisplay();
        EXPECT_EQ(part("_Inventory_MoonCountDown").getText(), c.text) << c.ageDays;
    }
}

TEST_F(Pages, InJapaneseTheMoonTextHasNoSpaces) {
    // The game data is copied so that a Japanese text file can be added without changing the data
    // other tests read. It holds the English texts, so what differs in the result comes from the
    // language rules and not from a translation.
    testutil::TempDir dir;
    std::filesystem::copy(LYRECAST_DATA_DIR, dir.path(), std::filesystem::copy_options::recursive);
    dir.write("text/ja.json", testutil::TempDir::read(dir.file("text/en.json")));
    zorv::EngineOptions o;
    o.dataDir = dir.path().string();
    o.fps = kFps;
    // This engine replaces the one from SetUp, so the frame rate, language and script factory have
    // to be given again before the scene loads.
    engine = std::make_unique<zorv::Engine>(o);
    engine->locale().setLanguage("ja");
    engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    load();
    engine->platform().setDeviceTime(zorv::kDarkMoonEpoch + static_cast<std::int64_t>(22.1 * 86400));
    engine->syncMoonSegment();
    bag().initStatDisplay();
    // The spaces around the number are gone and the digit is full width, while the space inside
    // "Dark moon" belongs to the text itself and stays.
    EXPECT_EQ(part("_Inventory_MoonCountDown").getText(), "Dark moon in７days");
    EXPECT_EQ(part("_Inventory_quitText").getFontScale(), 0.85);
}

}  // namespace
}  // namespace bagtest
