// The book menu and the logbook view in fixturebag: which books open, their
// badges, the rows at a notch, selecting a row and sharing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Gadgets.h"
#include "engine/Social.h"
#include "game/story/AdventureMegaMenu.h"
#include "game/story/LogBook.h"
#include "game/story/LogbookDatabase.h"
#include "tests/game/story/BagRig.h"

namespace bagtest {
namespace {

using lyrecast::getLogbook;

// The tests walk the player's way to a book: open the bag, tap the megatome, hold the device
// upright to reach page 3, then tap a book's button. The view draws six rows from the book's entry
// list, shifted by the notch of the scroll list. Menu and view work on the logbook record that
// getLogbook returns, so a test prepares a book by changing that record before it goes to the
// menu, and reads the effects of opening a book from it afterwards.
struct View : BagRig {
    void toBookMenu() {
        load();
        openBag();
        run(2.5);
        tap("_Inventory_Item1");
        run(1);
        tilt(270);
        run(1.5);
        ASSERT_EQ(bag().currPage(), 3);
    }
    lyrecast::AdventureMegaMenu& menu() { return *bag().megaMenu(); }
    lyrecast::LogBook& view() { return *menu().theLogBook(); }
    zorv::NotchList& list() { return scene().getAs<zorv::NotchList>("_LogBook_TweetGroup"); }
    zorv::SocialService& social() { return engine->social(); }
    // A press on a row, held for the seconds given and moved by dy screen units, then released.
    void pressRow(int row, double seconds, double dy = 0) {
        zorv::Vector3 at = screenOf("_LogBook_Box" + std::to_string(row));
        engine->input().press(0, at);
        run(seconds);
        // The move comes after the wait, so the length of the press and its distance can be tested
        // apart. With dy at 0 the pointer is sent to the place it already has.
        at.y += dy;
        engine->input().move(0, at);
        engine->input().release(0, at);
        frames(1);
    }
};

TEST_F(View, ABookOfOnlyItsPictureAndFillersCannotOpen) {
    zorv::Value book;
    load();
    book = getLogbook(*engine).get("DEDARUVA");
    // Places 1 to 4 hold the picture and its three fillers, so cutting the list to four leaves
    // nothing to read. The value shares its table with the stored record, and the cut therefore
    // reaches the book that the menu tries to open.
    book.get("entries").asTable().list.resize(4);
    bag().close();
    toBookMenu();
    tap("ADVMM_openDedAruva");
    EXPECT_FALSE(view().isOpen);
    EXPECT_EQ(count("log", "Open: "), 0);
}

TEST_F(View, BadgesShowOnlyForUnreadBooksAndReadingClearsThem) {
    toBookMenu();
    EXPECT_GT(part("ADVMM_notificationRezuze").getAlpha(), 0.5) << "REZUZE holds unread entries";
    EXPECT_EQ(part("ADVMM_notificationDuvOzidi").getAlpha(), 0);
    tap("ADVMM_openRezuze");
    EXPECT_TRUE(view().isOpen);
    EXPECT_EQ(part("ADVMM_notificationRezuze").getAlpha(), 0) << "hidden at once";
    tap("_LogBook_GridButton");
    // The badge vanished on opening, and here the stored count is found cleared as well.
    EXPECT_EQ(getLogbook(*engine).get("REZUZE").get("newNotifications").asNumber(), 0);
    // ARCHETYPE is still unread: the top-level flag stays.
    tap("ADVMM_ExitButton");
    run(2);
    EXPECT_EQ(getLogbook(*engine).get("newNotifications").asNumber(), 1);
    // Zeroing this count by hand does not touch the top-level flag. It takes another visit to the
    // menu and the way out of it to bring the flag to 0.
    getLogbook(*engine).get("ARCHETYPE").set("newNotifications", 0);
    tap("_Inventory_MegaMenu");  // megatome from the menu: a tap goes back to the menu
    run(2);
    ASSERT_EQ(bag().currPage(), 3);
    tilt(0);
    run(2.5);
    EXPECT_EQ(getLogbook(*engine).get("newNotifications").asNumber(), 0);
}

TEST_F(View, AtNotchZeroThePictureCoversRowsOneToFourAndTheNewestEntryIsInRowFive) {
    load();
    // With a count of 1 just the newest entry is unread, which is why row 5 is drawn white and row
    // 6 grey further down.
    getLogbook(*engine).get("REZUZE").set("newNotifications", 1);
    bag().close();
    run(1);
    toBookMenu();
    tap("ADVMM_openRezuze");
    EXPECT_EQ(getLogbook(*engine).get("REZUZE").get("entries").asTable().list.size(), 8u);
    // Entries are numbered from 1, so 0 is free to mean that a row has no text entry of its own.
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(view().rowEntry(r), 0) << r;
    EXPECT_EQ(view().rowEntry(5), 5);
    EXPECT_EQ(view().rowEntry(6), 6);
    EXPECT_EQ(part("_LogBook_PicBox1").getAlpha(), 1);
    EXPECT_EQ(part("_LogBook_Text5").getText(), "The path bends west past the stones. ") << "cut at the #";
    EXPECT_EQ(part("_LogBook_Box5").getColour(), zorv::Colour(255, 255, 255, 255)) << "unread";
    EXPECT_EQ(part("_LogBook_Box6").getColour(), zorv::Colour(224, 224, 224, 255)) << "read";
    EXPECT_EQ(part("_LogBook_Avatar6").getAnimation(), "tweetIconCairn") << "the page's own icon";
    EXPECT_EQ(part("_LogBook_Avatar5").getAnimation(), "tweetIconDarkMoon") << "the moon it was written at";
    // Five entries fit without scrolling, so eight allow three notches: 5 - 8 = -3.
    EXPECT_EQ(list().minNotch(), -3);
    // A row shows the entry of its own number minus the notch. At -2, row 3 shows entry 3 + 2 = 5
    // and row 6 shows entry 8, while row 1 falls on place 3, a filler.
    list().snapToNotch(-2);
    EXPECT_EQ(view().rowEntry(1), 0) << "a filler in row 1 draws the picture above";
    EXPECT_EQ(view().rowEntry(3), 5);
    EXPECT_EQ(view().rowEntry(6), 8);
}

TEST_F(View, ABookScrollsOnlyPastFiveEntries) {
    struct Case {
        int entries;
        int lowest;
    };
    // The lowest notch is 5 minus the number of entries: 5 gives 0 and no scrolling, 6 gives -1
    // and 8 gives -3.
    for (const Case c : {Case{5, 0}, Case{6, -1}, Case{8, -3}}) {
        SetUp();
        load();
        zorv::Table& entries = getLogbook(*engine).get("REZUZE").get("entries").asTable();
        entries.list.resize(static_cast<std::size_t>(c.entries));
        bag().close();
        run(1);
        toBookMenu();
        tap("ADVMM_openRezuze");
        EXPECT_EQ(list().minNotch(), c.lowest) << c.entries;
    }
}

TEST_F(View, OnlyAQuickStillUncrossedPressSelectsARow) {
    struct Case {
        const char* what;
        double seconds, dy;
        bool selects;
    };
    // The cases enclose both limits: 0.1 s selects and 0.3 s does not, a move of 4 units selects
    // and one of 5 does not. Time and distance are varied one at a time, so a failure names its
    // rule.
    const Case cases[] = {
        {"quick", 0.1, 0, true}, {"held too long", 0.3, 0, false}, {"moved", 0.1, 5, false}, {"moved a little", 0.1, 4, true}};
    for (const Case& c : cases) {
        SetUp();
        toBookMenu();
        tap("ADVMM_openRezuze");
        pressRow(5, c.seconds, c.dy);
        EXPECT_EQ(view().selectedEntry().has_value(), c.selects) << c.what;
    }
    // A notch passed during the press cancels it.
    SetUp();
    toBookMenu();
    tap("ADVMM_openRezuze");
    engine->input().press(0, screenOf("_LogBook_Box5"));
    frames(1);
    // The notch is reported by hand while the press is still down. The press is short and does not
    // move, so neither of the other two rules can be what prevents the selection.
    list().onNotchPassed(-1);
    engine->input().release(0, screenOf("_LogBook_Box5"));
    frames(1);
    EXPECT_FALSE(view().selectedEntry());
}

TEST_F(View, OneSharePressPostsOnceAndTheButtonResetsAfterTheResult) {
    toBookMenu();
    tap("ADVMM_openRezuze");
    engine->persistence().twitter().set(zorv::SocialService::kUsernameKey, "reader");
    list().snapToNotch(-1);  // the cairn, entry 6, in row 5 (row 6 takes no taps)
    pressRow(5, 0.1);
    ASSERT_EQ(view().selectedEntry(), 6);
    run(0.5);
    tap("_LogBook_tweet");
    // The second tap arrives while the first post is still waiting for its reply, and it must not
    // publish again.
    tap("_LogBook_tweet");
    ASSERT_EQ(social().published().size(), 1u);
    EXPECT_EQ(social().published()[0], "Someone stacked these cairns long before me. #Lyrecast");
    EXPECT_TRUE(view().posting());
    run(30);
    EXPECT_EQ(social().published().size(), 1u) << "a post waits for ever, and no second one starts";
    // The post stays open until the service answers, however long that takes, so the test gives
    // the answer itself.
    social().replySucceeded();
    frames(1);
    EXPECT_EQ(count("log", "success! Someone stacked"), 1);
    EXPECT_EQ(part("_LogBook_tweet").getText(), "Tweeted!");
    // The words of success stand for a while before the button takes its first text back, so the
    // reset is looked for 2.5 s later and not on the next frame.
    run(2.5);
    EXPECT_FALSE(view().posting());
    EXPECT_EQ(part("_LogBook_tweet").getText(), "Tweet this");
}

TEST(AgeText, TheAgeOfAnEntrySelectsItsWords) {
    struct Case {
        std::int64_t age;
        const char* key;
    };
    // The age is the second argument minus the first, in seconds. A limit belongs to the longer
    // age: 179 is still MOON_TIME_1 and 180 is MOON_TIME_2, just as 31535999 is MOON_TIME_5 and
    // 31536000 is MOON_TIME_6. A negative age, which a clock set back can give, counts as the
    // newest.
    const Case cases[] = {{-5, "MOON_TIME_1"},       {179, "MOON_TIME_1"},       {180, "MOON_TIME_2"},
                          {1799, "MOON_TIME_2"},     {10799, "MOON_TIME_3"},     {2591999, "MOON_TIME_4"},
                          {31535999, "MOON_TIME_5"}, {31536000, "MOON_TIME_6"}};
    for (const Case& c : cases) EXPECT_EQ(lyrecast::getDorranTimeText(1000000000, 1000000000 + c.age), c.key) << c.age;
}

TEST(MoonIcon, EverySegmentHasItsIconAndOthersNone) {
    EXPECT_EQ(lyrecast::moonIcon(0)->second, "tweetIconDarkMoon");
    EXPECT_EQ(lyrecast::moonIcon(4)->second, "tweetIconBrightMoon");
    EXPECT_EQ(lyrecast::moonIcon(7)->first, "adventureUI");
    // The segments run from 0 to 7. A number on either side gives an empty result, not a default
    // icon, so callers have to test it before use.
    EXPECT_FALSE(lyrecast::moonIcon(8));
    EXPECT_FALSE(lyrecast::moonIcon(-1));
}

TEST_F(View, OlderEntriesWithoutMoonOrTimeShowNoAgeAndNoMoon) {
    load();
    zorv::Value book = getLogbook(*engine).get("REZUZE");
    // The entries stay as they are and just the two lists beside them are emptied. Row 5 must
    // therefore still show entry 5, with a blank age and an invisible moon.
    book.set("moon", zorv::Value::table());
    book.set("timestamps", zorv::Value::table());
    bag().close();
    run(1);
    toBookMenu();
    tap("ADVMM_openRezuze");
    EXPECT_EQ(view().rowEntry(5), 5);
    EXPECT_EQ(part("_LogBook_TimeText5").getText(), "");
    EXPECT_EQ(part("_LogBook_Avatar5").getAlpha(), 0);
}

}  // namespace
}  // namespace bagtest
