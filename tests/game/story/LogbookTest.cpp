// The logbook store over the game's own dialog data: a fresh save, additions
// to picture and text books, refusals, and books of older saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "game/story/LogbookDatabase.h"

using namespace lyrecast;

namespace {

// Dialogs are added to books in the save's logbook record, and the lists that result are read
// back. A book keeps its entries, moons and timestamps in parallel lists, so a place must mean the
// same entry in all three. Picture books take new pages at place five, below the picture and its
// fillers, and text books take them at the end. Unread pages are counted per book, with a flag and
// a bloops count on the record itself. The device time is fixed to this value so that timestamps
// can be compared exactly.
constexpr std::int64_t kNow = 1700000000;

struct LogbookStore : ::testing::Test {
    // The options are filled in by a lambda called on the spot, because the engine is built with
    // the members, before the constructor's body could set them.
    zorv::Engine engine{[] {
        zorv::EngineOptions o;
        o.dataDir = LYRECAST_DATA_DIR;
        return o;
    }()};

    LogbookStore() {
        engine.platform().setDeviceTime(kNow);
        engine.persistence().enterScene("fixturestory");
    }
    zorv::Value book(const std::string& name) { return getLogbook(engine).get(name); }
    // A list of the book as texts ("-1" for a filler, "nil" for a padded place).
    std::vector<std::string> list(const std::string& name, const char* field) {
        // Strings are kept, nil becomes "nil", and numbers pass through long long so that a filler
        // reads "-1" and not "-1.000000".
        std::vector<std::string> out;
        for (const auto& v : book(name).get(field).asTable().list)
            out.push_back(v.isString() ? v.asString() : v.isNil() ? "nil" : std::to_string(static_cast<long long>(v.asNumber())));
        return out;
    }
    double count(const std::string& name) { return book(name).get("newNotifications").asNumber(); }
};

TEST_F(LogbookStore, AFreshSaveHoldsFivePictureBooksWithTheFoundationsOfTwoNotified) {
    struct Row {
        const char* book;
        std::vector<std::string> entries;
        double count;
    };
    // The second page of SCYTHIAN_FOUNDATION stands above the first because additions to a picture
    // book go in at place five and push earlier ones down. Its two pages also account for the
    // count of 2.
    const Row rows[] = {
        {"DEDARUVA", {"DEDARUVA_AVATAR", "-1", "-1", "-1", "DEDARUVA_FOUNDATION"}, 0},
        {"REZUZE", {"REZUZE_AVATAR", "-1", "-1", "-1", "SCYTHIAN_FOUNDATION__1", "SCYTHIAN_FOUNDATION"}, 2},
        {"ARCHETYPE", {"ARCHETYPE_AVATAR", "-1", "-1", "-1", "ARCHETYPE_FOUNDATION"}, 1},
        {"DUVOZIDI", {"DOG_AVATAR", "-1", "-1", "-1", "DUVOZIDI_FOUNDATION"}, 0},
        {"GIRL", {"GIRL_AVATAR", "-1", "-1", "-1", "GIRL_FOUNDATION"}, 0},
    };
    // Set before the logbook is first asked for, so a moon of 0 in the default books shows that
    // they do not take the current segment.
    engine.setMoonSegment(5);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.book);
        EXPECT_EQ(list(r.book, "entries"), r.entries);
        EXPECT_EQ(count(r.book), r.count);
        EXPECT_TRUE(book(r.book).get("hasPicture").asBool());
        EXPECT_EQ(list(r.book, "moon").size(), r.entries.size());
        EXPECT_EQ(list(r.book, "timestamps"), std::vector<std::string>(r.entries.size(), std::to_string(kNow)));
        EXPECT_EQ(list(r.book, "moon")[0], "0");
    }
    const zorv::Value record = getLogbook(engine);
    // This is a flag and not a sum: it is 1 although three pages are unread. The sum is in bloops,
    // 2 for REZUZE plus 1 for ARCHETYPE.
    EXPECT_EQ(record.get("newNotifications").asNumber(), 1);
    EXPECT_EQ(record.get("bloops").asNumber(), 3);
    EXPECT_EQ(engine.persistence().common().get(kLogbookKey), record) << "the record lives in the save tree";
}

TEST_F(LogbookStore, AThreePageDialogStandsLastPageFirstAtPositionFive) {
    zorv::Value record = getLogbook(engine);
    // The default books have already raised both values. Zeroed here, they show what this one
    // addition does.
    record.set("newNotifications", 0);
    record.set("bloops", 0);
    engine.setMoonSegment(4);
    // The pages go in one by one at place five: FIXTURE_STORY, then __1 above it, then __2 above
    // that. The foundation moves from place 5 to place 8, index 7, and its moon has to move with
    // it.
    addLogBookEntry(engine, "DEDARUVA", "FIXTURE_STORY");
    const std::vector<std::string> entries = list("DEDARUVA", "entries");
    EXPECT_EQ(std::vector<std::string>(entries.begin() + 4, entries.end()),
              (std::vector<std::string>{"FIXTURE_STORY__2", "FIXTURE_STORY__1", "FIXTURE_STORY", "DEDARUVA_FOUNDATION"}));
    EXPECT_EQ(list("DEDARUVA", "moon")[4], "4");
    EXPECT_EQ(list("DEDARUVA", "moon")[7], "0") << "the older entry keeps its place in every list";
    EXPECT_EQ(count("DEDARUVA"), 3);
    EXPECT_EQ(record.get("newNotifications").asNumber(), 1);
    EXPECT_EQ(record.get("bloops").asNumber(), 3);
}

TEST_F(LogbookStore, DuplicatesUnnotifiedAdditionsAndMissingIdsChangeNoCount) {
    // Three pages join the five places of the default book, 5 + 3 = 8, while false keeps the
    // unread count at 0.
    addLogBookEntry(engine, "GIRL", "FIXTURE_STORY", false);
    EXPECT_EQ(list("GIRL", "entries").size(), 8u) << "stored without notice";
    EXPECT_EQ(count("GIRL"), 0);
    // The record is shared, so a plain copy would change along with it and the comparisons below
    // could not fail. The deep copy keeps the earlier state.
    const zorv::Value before = getLogbook(engine).deepCopy();
    addLogBookEntry(engine, "GIRL", "FIXTURE_STORY", true);
    EXPECT_TRUE(zorv::Value::deepEqual(getLogbook(engine), before)) << "a duplicate changes nothing";
    EXPECT_FALSE(addLogBookEntry2(engine, "GIRL", "NO_SUCH_DIALOG"));
    EXPECT_TRUE(engine.log().contains("log", "no entry id NO_SUCH_DIALOG"));
    EXPECT_TRUE(zorv::Value::deepEqual(getLogbook(engine), before));
}

// A dialog's pages end where the next page is missing: that is how every
// dialog ends, so only a dialog missing itself is logged as missing.
TEST_F(LogbookStore, TheEndOfADialogsPagesIsNoMissingEntry) {
    auto missingLines = [this] {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match at the start of the text alone, which
        // makes this a prefix test.
        for (const std::string& text : engine.log().texts("log"))
            if (text.rfind("no entry id ", 0) == 0) out.push_back(text);
        return out;
    };
    // Called for its effect: the default books are built now, so a line logged while their pages
    // are counted would be caught as well.
    getLogbook(engine);  // the default books, one page and two pages each
    addLogBookEntry(engine, "DEDARUVA", "FIXTURE_STORY");   // three pages
    addLogBookEntry(engine, "DEDARUVA", "FIXTURE_TALK");    // one page
    addLogBookEntry(engine, "GIRL", "TEST_GREETING");       // pages 0, 1 and 2 given apart
    EXPECT_EQ(list("DEDARUVA", "entries")[4], "FIXTURE_TALK");
    EXPECT_EQ(missingLines(), std::vector<std::string>{});
    addLogBookEntry(engine, "GIRL", "NO_SUCH_DIALOG");
    EXPECT_EQ(missingLines(), std::vector<std::string>{"no entry id NO_SUCH_DIALOG"});
}

TEST_F(LogbookStore, ANewBookTakesItsFirstEntryAtMoonZeroUnnotifiedAndATextBookAppends) {
    engine.setMoonSegment(6);
    // A book that does not exist yet is made without a picture, so its pages follow in reading
    // order. The first page gets moon 0 and no notice, and the other two get moon 6 and are
    // counted, giving 2 for three pages.
    addLogBookEntry(engine, "WOLF", "FIXTURE_STORY", true);
    EXPECT_EQ(list("WOLF", "entries"),
              (std::vector<std::string>{"FIXTURE_STORY", "FIXTURE_STORY__1", "FIXTURE_STORY__2"}));
    EXPECT_EQ(list("WOLF", "moon"), (std::vector<std::string>{"0", "6", "6"}));
    EXPECT_EQ(count("WOLF"), 2) << "the first entry never notifies";
    EXPECT_FALSE(book("WOLF").get("hasPicture").truthy());
}

TEST_F(LogbookStore, ABookOfAnOlderSaveGetsItsListsPaddedSoTheyStayAligned) {
    zorv::Value record = getLogbook(engine);
    // The old book is given entries and the picture mark but no moons, timestamps or unread count,
    // and the addition has to cope with their absence.
    zorv::Value old = zorv::Value::table();
    zorv::Value entries = zorv::Value::table();
    for (const char* id : {"GIRL_AVATAR", "", "", ""}) entries.asTable().push(*id ? zorv::Value(id) : zorv::Value(-1));
    old.set("entries", entries);
    old.set("hasPicture", true);
    record.set("GIRL", old);
    engine.setMoonSegment(3);
    // The moon list is padded with four nils before the new moon is stored, so 3 lands at place
    // five beside GIRL_FOUNDATION. The absent unread count is taken as 0 and becomes 1.
    EXPECT_TRUE(addLogBookEntry2(engine, "GIRL", "GIRL_FOUNDATION"));
    EXPECT_EQ(list("GIRL", "entries"), (std::vector<std::string>{"GIRL_AVATAR", "-1", "-1", "-1", "GIRL_FOUNDATION"}));
    EXPECT_EQ(list("GIRL", "moon"), (std::vector<std::string>{"nil", "nil", "nil", "nil", "3"}));
    EXPECT_EQ(list("GIRL", "timestamps").back(), std::to_string(kNow));
    EXPECT_EQ(count("GIRL"), 1);
}

TEST_F(LogbookStore, ALogbookThatIsNoRecordIsRefusedAndKept) {
    engine.persistence().common().set(kLogbookKey, "scribbles");
    // The refusal must come before anything is written, since building default books here would
    // replace what the save holds.
    EXPECT_THROW(getLogbook(engine), zorv::GameError);
    EXPECT_EQ(engine.persistence().common().get(kLogbookKey).asString(), "scribbles");
}

}  // namespace
