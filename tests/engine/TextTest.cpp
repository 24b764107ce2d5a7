/*
 * Checks LocaleStrings against small language files in a temporary folder, and at the end against
 * the project's own data. Each test has its files in place before it builds a DataIndex over the
 * folder and a LocaleStrings over that index, then reads strings and dialog pages back. A dialog's
 * pages are numbered id, id__1, id__2 and so on, whether they come from one list or from separate
 * entries.
 */
#include <gtest/gtest.h>

#include "DataIndex.h"
#include "Errors.h"
#include "Log.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "Text.h"

using namespace zorv;
using testutil::TempDir;

namespace {

// Reduces pages to their ids, so one comparison checks their number, order and naming.
std::vector<std::string> ids(const std::vector<DialogPage>& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages) out.push_back(p.id);
    return out;
}

}  // namespace

TEST(LocaleStrings, DialogPagesFromOneListAndFromSeparateEntries) {
    TempDir dir;
    // The entries cover each way to write pages: a list, one entry per page, a bare object instead
    // of a list (SPLIT__2), and a list continued by another. SPLIT__3 is left out on purpose, so
    // SPLIT__4 must not be reached.
    dir.write("text/en.json", R"({
      "strings": {"HELLO": "Hello"},
      "dialogs": {
        "LIST": [{"speaker": "A", "text": "one"}, {"speaker": "B", "text": "two"}, {"text": "three"}],
        "SPLIT": [{"text": "first", "icon": {"sprite": "icons", "animation": "axe"}}],
        "SPLIT__1": [{"text": "second", "portrait": {"sprite": "faces"}}],
        "SPLIT__2": {"text": "third", "imageCode": 7, "imageId": "sketch"},
        "SPLIT__4": [{"text": "after a gap"}],
        "MIXED": [{"text": "m0"}, {"text": "m1"}],
        "MIXED__2": [{"text": "m2"}, {"text": "m3"}]
      }})");
    DataIndex index(dir.path().string());
    LocaleStrings text(index);

    EXPECT_EQ(ids(text.dialogPages("LIST")), (std::vector<std::string>{"LIST", "LIST__1", "LIST__2"}));
    EXPECT_EQ(text.dialogPages("LIST")[2].text, "three");
    // A page without a speaker gives an empty string.
    EXPECT_EQ(text.dialogPages("LIST")[2].speaker, "");
    // The pages of a list are dialogs of their own too; the pages of dialog
    // "LIST__1" follow the same rule (LIST__1__1, ...), so it has one page.
    EXPECT_TRUE(text.hasDialog("LIST__1"));
    EXPECT_EQ(ids(text.dialogPages("LIST__1")), (std::vector<std::string>{"LIST__1"}));

    auto split = text.dialogPages("SPLIT");
    ASSERT_EQ(ids(split), (std::vector<std::string>{"SPLIT", "SPLIT__1", "SPLIT__2"}));  // stops at the gap
    // A picture given as an object reads back as sprite/animation, or as the sprite alone when no
    // animation is named.
    EXPECT_EQ(split[0].icon.text(), "icons/axe");
    EXPECT_EQ(split[1].portrait.text(), "faces");
    EXPECT_EQ(split[2].imageCode.asNumber(), 7);
    EXPECT_EQ(split[2].imageId.asString(), "sketch");
    EXPECT_TRUE(split[0].imageCode.isNil());

    // MIXED's two pages take the ids MIXED and MIXED__1. The entry MIXED__2 carries on from there,
    // and its own second page becomes MIXED__3.
    EXPECT_EQ(ids(text.dialogPages("MIXED")), (std::vector<std::string>{"MIXED", "MIXED__1", "MIXED__2", "MIXED__3"}));
    EXPECT_FALSE(text.hasDialog("NOPE"));
    // An unknown dialog gives no pages and does not throw.
    EXPECT_TRUE(text.dialogPages("NOPE").empty());
    EXPECT_FALSE(text.dialogPage("NOPE").has_value());
}

TEST(LocaleStrings, ConflictingOrMalformedPagesAreNamed) {
    struct Case {
        const char* dialogs;
        const char* fault;
    };
    const Case cases[] = {
        {R"({"X": [{"text": "a"}, {"text": "b"}], "X__1": [{"text": "c"}]})", "page 'X__1' is given twice"},
        {R"({"X": [{"text": 3}]})", "dialog 'X'"},
        {R"({"X": [{"txt": "a"}]})", "unknown page field \"txt\""},
        {R"({"X": [{"icon": "icons/axe"}]})", "\"icon\" must be an object"},
        {R"({"X": []})", "has no pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialogs);
        // Made anew in each round; the previous folder is removed at the end of its round, before
        // this one takes the same name.
        TempDir dir;
        std::string path = dir.write("text/en.json", std::string("{\"dialogs\": ") + c.dialogs + "}");
        DataIndex index(dir.path().string());
        try {
            // The faults must surface while the object is being constructed, before any page is
            // asked for. The message has to name both the file and the fault.
            LocaleStrings text(index);
            FAIL() << "accepted";
        } catch (const DataError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
        }
    }
}

TEST(LocaleStrings, ALanguageReadsEnglishForWhatItsFileLeavesOut) {
    TempDir dir;
    dir.write("text/en.json", R"({"strings": {"HELLO": "Hello", "BYE": "Goodbye"},
                                  "dialogs": {"TALK": [{"text": "Hi there"}]}})");
    dir.write("text/ja.json", R"({"strings": {"HELLO": "Konnichiwa"}})");
    DataIndex index(dir.path().string());
    EventLog log;
    LocaleStrings text(index, &log);
    text.setLanguage("ja");
    EXPECT_EQ(text.getString("HELLO"), "Konnichiwa");
    // ja.json has no BYE, so the English text is used. That counts as found: the log below lists
    // NOWHERE alone.
    EXPECT_EQ(text.getString("BYE"), "Goodbye");
    ASSERT_EQ(text.dialogPages("TALK").size(), 1u);
    EXPECT_EQ(text.dialogPages("TALK")[0].text, "Hi there");
    // A key in neither file comes back as its own text, and the log entry names the chosen
    // language, ja.
    EXPECT_EQ(text.getString("NOWHERE"), "NOWHERE");
    EXPECT_EQ(log.texts("log"), (std::vector<std::string>{"missing text 'NOWHERE' (ja)"}));
    text.setLanguage("en");  // and back: nothing of the other language stays
    EXPECT_EQ(text.getString("HELLO"), "Hello");
}

TEST(LocaleStrings, StringsLanguagesAndMissingKeys) {
    TempDir dir;
    dir.write("text/en.json", R"({"strings": {"HELLO": "Hello"}})");
    dir.write("text/fr.json", R"({"strings": {"HELLO": "Bonjour"}})");
    // The JSON is cut short on purpose. It does no harm while English or French is in use and
    // fails only when German is chosen.
    dir.write("text/de.json", R"({"strings": {"HELLO": )");
    DataIndex index(dir.path().string());
    EventLog log;
    LocaleStrings text(index, &log);
    EXPECT_EQ(text.getLanguage(), "en");
    EXPECT_EQ(text.getString("HELLO"), "Hello");
    EXPECT_EQ(text.getString("MISSING"), "MISSING");
    // Asked for twice, yet the log must hold a single entry for the key.
    EXPECT_EQ(text.getString("MISSING"), "MISSING");
    EXPECT_EQ(log.texts("log"), (std::vector<std::string>{"missing text 'MISSING' (en)"}));

    text.setLanguage("fr");
    EXPECT_EQ(text.getString("HELLO"), "Bonjour");
    EXPECT_THROW(text.setLanguage("xx"), DataError);
    // A path in place of a language name is refused as well.
    EXPECT_THROW(text.setLanguage("../en"), DataError);
    EXPECT_THROW(text.setLanguage("de"), DataError);  // broken file: the language stays
    // After three failed switches both the language and its strings must still be the French ones,
    // so a failed load leaves no half-changed state.
    EXPECT_EQ(text.getLanguage(), "fr");
    EXPECT_EQ(text.getString("HELLO"), "Bonjour");
}

TEST(LocaleStrings, ProjectTextsLoad) {
    DataIndex index(LYRECAST_DATA_DIR);
    LocaleStrings text(index);
    EXPECT_TRUE(text.hasString("MENU_CONTINUE"));
    auto pages = text.dialogPages("TEST_GREETING");
    // An ASSERT, because pages[0] below needs at least one page to exist.
    ASSERT_EQ(ids(pages), (std::vector<std::string>{"TEST_GREETING", "TEST_GREETING__1", "TEST_GREETING__2"}));
    EXPECT_EQ(pages[0].speaker, "SPEAKER_DEDARUVA");
    EXPECT_EQ(text.dialogPages("TEST_PICTURE")[0].speaker, "");
}
