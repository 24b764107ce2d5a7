/*
 * Checks how scene and package files are read, refused and merged. Each test writes JSON to a
 * temporary directory or takes a fixture scene, loads it into a SceneData, and looks at the fields
 * or at the text of the DataError. The package tests go one step further: they build a Scene on an
 * Engine, load a package by itself and then merge it, since names that point into the scene can be
 * resolved only at that point. A refusal has to name the file and the entry at fault, and a
 * refused package must leave nothing behind.
 */
#include "SceneData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "Cutscene.h"
#include "Engine.h"
#include "Entity.h"
#include "Errors.h"
#include "Ranges.h"
#include "Scene.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace zorv {
namespace {

// One row of the refusal table. The label becomes the test's name as well as the prefix of its
// failure messages, so it must stay unique; json is the whole content of the file.
struct BadFile {
    const char* label;
    const char* json;
    std::vector<const char*> mustName;  // parts of the message besides the file
};

// Holds no state of its own; each row runs as a separate test with its own temporary directory.
class SceneDataRefusal : public ::testing::TestWithParam<BadFile> {};

// Loading must throw DataError. An exception of another type is not caught here, so the framework
// reports it as a failure.
TEST_P(SceneDataRefusal, NamesFileAndEntry) {
    const BadFile& c = GetParam();
    testutil::TempDir dir;
    const std::string path = dir.write("scenes/broken.json", c.json);
    try {
        loadSceneFile(path, "broken");
        // Reached only when the load returns normally; FAIL also leaves the test, so the message
        // checks belong to the catch alone.
        FAIL() << c.label << ": the file was accepted";
    } catch (const DataError& e) {
        const std::string msg = e.what();
        // The full path as it was passed in must be in the message, not just the scene name.
        EXPECT_NE(msg.find(path), std::string::npos) << c.label << ": " << msg;
        for (const char* part : c.mustName) EXPECT_NE(msg.find(part), std::string::npos) << c.label << ": " << msg;
    }
}

const char* const kNodes = R"("nodes": [{"id": 1}, {"id": 2}])";

// Entries without a usable name are reported by position, counted from one: a nameless first
// entity is "entity 1", and the bad second edge is "edge 2 [1, 9]". A new row needs a label that
// is still unique once its punctuation has become underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneDataRefusal,
    ::testing::Values(
        BadFile{"broken json", R"({"entities": [)", {"not valid JSON"}},
        BadFile{"top level not an object", R"([1, 2])", {"expected an object"}},
        BadFile{"unknown top-level key", R"({"entitys": []})", {"unknown key 'entitys'"}},
        BadFile{"sheet state of the wrong shape", R"({"sheets": {"Hero": {"walk": {"duration": -1}}}})",
                {"sheet 'Hero' animation 'walk'", "must not be negative"}},
        BadFile{"sheet not an object", R"({"sheets": {"Hero": 3}})", {"sheet 'Hero' animations"}},
        BadFile{"unknown kind", R"({"entities": [{"name": "Dragon", "kind": "dragon"}]})",
                {"entity 'Dragon'", "unknown kind 'dragon'"}},
        BadFile{"missing kind", R"({"entities": [{"name": "A"}]})", {"entity 'A'", "\"kind\""}},
        BadFile{"missing name", R"({"entities": [{"kind": "sprite"}]})", {"entity 1", "\"name\""}},
        BadFile{"duplicate entity",
                R"({"entities": [{"name": "A", "kind": "sprite"}, {"name": "A", "kind": "quad"}]})",
                {"entity 'A'", "duplicate entity name"}},
        BadFile{"unknown entity key", R"({"entities": [{"name": "A", "kind": "sprite", "hitbox": [0,0,1,1]}]})",
                {"entity 'A'", "unknown key 'hitbox'"}},
        BadFile{"position of the wrong type", R"({"entities": [{"name": "A", "kind": "sprite", "position": "here"}]})",
                {"entity 'A' position", "expected a vector"}},
        BadFile{"alpha out of range", R"({"entities": [{"name": "A", "kind": "sprite", "alpha": 2}]})",
                {"entity 'A' alpha"}},
        BadFile{"hit box too short", R"({"entities": [{"name": "A", "kind": "sprite", "hitBox": [0, 0, 5]}]})",
                {"entity 'A' hitBox"}},
        BadFile{"blocking not a flag", R"({"entities": [{"name": "A", "kind": "sprite", "blocking": 1}]})",
                {"entity 'A' blocking", "true or false"}},
        BadFile{"gadget without a type", R"({"entities": [{"name": "G", "kind": "gadget"}]})",
                {"entity 'G'", "\"gadget\""}},
        BadFile{"entities not a list", R"({"entities": {"A": {}}})", {"entities", "expected an array"}},
        BadFile{"duplicate node", R"({"nodes": [{"id": 1}, {"id": 1}]})", {"node 1", "duplicate node id"}},
        BadFile{"edge to a missing node", R"({"nodes": [{"id": 1}, {"id": 2}], "edges": [[1, 2], [1, 9]]})",
                {"edge 2 [1, 9]", "missing node 9"}},
        BadFile{"named node missing", R"({"nodes": [{"id": 1}, {"id": 2}], "namedNodes": {"exit": 7}})",
                {"named node 'exit'", "missing node 7"}},
        BadFile{"start node missing",
                R"({"nodes": [{"id": 1}], "entities": [{"name": "Hero", "kind": "walker", "startNode": 4}]})",
                {"entity 'Hero'", "start node 4"}},
        BadFile{"parent missing", R"({"entities": [{"name": "A", "kind": "sprite", "parent": "Nobody"}]})",
                {"entity 'A'", "parent 'Nobody'"}},
        BadFile{"parent loop",
                R"({"entities": [{"name": "A", "kind": "sprite", "parent": "B"}, {"name": "B", "kind": "sprite", "parent": "A"}]})",
                {"entity 'A'", "loops"}},
        BadFile{"range owner missing",
                R"({"entities": [{"name": "A", "kind": "sprite"}], "ranges": [{"name": "near", "owner": "Ghost", "watched": "A"}]})",
                {"range 'near'", "owner 'Ghost'"}},
        BadFile{"range watched missing",
                R"({"entities": [{"name": "A", "kind": "sprite"}], "ranges": [{"name": "near", "owner": "A", "watched": "Ghost"}]})",
                {"range 'near'", "watched entity 'Ghost'"}},
        BadFile{"unknown element type",
                R"({"actions": {"Open": {"elements": [{"type": "fade"}, {"type": "explode"}]}}})",
                {"action 'Open' element 2", "unknown element type 'explode'"}},
        BadFile{"element without a type", R"({"actions": {"Open": {"elements": [{"duration": 1}]}}})",
                {"action 'Open' element 1", "\"type\""}},
        BadFile{"after names a missing action", R"({"actions": {"Open": {"after": "Close"}}})",
                {"action 'Open'", "missing action 'Close'"}},
        BadFile{"params not a table", R"({"actions": {"Open": {"elements": [{"type": "fade", "params": 3}]}}})",
                {"action 'Open' element 1 params", "expected an object"}},
        BadFile{"music not a string", R"({"music": 5})", {"music", "expected a string"}},
        BadFile{"negative walker speed", R"({"entities": [{"name": "Hero", "kind": "walker", "speed": -5}]})",
                {"entity 'Hero' speed", "must not be negative"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // Test names may hold only letters, digits and underscores, so "top-level" turns into
        // "top_level". The cast to unsigned char is needed because isalnum is undefined for
        // negative char values.
        std::string n = info.param.label;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// One scene that uses the different spellings a field may take: positions as lists or as x/y
// objects, scale as one number or as a list. The checks below cover both the values given and the
// defaults filled in for those left out.
TEST(SceneDataLoad, ReadsEveryField) {
    testutil::TempDir dir;
    const std::string path = dir.write("scenes/full.json", R"({
      "nodes": [{"id": 3, "position": [1, 2, 3], "lockGroup": 2}, {"id": 4, "position": {"x": 5}}],
      "edges": [[3, 4]],
      "namedNodes": {"gate": 4},
      "positions": {"spot": [7, 8]},
      "entities": [
        {"name": "Base", "kind": "sprite", "position": [10, 20]},
        {"name": "Hero", "kind": "walker", "position": [1, 2, -3], "alpha": 0.5, "scale": 2, "rotation": 45,
         "colour": [1, 2, 3], "sheet": "hero", "animation": "wave",
         "animations": {"wave": {"duration": 0.75, "loop": false}, "idle": {}},
         "text": "HI", "hitBox": [-1, -2, 3, 4], "drawOrder": 7, "blocking": true, "screenSpace": true,
         "allTouches": true, "parent": "Base", "speed": 120, "locks": [2, 3], "startNode": 3,
         "data": {"High": true, "theme": {"day": 1}}},
        {"name": "Hum", "kind": "gadget", "gadget": "touchhum", "scale": [2, 3]}
      ],
      "ranges": [{"name": "near", "owner": "Base", "watched": "Hero", "radius": 40}],
      "actions": {"A": {"subject": "Hero", "duration": 2, "after": "B",
                        "elements": [{"type": "move", "subject": "Base", "start": 0.5, "duration": 1,
                                      "params": {"destination": "spot"}}],
                        "points": [{"name": "mid", "time": 1}]},
                  "B": {}},
      "music": "FixtureMarch",
      "data": {"mood": "calm"}
    })");
    // The scene's name comes from the second argument and not from the JSON, which holds none at
    // its top level.
    SceneData d = loadSceneFile(path, "full");
    EXPECT_EQ(d.name, "full");
    EXPECT_EQ(d.file, path);
    // An ASSERT stops the test here if the count is wrong, before the node pointers below are
    // followed.
    ASSERT_EQ(d.nodes.size(), 2u);
    EXPECT_EQ(d.node(3)->position, Vector3(1, 2, 3));
    EXPECT_EQ(d.node(3)->lockGroup, 2);
    // Only x is given for node 4, so y and z must fall back to 0.
    EXPECT_EQ(d.node(4)->position, Vector3(5, 0, 0));
    EXPECT_EQ(d.edges, (std::vector<std::pair<int, int>>{{3, 4}}));
    EXPECT_EQ(d.namedNodes.at("gate"), 4);
    // A list of two numbers is accepted as a position, with z as 0.
    EXPECT_EQ(d.positions.at("spot"), Vector3(7, 8, 0));

    ASSERT_EQ(d.entities.size(), 3u);
    const EntityData& h = *d.entity("Hero");
    EXPECT_EQ(h.kind, "walker");
    EXPECT_EQ(h.position, Vector3(1, 2, -3));
    EXPECT_DOUBLE_EQ(h.alpha, 0.5);
    // A single number scales all three axes; compare Hum below, where a list is given.
    EXPECT_EQ(h.scale, Vector3(2, 2, 2));
    EXPECT_DOUBLE_EQ(h.rotation, 45);
    // Three colour numbers are enough; the fourth becomes 255. The entity's own alpha of 0.5 is a
    // separate field and does not change it.
    EXPECT_EQ(h.colour, Colour(1, 2, 3, 255));
    EXPECT_EQ(h.sheet, "hero");
    EXPECT_EQ(h.animation, "wave");
    EXPECT_DOUBLE_EQ(h.animations.at("wave").duration, 0.75);
    EXPECT_FALSE(h.animations.at("wave").loop);
    // "idle" is an empty object, so this is the default: an animation loops unless the file says
    // otherwise, as "wave" does.
    EXPECT_TRUE(h.animations.at("idle").loop);
    EXPECT_EQ(h.text, "HI");
    // The hit box is optional, and reading it when it is empty would be undefined, so the test
    // must stop here if there is none.
    ASSERT_TRUE(h.hitBox.has_value());
    EXPECT_EQ(*h.hitBox, Rect(-1, -2, 3, 4));
    EXPECT_DOUBLE_EQ(h.drawOrder, 7);
    EXPECT_TRUE(h.blocking);
    EXPECT_TRUE(h.screenSpace);
    EXPECT_TRUE(h.allTouches);
    EXPECT_EQ(h.parent, "Base");
    EXPECT_DOUBLE_EQ(h.speed, 120);
    EXPECT_EQ(h.locks, (std::vector<int>{2, 3}));
    EXPECT_EQ(h.startNode, 3);
    EXPECT_TRUE(h.data.get("High").asBool());
    EXPECT_DOUBLE_EQ(h.data.get("theme").get("day").asNumber(), 1);
    EXPECT_EQ(d.entity("Hum")->gadget, "touchhum");
    // With a list of two the missing z becomes 1, not 0 as it does for a position.
    EXPECT_EQ(d.entity("Hum")->scale, Vector3(2, 3, 1));
    // Base has no "data" key, yet its data must still be a table.
    EXPECT_TRUE(d.entity("Base")->data.isTable());

    ASSERT_EQ(d.ranges.size(), 1u);
    EXPECT_EQ(d.ranges[0].owner, "Base");
    EXPECT_DOUBLE_EQ(d.ranges[0].radius, 40);
    const ActionData& a = d.actions.at("A");
    EXPECT_EQ(a.subject, "Hero");
    EXPECT_DOUBLE_EQ(a.duration, 2);
    // B stands later in the file than A, so an action may name one that has not been read yet.
    EXPECT_EQ(a.after, "B");
    // Guards the index below: elements[0] on an empty list would be undefined.
    ASSERT_EQ(a.elements.size(), 1u);
    EXPECT_EQ(a.elements[0].type, "move");
    EXPECT_EQ(a.elements[0].subject, "Base");
    EXPECT_DOUBLE_EQ(a.elements[0].start, 0.5);
    // The params are kept as written. The destination stays the string "spot" and is not replaced
    // by the position (7, 8) of that name.
    EXPECT_EQ(a.elements[0].params.get("destination").asString(), "spot");
    ASSERT_EQ(a.points.size(), 1u);
    EXPECT_EQ(a.points[0].name, "mid");
    EXPECT_EQ(d.music, "FixtureMarch");
    // The top-level "data" object ends up in the field called extra.
    EXPECT_EQ(d.extra.get("mood").asString(), "calm");
}

// Builds one large text, times its load, and then reuses the text with a single change for the
// loop case. The size is what makes the time limit mean something, so shrinking the counts would
// weaken the test.
TEST(SceneDataLoad, ALargeGraphAndALongParentChainAreCheckedQuickly) {
    // 20,000 nodes in a chain, each edge and named node looked up, and 5,000
    // entities each the parent of the next: a lookup by scanning made this
    // take many seconds.
    constexpr int kNodes = 20000, kEntities = 5000;
    std::string text = R"({"nodes": [)";
    for (int i = 0; i < kNodes; ++i) text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + "}";
    text += R"(], "edges": [)";
    // Edge i joins node i - 1 to node i, which gives 19,999 edges for 20,000 nodes.
    for (int i = 1; i < kNodes; ++i) text += (i > 1 ? "," : "") + std::string("[") + std::to_string(i - 1) + "," + std::to_string(i) + "]";
    text += R"(], "namedNodes": {"last": )" + std::to_string(kNodes - 1) + R"(}, "entities": [)";
    for (int i = 0; i < kEntities; ++i) {
        text += (i ? "," : "") + std::string(R"({"kind": "sprite", "name": "E)") + std::to_string(i) + "\"";
        // Each entity names the next one as its parent, so every parent appears later in the file
        // than its child. The last, E4999, gets none, which keeps the chain open.
        if (i + 1 < kEntities) text += R"(, "parent": "E)" + std::to_string(i + 1) + "\"";
        text += "}";
    }
    // The text now ends in the three characters }]}. The loop case below cuts off exactly these to
    // give the last entity a parent, so a change to this ending must be matched there.
    text += "]}";
    testutil::TempDir dir;
    const std::string path = dir.write("scenes/big.json", text);
    // The clock starts after the file has been written, so only reading and checking it are
    // measured.
    const auto start = std::chrono::steady_clock::now();
    const SceneData d = loadSceneFile(path, "big");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(d.nodes.size(), static_cast<std::size_t>(kNodes));
    EXPECT_EQ(d.entities.size(), static_cast<std::size_t>(kEntities));
    EXPECT_LT(seconds, 8.0);  // scanning lookups took 11 s in an optimised build

    // The same chain closed into a loop is still found.
    const std::string looped = dir.write("scenes/loop.json", text.substr(0, text.size() - 3) + R"(, "parent": "E0"}]})");
    // With E0 as the parent of E4999, the loop runs through all 5,000 entities and has no end to
    // reach. The check has to notice the repeat by itself and report it.
    try {
        loadSceneFile(looped, "loop");
        FAIL() << "a parent loop of 5,000 entities was accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("the parent chain loops"), std::string::npos) << e.what();
    }
}

// These numbers and names mirror the fixture scenes in the data directory, so an edit to those
// files may need a matching one here.
TEST(SceneDataLoad, FixtureScenesLoad) {
    SceneData meadow = loadSceneFile(std::string(LYRECAST_DATA_DIR) + "/scenes/fixturemeadow.json", "fixturemeadow");
    EXPECT_EQ(meadow.nodes.size(), 8u);
    EXPECT_EQ(meadow.node(7)->lockGroup, 2);
    EXPECT_EQ(meadow.entity("Hero")->locks, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(meadow.entity("Fence")->blocking);
    EXPECT_EQ(meadow.actions.at("SignFadeOut").after, "SignFadeIn");
    SceneData cabin = loadSceneFile(std::string(LYRECAST_DATA_DIR) + "/scenes/fixturecabin.json", "fixturecabin");
    EXPECT_NE(cabin.entity("Hero"), nullptr);
}

// --- Packages ------------------------------------------------------------------

class PackageMerge : public ::testing::Test {
protected:
    // options() runs before the engine exists. That works because it reads only dir, which is
    // already constructed by then.
    PackageMerge() : engine(options()) {}
    EngineOptions options() {
        EngineOptions o;
        o.dataDir = dir.path().string();
        return o;
    }
    // The scene the package tests start from: two entities, Hero and Tree, and one action, Wave.
    // The counts of 3 and 2 checked below rest on it.
    SceneData sceneData() {
        return loadSceneFile(dir.write("scenes/base.json", R"({
          "entities": [{"name": "Hero", "kind": "sprite"}, {"name": "Tree", "kind": "sprite"}],
          "actions": {"Wave": {}}
        })"),
                             "base");
    }
    // Must stay declared before engine. Members are constructed in this order, and the engine's
    // options ask dir for its path.
    testutil::TempDir dir;
    Engine engine;
};

// The package names Hero, Tree and Wave, none of which it holds itself, so they have to be found
// in the scene.
TEST_F(PackageMerge, MergesOnceAndReachesIntoTheScene) {
    Scene scene(engine, sceneData());
    const std::string pkgPath = dir.write("packages/Shadow.json", R"({
      "entities": [{"name": "Shadow", "kind": "sprite", "parent": "Hero"}],
      "ranges": [{"name": "close", "owner": "Shadow", "watched": "Tree", "radius": 5}],
      "actions": {"ShadowGrow": {"after": "Wave"}},
      "positions": {"corner": [1, 1]}
    })");
    // Loading alone must not refuse the unknown names; they are looked up when the package is
    // merged.
    SceneData pkg = loadPackageFile(pkgPath, "Shadow");
    EXPECT_TRUE(scene.mergePackage(pkg));
    EXPECT_TRUE(scene.hasPackage("Shadow"));
    ASSERT_NE(scene.find("Shadow"), nullptr);
    EXPECT_EQ(scene.find("Shadow")->getParent(), "Hero");
    EXPECT_NE(scene.findAction("ShadowGrow"), nullptr);
    EXPECT_EQ(scene.position("corner"), Vector3(1, 1, 0));
    // A second merge answers false instead of throwing, although the name Shadow is taken by now.
    // Nothing is added twice, so the count stays at two entities plus one.
    EXPECT_FALSE(scene.mergePackage(pkg));
    EXPECT_EQ(scene.entities().size(), 3u);
}

// A package reaches into the packages merged before it as into the scene:
// their entities, actions and sheet states count as the scene's own.
TEST_F(PackageMerge, LaterPackageReachesIntoEarlierOnes) {
    Scene scene(engine, sceneData());
    // First must be merged before Second, which uses its entity Lamp, its action Light and its
    // sheet Glow.
    ASSERT_TRUE(scene.mergePackage(loadPackageFile(dir.write("packages/First.json", R"({
      "entities": [{"name": "Lamp", "kind": "sprite", "sheet": "Glow"}],
      "actions": {"Light": {"after": "Wave"}},
      "sheets": {"Glow": {"on": {"duration": 0.25}}}
    })"),
                                                   "First")));
    ASSERT_TRUE(scene.mergePackage(loadPackageFile(dir.write("packages/Second.json", R"({
      "entities": [{"name": "Moth", "kind": "sprite", "parent": "Lamp", "sheet": "Glow"}],
      "ranges": [{"name": "near", "owner": "Moth", "watched": "Lamp", "radius": 2}],
      "actions": {"Flutter": {"after": "Light"}},
      "sheets": {"Glow": {"on": {"duration": 9}, "off": {"duration": 0.5}}}
    })"),
                                                   "Second")));
    EXPECT_EQ(scene.get("Moth").getParent(), "Lamp");
    EXPECT_NE(scene.findAction("Light"), nullptr);
    EXPECT_EQ(scene.findAction("Flutter")->after, "Light");
    EXPECT_EQ(scene.findAction("Nowhere"), nullptr);
    EXPECT_EQ(scene.get("Moth").animationLength("on"), 0.25);  // the earlier package's state holds
    // Lamp came with the first package and "off" with the second, so new sheet states also reach
    // entities that were already there.
    EXPECT_EQ(scene.get("Lamp").animationLength("off"), 0.5);
    // Moth can be looked up through the scene although, as checked below, the scene's own data
    // does not hold it.
    ASSERT_NE(scene.entityData("Moth"), nullptr);
    // This compares pointers: for an entity from the scene's file, entityData must return the very
    // record inside data(), not a copy.
    EXPECT_EQ(scene.entityData("Hero"), scene.data().entity("Hero"));
    EXPECT_EQ(scene.data().entity("Moth"), nullptr);  // the scene's own file stays as read
    EXPECT_NE(scene.ranges().find("Moth", "near"), nullptr);
    // A third package may not take a name an earlier package holds.
    EXPECT_THROW(scene.mergePackage(loadPackageFile(dir.write("packages/Third.json", R"({"actions": {"Light": {}}})"),
                                                    "Third")),
                 DataError);
}

// All cases run against the same scene, one after another, so anything left by a refused package
// would show up in the final checks. In several cases the Bush entity is valid up to the broken
// reference, which makes it the one to look for afterwards.
TEST_F(PackageMerge, RefusedPackageLeavesTheSceneAsItWas) {
    Scene scene(engine, sceneData());
    // entry is the piece of the message that must point at the fault, besides the file's path.
    struct Case {
        const char* json;
        const char* entry;
    } cases[] = {
        {R"({"entities": [{"name": "Tree", "kind": "sprite"}]})", "entity 'Tree'"},
        {R"({"actions": {"Wave": {}}})", "action 'Wave'"},
        {R"({"entities": [{"name": "Bush", "kind": "sprite"}], "ranges": [{"name": "r", "owner": "Bush", "watched": "Ghost"}]})",
         "range 'r'"},
        {R"({"actions": {"Go": {"after": "Nowhere"}}})", "action 'Go'"},
        {R"({"entities": [{"name": "Bush", "kind": "sprite", "parent": "Ghost"}]})", "entity 'Bush'"},
        {R"({"entities": [{"name": "Bush", "kind": "sprite", "parent": "Fern"},
                          {"name": "Fern", "kind": "sprite", "parent": "Bush"}]})",
         "the parent chain loops"},
        {R"({"entities": [{"name": "Bush", "kind": "walker", "startNode": 4}]})", "the start node 4 is missing"},
        {R"({"entities": [{"name": "Bush", "kind": "sprite", "followAlpha": "Ghost"}]})", "the opacity leader 'Ghost'"},
        {R"({"ranges": [{"name": "r", "owner": "Ghost"}]})", "the owner 'Ghost' is missing"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // i goes up here and is then reused for the package name, so the first case is both
        // Bad1.json and "Bad1".
        const std::string path = dir.write("packages/Bad" + std::to_string(++i) + ".json", c.json);
        // Outside the try on purpose of the check: even a package with a parent loop must load,
        // and the refusal must come from the merge.
        SceneData pkg = loadPackageFile(path, "Bad" + std::to_string(i));
        try {
            scene.mergePackage(pkg);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.json << " was merged";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.entry), std::string::npos) << e.what();
        }
        // A refused package must not count as present, or a later merge under its name could be
        // taken for a repeat.
        EXPECT_FALSE(scene.hasPackage(pkg.name));
    }
    // Still just Hero and Tree, after every refusal.
    EXPECT_EQ(scene.entities().size(), 2u);
    EXPECT_EQ(scene.find("Bush"), nullptr);
}

// A length is looked for in the entity's own animations first, then in the scene's sheet, then in
// what packages add. Each of the three states checked on Hero is settled at a different step:
// swing, block and dodge.
TEST_F(PackageMerge, SheetsGiveEveryEntityOfTheSheetItsLengthsOwnDataFirst) {
    // The Play action names the state "dodge", which this file does not define. The scene must
    // load all the same, because the package brings the state later.
    SceneData data = loadSceneFile(dir.write("scenes/sheets.json", R"({
      "entities": [{"name": "Hero", "kind": "sprite", "sheet": "HeroFight",
                    "animations": {"swing": {"duration": 0.2, "loop": true}}},
                   {"name": "Other", "kind": "sprite", "sheet": "Plain"}],
      "sheets": {"HeroFight": {"block": {"duration": 0.7, "loop": true}}},
      "actions": {"Play": {"subject": "Other", "elements": [{"type": "animation", "params": {"view": "HeroFight", "state": "dodge"}}]}}
    })"),
                                   "sheets");
    Scene scene(engine, data);
    // The durations of 9 are decoys: they would show at once if the package overrode the entity or
    // the scene.
    SceneData pkg = loadPackageFile(dir.write("packages/Fight.json", R"({
      "sheets": {"HeroFight": {"swing": {"duration": 9}, "dodge": {"duration": 0.5, "loop": false},
                               "block": {"duration": 9}}}
    })"),
                                    "Fight");
    ASSERT_TRUE(scene.mergePackage(pkg));
    Entity& hero = scene.get("Hero");
    EXPECT_EQ(hero.animationLength("swing"), 0.2);  // its own data comes first
    EXPECT_EQ(hero.animationLength("block"), 0.7);  // the scene keeps its own sheet state
    EXPECT_EQ(hero.animationLength("dodge"), 0.5);  // the package adds what the scene lacks
    Entity& other = scene.get("Other");
    // A state that the entity's own sheet, Plain, does not have gives a length of 0 and no error.
    EXPECT_EQ(other.animationLength("dodge"), 0);    // another sheet
    // Naming the sheet reaches its states even from an entity that uses another one.
    EXPECT_EQ(other.animationLength("HeroFight", "dodge"), 0.5);
    other.setAnimation("HeroFight", "dodge");
    // The package sets loop to false for dodge, and that setting must come along when the
    // animation is set by sheet name.
    EXPECT_FALSE(other.getAnimationLoop());

    // An animation element naming the sheet lasts that sheet's length.
    CutsceneThread& t = scene.cutscenes().createThread("t");
    int dead = 0;
    // Set before the action starts, so that the end of the thread cannot be missed.
    t.onDead = Fn<void()>([&] { ++dead; });
    t.setCurrent("Play");
    // Play gives no duration, so dodge's 0.5 seconds decide. 14 frames of 1/30 make about 0.467
    // seconds, and the thread must still be running.
    for (int i = 0; i < 14; ++i) scene.update(1.0 / 30);
    EXPECT_EQ(dead, 0);
    // Two more frames bring it to about 0.533 seconds. Frame 15 falls on 0.5 itself, where
    // rounding could tip the result either way, so nothing is checked there.
    for (int i = 0; i < 2; ++i) scene.update(1.0 / 30);
    EXPECT_EQ(dead, 1);
}

// The refusal comes from loading, before a scene is involved, unlike the faults that only a merge
// can find.
TEST_F(PackageMerge, PackageMayNotHoldAGraph) {
    const std::string path = dir.write("packages/Graph.json", R"({"nodes": [{"id": 1}]})");
    try {
        loadPackageFile(path, "Graph");
        FAIL() << "a package with nodes was accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        // "nodes" is a normal key in a scene file but counts as unknown in a package, so the two
        // kinds of file accept different top-level keys.
        EXPECT_NE(std::string(e.what()).find("unknown key 'nodes'"), std::string::npos);
    }
}

}  // namespace
}  // namespace zorv
