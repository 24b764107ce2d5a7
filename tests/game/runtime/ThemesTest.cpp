/*
 * Loads a small scene, applies one named theme to it and checks which entities remain and how they
 * look. The first test walks a table of themes against entities carrying each form of theme data,
 * reloading the scene every time because applying a theme alters and deletes entities. The second
 * feeds in malformed data and expects an error that names the entity and the scene, with no entity
 * removed. Both run a frame after applying, since deletions show only then.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Math.h"
#include "game/runtime/ScreenRig.h"
#include "game/runtime/Themes.h"

using namespace lyrecast;

namespace {

// One entity per form of theme data, and one without.
const char* const kThemedScene = R"({"entities": [
  {"name": "Plain", "kind": "sprite", "colour": [10, 20, 30], "animation": "idle"},
  {"name": "DayOnly", "kind": "sprite", "colour": [10, 20, 30], "animation": "idle", "data": {"Theme": "day"}},
  {"name": "GloomRecord", "kind": "sprite", "colour": [10, 20, 30], "animation": "idle",
   "data": {"Theme": {"Name": "gloom", "Colour": [40, 50, 60, 200], "SpriteState": "dim"}}},
  {"name": "BareRecord", "kind": "sprite", "colour": [10, 20, 30], "animation": "idle",
   "data": {"Theme": {"Name": "pinkdawn"}}},
  {"name": "Choices", "kind": "sprite", "colour": [10, 20, 30], "animation": "idle",
   "data": {"Theme": ["day", {"Name": "gloom", "Colour": {"r": 1, "g": 2, "b": 3}},
                      {"Name": "brightmoon", "SpriteState": "shine"}, {"Name": "gloom", "Colour": [9, 9, 9]}]}}
]})";

// The defaults repeat the colour and animation written in kThemedScene, so {true} alone means the
// entity survives untouched. For {false} the other two fields are not compared.
struct Expect {
    bool alive;
    zorv::Colour colour{10, 20, 30};
    std::string animation = "idle";
};

struct ThemesFixture : ::testing::Test, screentest::ScreenRig {
    ThemesFixture() { writeScene("grove", kThemedScene); }
};

}  // namespace

TEST_F(ThemesFixture, EachFormOfThemeDataUnderEachTheme) {
    const zorv::Colour untouched{10, 20, 30};
    // The outer key is the theme applied, the inner one the entity's name. No entity names
    // darkmoon, so under it only Plain, which has no theme data, remains.
    const std::map<std::string, std::map<std::string, Expect>> table = {
        {"day",
         {{"Plain", {true}}, {"DayOnly", {true}}, {"GloomRecord", {false}}, {"BareRecord", {false}}, {"Choices", {true}}}},
        {"gloom",
         {{"Plain", {true}},
          {"DayOnly", {false}},
          {"GloomRecord", {true, {40, 50, 60, 200}, "dim"}},
          {"BareRecord", {false}},
          {"Choices", {true, {1, 2, 3, 255}}}}},  // the first alternative naming the theme wins
        {"pinkdawn",
         {{"Plain", {true}}, {"DayOnly", {false}}, {"GloomRecord", {false}}, {"BareRecord", {true}}, {"Choices", {false}}}},
        {"brightmoon",
         {{"Plain", {true}},
          {"DayOnly", {false}},
          {"GloomRecord", {false}},
          {"BareRecord", {false}},
          {"Choices", {true, untouched, "shine"}}}},
        {"darkmoon",
         {{"Plain", {true}}, {"DayOnly", {false}}, {"GloomRecord", {false}}, {"BareRecord", {false}}, {"Choices", {false}}}},
    };
    makeEngine();
    for (const auto& [theme, entities] : table) {
        SCOPED_TRACE(theme);
        engine->loadScene("grove");  // a fresh scene for each theme
        applyTheme(scene(), theme);
        engine->frame();  // deleted entities leave at the end of the step
        for (const auto& [name, want] : entities) {
            SCOPED_TRACE(name);
            zorv::Entity* e = scene().find(name);
            // A mismatch here ends the whole test, so past this line e is null only where the
            // entity was expected to be gone.
            ASSERT_EQ(e != nullptr, want.alive);
            if (!e) continue;
            EXPECT_EQ(e->getColour(), want.colour);
            EXPECT_EQ(e->getAnimation(), want.animation);
        }
    }
}

TEST_F(ThemesFixture, MalformedThemeDataNamesTheEntityAndChangesNothing) {
    // Each pair holds raw JSON for Odd's Theme and a piece of text the error message must contain.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(7)", "neither"},
        {R"({"Colour": [1, 2, 3]})", "Name"},
        {R"(["day", 5])", "alternative"},
        {R"({"Name": "day", "Colour": "red"})", "Colour"},
        {R"({"Name": "day", "Colour": [1, 2]})", "Colour"},
        {R"({"Name": "day", "SpriteState": 4})", "SpriteState"},
    };
    makeEngine();
    for (const auto& [theme, fault] : cases) {
        SCOPED_TRACE(theme);
        // Despite its name, DayOnly is themed gloom here, so applying day to good data would
        // delete it. It stands before Odd, so deleting while still checking would lose it.
        writeScene("broken", std::string(R"({"entities": [{"name": "DayOnly", "kind": "sprite", "data": {"Theme": "gloom"}},
            {"name": "Odd", "kind": "sprite", "data": {"Theme": )") + theme + "}}]}");
        engine->dataIndex().rescan();
        engine->loadScene("broken");
        try {
            applyTheme(scene(), "day");
            ADD_FAILURE() << "no error";
        } catch (const zorv::GameError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("'Odd'"), std::string::npos) << what;
            EXPECT_NE(what.find("'broken'"), std::string::npos) << what;
            EXPECT_NE(what.find(fault), std::string::npos) << what;
        }
        // A deletion would take effect only at the end of a frame, so without this step the next
        // check could not fail.
        engine->frame();
        EXPECT_NE(scene().find("DayOnly"), nullptr) << "nothing is deleted when the data is bad";
    }
}
