/*
 * Checks how CharacterDialog turns the dialog arrays of a text file into a run of pages. The
 * fixture writes text/en.json into a temporary directory; DataIndex is built on that directory,
 * LocaleStrings on the index and CharacterDialog on the strings, so they have to be created in
 * that order. Pages are then pulled with startDialog and repeated nextDialog calls until an empty
 * result ends the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DataIndex.h"
#include "engine/TempDir.h"
#include "engine/Text.h"
#include "game/runtime/CharacterDialog.h"

using namespace lyrecast;

namespace {

struct DialogFixture : ::testing::Test {
    testutil::TempDir dir;
    DialogFixture() {
        dir.write("text/en.json", R"({"dialogs": {
          "WELL": [
            {"speaker": "SPEAKER_A", "text": "one", "icon": {"sprite": "icons", "animation": "well"},
             "portrait": {"sprite": "portraits"}},
            {"speaker": "SPEAKER_B", "text": "two"}],
          "WELL__2": [{"speaker": "SPEAKER_A", "text": "three", "imageCode": 4}],
          "SKETCH": [{"speaker": "", "text": "", "imageCode": 7}]
        }})");
    }
};

}  // namespace

TEST_F(DialogFixture, PagesCarryTheirOwnIdsAndSpritesSplitOut) {
    zorv::DataIndex index(dir.path().string());
    zorv::LocaleStrings strings(index);
    CharacterDialog dialog(strings);
    EXPECT_EQ(dialog.id(), "");
    EXPECT_EQ(dialog.idNum(), 0);

    std::vector<std::string> ids, texts;
    // The array under WELL gives pages 0 and 1. Page 2 has no entry there and is found under the
    // separate key WELL__2, so one reading crosses both keys.
    for (auto page = dialog.startDialog("WELL"); page; page = dialog.nextDialog()) {
        ids.push_back(page->id);
        texts.push_back(page->text);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"WELL", "WELL__1", "WELL__2"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
    // The count also moves on for the lookup that failed: pages 0, 1 and 2 were found, 3 was not.
    EXPECT_EQ(dialog.idNum(), 3);

    auto first = dialog.startDialog("WELL");
    ASSERT_TRUE(first);
    EXPECT_EQ(dialog.idNum(), 0) << "starting again restarts the count";
    EXPECT_EQ(first->user, "SPEAKER_A");
    EXPECT_EQ(first->iconSprite, "icons");
    EXPECT_EQ(first->iconAnimation, "well");
    EXPECT_EQ(first->portraitSprite, "portraits") << "a sprite text without '/' is the whole sheet";
    EXPECT_EQ(first->portraitAnimation, "");

    // Starting another dialog mid-read restarts for the new id.
    auto sketch = dialog.startDialog("SKETCH");
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->id, "SKETCH");
    EXPECT_EQ(sketch->user, "") << "a picture page";
    EXPECT_EQ(sketch->imageCode, zorv::Value(7));
    EXPECT_FALSE(dialog.nextDialog());

    // A page id as a dialog of its own; unknown ids give nothing.
    auto third = dialog.startDialog("WELL__2");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->text, "three");
    EXPECT_FALSE(dialog.startDialog("NOPE"));
    // The requested id is kept even when no page is found for it.
    EXPECT_EQ(dialog.id(), "NOPE");
    EXPECT_FALSE(dialogEntryProcess(std::nullopt));
}
