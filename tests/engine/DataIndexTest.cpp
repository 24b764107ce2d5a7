/*
 * Checks how DataIndex turns the files under a data directory into sorted name lists, and how it
 * answers or refuses a lookup. Each test builds an index on a temporary directory of its own and
 * then asks by name or by relative path. A refused lookup throws DataError, and two tests also
 * read its message, which has to tell the user which name or file was meant.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DataIndex.h"
#include "Errors.h"
#include "TempDir.h"

using namespace zorv;
using testutil::TempDir;

TEST(DataIndex, IndexesScenesPackagesAndTexts) {
    TempDir dir;
    dir.write("scenes/mountainmeadow.json", "{}");
    dir.write("scenes/cabin.json", "{}");
    // Bad-Name is dropped although its extension fits, and notes.txt is no JSON file. CropBars
    // shows that capitals are accepted in a package name.
    dir.write("scenes/Bad-Name.json", "{}");
    dir.write("scenes/notes.txt", "");
    dir.write("packages/CropBars.json", "{}");
    dir.write("text/en.json", "{}");
    DataIndex index(dir.path().string());
    EXPECT_EQ(index.scenes(), (std::vector<std::string>{"cabin", "mountainmeadow"}));
    EXPECT_EQ(index.packages(), (std::vector<std::string>{"CropBars"}));
    EXPECT_EQ(index.languages(), (std::vector<std::string>{"en"}));
    EXPECT_TRUE(index.hasScene("cabin"));
    EXPECT_FALSE(index.hasScene("Bad-Name"));
    EXPECT_EQ(index.scenePath("cabin"), dir.file("scenes/cabin.json"));
    EXPECT_EQ(index.packagePath("CropBars"), dir.file("packages/CropBars.json"));

    // The index is a snapshot taken at construction: a file written later stays unknown until
    // rescan().
    dir.write("scenes/hugetree.json", "{}");
    EXPECT_FALSE(index.hasScene("hugetree"));
    index.rescan();
    EXPECT_TRUE(index.hasScene("hugetree"));
}

TEST(DataIndex, UnknownOrMalformedNamesAreRefusedByName) {
    TempDir dir;
    dir.write("scenes/cabin.json", "{}");
    dir.write("secret.json", "{}");
    DataIndex index(dir.path().string());
    // Joined to the scenes directory, "../secret" would reach the secret.json written above, so it
    // must fail on its form. "Cabin" differs from a real scene only in case.
    for (const char* name : {"nowhere", "../secret", "cabin.json", "cabin/../cabin", "", "Cabin"}) {
        SCOPED_TRACE(name);
        try {
            (void)index.scenePath(name);
            FAIL() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + name + "'"), std::string::npos) << e.what();
        }
        EXPECT_THROW((void)index.packagePath(name), DataError);
    }
}

TEST(DataIndex, AMissingFileIsNamedInTheError) {
    TempDir dir;
    DataIndex index(dir.path().string());
    struct Case {
        // Kept as a callable so that the lookup throws inside the try block below and not while
        // the table is built.
        std::function<void()> lookUp;
        std::string file;
    };
    const std::vector<Case> cases = {
        {[&] { (void)index.packagePath("TravelCamera"); }, "packages/TravelCamera.json"},
        {[&] { (void)index.scenePath("cabin"); }, "scenes/cabin.json"},
        {[&] { (void)index.textPath("fr"); }, "text/fr.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            c.lookUp();
            FAIL() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("no file " + dir.file(c.file)), std::string::npos) << e.what();
        }
    }
}

TEST(DataIndex, FixedFilePathsAreChecked) {
    TempDir dir;
    dir.write("music/cues.json", "{}");
    DataIndex index(dir.path().string());
    EXPECT_TRUE(index.hasFile("music/cues.json"));
    EXPECT_FALSE(index.hasFile("platforms.json"));
    EXPECT_EQ(index.filePath("music/cues.json"), dir.file("music/cues.json"));
    // Two of these would resolve to the existing cues.json; they are refused for their spelling,
    // not for a missing file.
    for (const char* bad : {"../x.json", "/etc/passwd", "music//cues.json", "music/./cues.json", "a b.json", ""})
        EXPECT_THROW((void)index.filePath(bad), DataError) << bad;

    // An absent data directory is no error at construction. It gives empty lists, and the lookup
    // throws.
    DataIndex none(dir.file("absent"));
    EXPECT_TRUE(none.scenes().empty());
    EXPECT_THROW((void)none.scenePath("cabin"), DataError);
}
