/*
 * Pins small helpers: scene name lists, a heading turned into a compass word, text helpers and
 * screen conversions. The first three tests feed tables of inputs to functions that need no
 * engine. The last builds a ScreenRig, because the cursor position depends on the input driver and
 * on the camera of a loaded scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Platform.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/ScreenRig.h"

using namespace lyrecast;

TEST(SceneLists, SideBAndSafeRooms) {
    const std::vector<std::string> sideB = {
        "mountaintop",    "mountainside", "mountainlakeshore", "secret1_footofmountain", "secret2_stoneshelter",
        "secret3_hollowtree", "lakeshorebunnystraightaway", "lakeshorelake", "brisklywalking", "waterfalls",
        "hugetree",       "summittemple7", "homecoming",       "summittemple3",          "summittemple6"};
    const std::vector<std::string> safe = {"cabin", "estate", "mountainmeadow", "summittemple2", "summittowercaves"};
    for (const auto& s : sideB) {
        EXPECT_TRUE(isSideB(s)) << s;
        EXPECT_FALSE(isSafeRoom(s)) << s;
    }
    for (const auto& s : safe) {
        EXPECT_TRUE(isSafeRoom(s)) << s;
        EXPECT_FALSE(isSideB(s)) << s;
    }
    // Near misses: a capital letter or a trailing space is enough to fall out of both lists, so
    // the match is exact.
    for (const std::string s : {"", "upslopewoods1", "summittemple1", "Mountaintop", "cabin ", "titlescreen"}) {
        EXPECT_FALSE(isSideB(s)) << s;
        EXPECT_FALSE(isSafeRoom(s)) << s;
    }
}

TEST(VectorToStrDirection, SectorsOfFortyFiveDegreesWithTheirLowerBound) {
    struct Case {
        zorv::Vector3 v;
        const char* dir;
    };
    const Case cases[] = {
        {{0, -1}, "S"},     {{-1, 0}, "W"},    {{0, 1}, "N"},      {{1, 0}, "E"},
        {{-1, -1}, "SW"},   {{-1, 1}, "NW"},   {{1, 1}, "NE"},     {{1, -1}, "SE"},
        {{0, -5, 9}, "S"},  // depth does not turn the heading (normalised first)
        {{0, 0}, "S"},      // no heading at all
        {{-200, -10}, "W"},
    };
    for (const Case& c : cases) EXPECT_EQ(vectorToStrDirection(c.v), c.dir) << c.v.toString();
    // Sector bounds, built in the engine's own heading convention.
    const std::vector<std::pair<double, const char*>> bounds = {
        {22.4, "S"},   {22.5, "SW"},  {67.4, "SW"},  {67.5, "W"},   {112.5, "NW"}, {157.5, "N"},
        {202.5, "NE"}, {247.5, "E"},  {292.5, "SE"}, {337.4, "SE"}, {337.5, "S"},  {350, "S"}};
    // Headings run from S at 0 through W at 90, N at 180 and E at 270. A sector owns its lower
    // bound, so 22.5 is already SW while 22.4 is S, and 337.5 wraps back to S.
    for (const auto& [deg, dir] : bounds) {
        zorv::Vector3 v = zorv::Vector3::fromDegrees(deg) * 3;
        // Land exactly on the bound where the trigonometry is a hair off.
        if (v.degrees() < deg) v = zorv::Vector3::fromDegrees(deg + 1e-9) * 3;
        EXPECT_EQ(vectorToStrDirection(v), dir) << deg;
    }
}

TEST(TextHelpers, LocalizedDigitsAndHashTags) {
    EXPECT_EQ(getLocalizedDigitString(3, "German"), "3");
    EXPECT_EQ(getLocalizedDigitString(25, "en"), "25");
    EXPECT_EQ(getLocalizedDigitString(-4, "en"), "-4");
    EXPECT_EQ(getLocalizedDigitString(0, "Japanese"), "\xEF\xBC\x90");
    EXPECT_EQ(getLocalizedDigitString(9, "ja"), "\xEF\xBC\x99");
    EXPECT_EQ(getLocalizedDigitString(12, "Japanese"), "\xEF\xBC\x91\xEF\xBC\x92");
    EXPECT_EQ(getLocalizedDigitString(19, "japanese"), "\xEF\xBC\x91\xEF\xBC\x99");
    // The Japanese form is filled for 0 to 19 here; beyond that the result is empty and not a
    // plain number, so a caller has to expect an empty string.
    EXPECT_EQ(getLocalizedDigitString(20, "Japanese"), "");
    EXPECT_EQ(getLocalizedDigitString(25, "Japanese"), "");
    EXPECT_EQ(getLocalizedDigitString(-1, "Japanese"), "");

    EXPECT_EQ(removeHashTag("The well sings"), "The well sings");
    EXPECT_EQ(removeHashTag("#lyrecast"), "");
    // The cut is at the first hash and drops everything after it; the space before it stays.
    EXPECT_EQ(removeHashTag("Gourds! #gourds #more"), "Gourds! ");
    EXPECT_EQ(removeHashTag(""), "");
}

TEST(ScreenHelpers, CursorPositionAndFrameConverters) {
    screentest::ScreenRig rig;
    rig.writeScene("room", R"({"entities": [{"name": "Camera", "kind": "camera", "position": [300, 100]}]})");
    rig.makeEngine();
    rig.engine->loadScene("room");
    zorv::InputDriver& input = rig.engine->input();
    input.press(0, {612, 284});
    input.press(1, {10, 10});
    EXPECT_EQ(getCursorPosition(input, false), zorv::Vector3(612, 284)) << "the first finger only";
    EXPECT_EQ(getCursorPosition(input, true), input.screenToWorld({612, 284}));
    // The 1024 by 768 screen has its centre at (512, 384). The touch lies 100 right of it and 100
    // above, and world y grows upwards, so the camera's (300, 100) becomes (400, 200).
    EXPECT_EQ(getCursorPosition(input, true), zorv::Vector3(400, 200)) << "through the scene camera";

    const ScreenInfo screen = ScreenInfo::of(rig.engine->platform());
    EXPECT_EQ(screen.screenWidth, 1024);
    EXPECT_EQ(screen.screenHeight, 768);
    EXPECT_EQ(screen.platformName, "PC");
    EXPECT_DOUBLE_EQ(convertX_fromTLtoTR(screen, 100), 924);
    // Width minus x, without clamping: 1024 + 50 = 1074.
    EXPECT_DOUBLE_EQ(convertX_fromTLtoTR(screen, -50), 1074);
    EXPECT_DOUBLE_EQ(convertY_fromTLtoTR(screen, 40), 40);
}
