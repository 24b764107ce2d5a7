/*
 * Checks how ConfigFile reads a JSON object from a path and answers lookups, using files written
 * to a temporary directory. An absent file is normal and yields the caller's defaults, while a
 * malformed one throws from the constructor.
 */
#include <gtest/gtest.h>

#include "Config.h"
#include "Errors.h"
#include "TempDir.h"

using namespace zorv;
using testutil::TempDir;

TEST(ConfigFile, ReadsKeysAndFallsBackToDefaults) {
    TempDir dir;
    std::string path = dir.write("config.json",
                                 R"({"theme": "gloom", "quality": 2, "questTest": ["Quest_A"], "developer": false})");
    ConfigFile c(path);
    EXPECT_TRUE(c.loaded());
    EXPECT_EQ(c.get("theme", "day").asString(), "gloom");
    EXPECT_EQ(c.get("quality", 1).asNumber(), 2);
    // Lists are indexed from 1, so this is the first entry.
    EXPECT_EQ(c.get("questTest").get(1).asString(), "Quest_A");
    EXPECT_FALSE(c.get("developer", true).truthy());  // a false value is not a missing one
    EXPECT_FALSE(c.get("skeletonAnimation", false).truthy());
    EXPECT_EQ(c.get("unlockWell", "no").asString(), "no");
}

TEST(ConfigFile, MissingFileOrNoPathGivesDefaults) {
    TempDir dir;
    for (const std::string& path : {std::string(), dir.file("absent.json")}) {
        ConfigFile c(path);
        EXPECT_FALSE(c.loaded());
        EXPECT_EQ(c.get("theme", "day").asString(), "day");
        EXPECT_TRUE(c.keys().empty());
    }
}

TEST(ConfigFile, BrokenFileIsNamed) {
    TempDir dir;
    // The first text is cut off; the second is valid JSON but an array, not an object. Both must
    // raise DataError with the path in its message.
    for (const char* text : {"{\"theme\": ", "[\"theme\"]"}) {
        std::string path = dir.write("config.json", text);
        try {
            ConfigFile c(path);
            FAIL() << "accepted " << text;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}
