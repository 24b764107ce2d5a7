/*
 * Checks a store of script values split into one table per scene, a common table, an engine table
 * and volatile tables that are not saved. Entering a scene makes its table the root; save writes
 * the lasting tables to a JSON file, load replaces them from it, and relaunch does both and so
 * drops the volatile ones. A load that fails leaves the tree as it was and blocks saving until a
 * reset or a good load. Each test works in its own temporary folder, so files can be broken at
 * will.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Errors.h"
#include "Log.h"
#include "Persistence.h"
#include "ErrorText.h"
#include "TempDir.h"

using namespace zorv;
using testutil::TempDir;
using testutil::errorOf;

namespace {

// path is made by calling dir.file, so dir has to be declared before it. The call only forms the
// name: no save file exists until a test writes one.
class PersistenceFixture : public ::testing::Test {
protected:
    TempDir dir;
    EventLog log;
    std::string path = dir.file("save.json");
};

}  // namespace

TEST_F(PersistenceFixture, ScopesAreSeparateAndTheCurrentSceneIsTheRoot) {
    Persistence p(log, path);
    // There is no root before a scene is entered, and asking for it is an error rather than an
    // empty table.
    EXPECT_THROW(p.root(), GameError);
    p.enterScene("mountainmeadow");
    p.root().set("showedGourdTutorial", true);
    p.common().set("transitionColour", "Black");
    p.volatileScene().set("echo", 1);
    p.commonVolatile().set("PTimer_x_start", 4.5);
    p.engineBranch().set("theScene", "mountainmeadow");

    // Another scene: nil until it ran or setScene made it.
    EXPECT_TRUE(p.sceneBranch("bearbattle").isNil());
    // setScene creates and returns another scene's table without moving there; the current scene
    // stays the same, as checked two lines on.
    p.setScene("bearbattle").set("battleResult", "defeated");
    EXPECT_EQ(p.sceneBranch("bearbattle").get("battleResult").asString(), "defeated");
    EXPECT_EQ(p.currentScene(), "mountainmeadow");

    p.enterScene("cabin");
    EXPECT_TRUE(p.root().get("showedGourdTutorial").isNil());
    EXPECT_TRUE(p.volatileScene().get("echo").isNil());  // volatile is per scene
    EXPECT_EQ(p.commonVolatile().get("PTimer_x_start").asNumber(), 4.5);
    // Leaving a scene keeps its table, still reachable by name through sceneBranch.
    EXPECT_TRUE(p.sceneBranch("mountainmeadow").get("showedGourdTutorial").truthy());
    // The root's "volatile" field is the scene's volatile table.
    EXPECT_EQ(p.root().get("volatile"), p.volatileScene());
    EXPECT_EQ(p.common().get("volatile"), p.commonVolatile());

    p.enterScene("mountainmeadow");
    EXPECT_EQ(p.volatileScene().get("echo").asNumber(), 1);  // still this launch

    // Refuses the names that the store uses for its own tables, an upper-case letter, path
    // characters and the empty name.
    for (const char* bad : {"common", "engine", "volatile", "Cabin", "../x", ""})
        EXPECT_THROW(p.setScene(bad), GameError) << bad;
}

TEST_F(PersistenceFixture, ResetEmptiesEverything) {
    Persistence p(log, path);
    p.enterScene("cabin");
    p.root().set("a", 1);
    p.common().set("b", 2);
    p.setScene("hugetree").set("c", 3);
    p.engineBranch().set("theScene", "cabin");
    p.commonVolatile().set("d", 4);
    p.reset();
    // The current scene survives the reset, so root still works and gives an empty table. The
    // scene that is not current becomes nil instead.
    EXPECT_TRUE(p.root().asTable().empty());
    EXPECT_TRUE(p.common().get("b").isNil());
    EXPECT_TRUE(p.sceneBranch("hugetree").isNil());
    EXPECT_TRUE(p.engineBranch().asTable().empty());
    EXPECT_TRUE(p.commonVolatile().asTable().empty());
    EXPECT_EQ(p.currentScene(), "cabin");
}

TEST_F(PersistenceFixture, SaveIsAtomicAndRelaunchKeepsSavedAndDropsVolatile) {
    Persistence p(log, path);
    p.enterScene("mountainmeadow");
    Value quests = Value::table();
    quests.asTable().push("Quest_Base");
    quests.asTable().push("Quest_Meadow");
    p.common().set("Quest_quests", quests);
    // The sum is 0.30000000000000004, so the number only comes back equal if it is written with
    // all the digits it needs.
    p.common().set("ratio", 0.1 + 0.2);
    p.root().set("gourd", "blue");
    p.volatileScene().set("once", true);
    // Lies in a volatile table, so the last look into the file must not find its name.
    p.commonVolatile().set("mushroomsPicked", Value::table());
    p.engineBranch().set("theScene", "mountainmeadow");
    // A deep copy keeps the state of this moment; a table still shared with the store could change
    // along with it and make the comparison empty of meaning.
    Value before = p.common().deepCopy();

    p.relaunch();
    EXPECT_TRUE(std::filesystem::exists(path));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().extension(), ".json") << e.path();  // no temporary file left
    // One relaunch logs both halves in this order: the tree is written first and then read back
    // from what was written.
    EXPECT_EQ(log.texts("save"), (std::vector<std::string>{"saved", "loaded"}));

    EXPECT_EQ(p.currentScene(), "mountainmeadow");
    EXPECT_EQ(p.root().get("gourd").asString(), "blue");
    EXPECT_EQ(p.common().get("ratio").asNumber(), 0.1 + 0.2);
    EXPECT_EQ(p.engineBranch().get("theScene").asString(), "mountainmeadow");
    EXPECT_TRUE(p.volatileScene().asTable().empty());
    EXPECT_TRUE(p.commonVolatile().asTable().empty());
    p.commonVolatile();  // recreated empty; compare without it
    Value after = p.common().deepCopy();
    // Takes the volatile field out of both sides, since it held mushroomsPicked before and is
    // empty after. What is left is the part that has to survive.
    after.set("volatile", Value{});
    before.set("volatile", Value{});
    EXPECT_TRUE(Value::deepEqual(after, before)) << after.toString() << " vs " << before.toString();
    EXPECT_EQ(TempDir::read(path).find("mushroomsPicked"), std::string::npos);

    // A second, independent instance reads the same file.
    EventLog log2;
    Persistence q(log2, path);
    // No scene has been entered in q: loading and sceneBranch do not need a current one.
    EXPECT_TRUE(q.load());
    EXPECT_EQ(q.sceneBranch("mountainmeadow").get("gourd").asString(), "blue");
}

// Whole numbers are written as whole numbers, every other number as a float;
// a save of older days, with its whole numbers as floats, reads the same.
TEST_F(PersistenceFixture, WholeNumbersAreSavedWholeAndOldFloatSavesStillLoad) {
    struct Case {
        double number;
        const char* written;
    };
    // A whole value is not enough to be written as an integer. 1e300 is whole but far beyond 64
    // bits, and -0.0 as an integer would lose its sign, so both are written as floats.
    const std::vector<Case> cases = {
        {2, "2"},
        {0, "0"},
        {-7, "-7"},
        {9007199254740992.0, "9007199254740992"},  // 2^53, the last whole number a double holds each of
        {2.5, "2.5"},
        {-0.0, "-0.0"},  // keeps its sign
        {1e300, "1e+300"},
    };
    Persistence p(log, path);
    p.enterScene("cabin");
    Value numbers = Value::table();
    // The index gives each number its own key, n0 for the 2 up to n6 for 1e300, by which the loop
    // below finds it again.
    for (std::size_t i = 0; i < cases.size(); ++i) numbers.set("n" + std::to_string(i), cases[i].number);
    p.common().set("numbers", numbers);
    p.save();
    const nlohmann::json written = nlohmann::json::parse(TempDir::read(path));
    Persistence back(log, path);
    ASSERT_TRUE(back.load());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string key = "n" + std::to_string(i);
        SCOPED_TRACE(cases[i].written);
        // The parser keeps integers and floats apart, and a float 2 would be dumped as "2.0". The
        // text "2" therefore proves that the file holds an integer.
        EXPECT_EQ(written["common"]["numbers"][key].dump(), cases[i].written);
        const double read = back.common().get("numbers").get(key).asNumber();
        EXPECT_EQ(read, cases[i].number);
        // -0.0 == 0.0 is true, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(read), std::signbit(cases[i].number));
    }

    const std::string old = dir.write("old.json", R"({"version": 1, "common": {"tourState": 2.0, "gotMegatomeCount": 0.0}})");
    Persistence older(log, old);
    ASSERT_TRUE(older.load());
    EXPECT_EQ(older.common().get("tourState").asNumber(), 2);
    EXPECT_EQ(older.common().get("gotMegatomeCount").asNumber(), 0);
}

TEST_F(PersistenceFixture, WithoutAPathTheSaveIsKeptInMemory) {
    Persistence p(log, "");
    p.enterScene("cabin");
    // Nothing has been saved yet, so there is nothing in memory to load, and that is no error.
    EXPECT_FALSE(p.load());
    p.root().set("x", 5);
    p.volatileScene().set("y", 6);
    // Goes through the same save and load as with a file: x comes back and the volatile y does
    // not.
    p.relaunch();
    EXPECT_EQ(p.root().get("x").asNumber(), 5);
    EXPECT_TRUE(p.volatileScene().get("y").isNil());
}

TEST_F(PersistenceFixture, MissingFileLoadsNothing) {
    Persistence p(log, path);
    // A missing file is a normal first start: load returns false without throwing, leaves saving
    // open and creates nothing.
    EXPECT_FALSE(p.load());
    EXPECT_FALSE(p.saveBlocked());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PersistenceFixture, UnreadableFileIsNamedLeftUnchangedAndNeverOverwritten) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // Each row pairs the content of the file with a piece of the message it must cause. The rows
    // go from broken text over a wrong outer shape and version to single entries that are wrong
    // inside valid JSON.
    const Case cases[] = {
        {"{\"version\": 1, \"common\": {\"a\": ", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1, 2]", "expected an object"},
        {"{\"common\": {}}", "version"},
        {"{\"version\": 2}", "version"},
        {"{\"version\": 1, \"scenes\": []}", "\"scenes\" must be an object"},
        {"{\"version\": 1, \"scenes\": {\"../etc\": {}}}", "invalid scene name '../etc'"},
        {"{\"version\": 1, \"scenes\": {\"cabin\": 3}}", "scene 'cabin' must be a table"},
        {"{\"version\": 1, \"common\": \"x\"}", "\"common\" must be a table"},
        {"{\"version\": 1, \"extra\": 1}", "unexpected key 'extra'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dir.write("save.json", c.text);
        Persistence p(log, path);
        p.enterScene("cabin");
        p.root().set("kept", 1);
        // The message has to name both the file and the fault, so its text is caught and searched.
        std::string msg = errorOf([&] { p.load(); });
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
        // The tree is untouched by the failed load, and saving is refused.
        EXPECT_EQ(p.root().get("kept").asNumber(), 1);
        EXPECT_TRUE(p.saveBlocked());
        // The three ways to write share the block. Without it the tree in memory, which knows
        // nothing of the file's content, would replace the file.
        EXPECT_THROW(p.save(), DataError);
        EXPECT_THROW(p.autoSaveIfEnabled(), DataError);
        EXPECT_THROW(p.relaunch(), DataError);
        EXPECT_EQ(TempDir::read(path), c.text);
    }
}

TEST_F(PersistenceFixture, SavingIsAllowedAgainAfterResetOrAGoodLoad) {
    dir.write("save.json", "{broken");
    Persistence p(log, path);
    p.enterScene("cabin");
    EXPECT_THROW(p.load(), DataError);
    // Reset lifts the block as well as emptying the tree, so the save below may replace the broken
    // file.
    p.reset();
    p.root().set("fresh", true);
    p.save();
    EXPECT_TRUE(p.load());
    EXPECT_TRUE(p.root().get("fresh").truthy());

    dir.write("save.json", "{broken");
    EXPECT_THROW(p.load(), DataError);
    dir.write("save.json", "{\"version\": 1, \"scenes\": {\"cabin\": {\"again\": 2}}}");
    // A good load lifts the block too, with no reset between; the last save would throw otherwise.
    EXPECT_TRUE(p.load());
    EXPECT_FALSE(p.saveBlocked());
    EXPECT_EQ(p.root().get("again").asNumber(), 2);
    p.save();
}

TEST_F(PersistenceFixture, AFailedWriteKeepsTheOldFile) {
    Persistence p(log, path);
    p.enterScene("cabin");
    p.root().set("v", 1);
    p.save();
    std::string good = TempDir::read(path);
    // JSON has no form for NaN, so the save has to fail, and its message gives the path of the
    // value as scene and key.
    p.root().set("v", std::numeric_limits<double>::quiet_NaN());
    std::string msg = errorOf([&] { p.save(); });
    EXPECT_NE(msg.find("cabin.v"), std::string::npos) << msg;
    // The old content is still complete, so a failing save must not have begun to write over it.
    EXPECT_EQ(TempDir::read(path), good);

    // A save into a folder that does not exist names the file.
    Persistence q(log, dir.file("missing/save.json"));
    q.enterScene("cabin");
    // The save does not create the missing folder; it fails and names the target.
    msg = errorOf([&] { q.save(); });
    EXPECT_NE(msg.find("missing/save.json"), std::string::npos) << msg;
}

TEST_F(PersistenceFixture, AutoSaveFollowsTheSwitch) {
    Persistence p(log, path);
    p.enterScene("cabin");
    p.setAutoSave(false);
    // The result tells whether a save took place; switched off, the call does nothing and is no
    // error.
    EXPECT_FALSE(p.autoSaveIfEnabled());
    EXPECT_FALSE(std::filesystem::exists(path));
    p.setAutoSave(true);
    EXPECT_TRUE(p.autoSaveIfEnabled());
    EXPECT_TRUE(std::filesystem::exists(path));
}

// A resume key holding anything but a scene name is refused, naming the key,
// and the tree keeps it as it was.
TEST_F(PersistenceFixture, AResumeKeyThatNamesNoSceneIsRefusedNamingIt) {
    struct Case {
        const char* key;
        Value value;
    };
    // Covers values of the wrong type as well as strings that are no valid scene name, for both
    // keys that can name the scene to resume.
    const Case cases[] = {
        {"saveScene", Value(3)},
        {"saveScene", Value(true)},
        {"saveScene", Value("../cabin")},
        {"saveScene", Value("common")},
        {"saveScene", Value::table()},
        {"theScene", Value(7)},
        {"theScene", Value("Cabin")},
    };
    for (const Case& c : cases) {
        // A new store for each row, so that a bad key of the row before cannot cause the error.
        Persistence p(log, path);
        p.enterScene("cabin");
        p.engineBranch().set(c.key, c.value);
        const std::string what = errorOf([&] { (void)p.resumeScene(); });
        EXPECT_NE(what.find(std::string("engine.") + c.key), std::string::npos) << what;
        // The refusal must not repair or remove the value; deepEqual is needed because one row
        // holds a table.
        EXPECT_TRUE(Value::deepEqual(p.engineBranch().get(c.key), c.value)) << c.key;
    }
}
