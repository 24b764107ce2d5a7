// The well family on test scenes named "cabin" and "homecoming": the well of
// the fixture scene with the real scenes' entity names and nodes, the cabin's
// sheep and woodcutter, the homecoming's sick-well glow, song and rain. The
// dive is driven as the player does it: a double tap by the well under the
// mushroom's effect.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "game/hero/MushroomController.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/PersistentTimer.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/UnwellWell.h"
#include "scenes/Scenes.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/WellStarters.h"
#include "tests/scenes/shared/OwnScenesRig.h"

using namespace lyrecast;
using json = nlohmann::json;

namespace {

// The fixture well renamed to the real scenes' names, its well node moved to
// `wellNode`, a climb-out node 53 beside it, and the extras of both scenes.
std::string wellScene(int wellNode) {
    // The scene is built by editing the parsed fixture in memory and handing back its text, so the
    // fixture on disk stays as it is for other tests.
    json s = json::parse(testutil::TempDir::read(std::string(LYRECAST_DATA_DIR) + "/scenes/fixturewell.json"));
    // Node 3 is the fixture's well. Its id and the edge ends below must change together, or the
    // edges would still name a node that is gone.
    for (auto& n : s["nodes"])
        if (n["id"] == 3) n["id"] = wellNode;
    for (auto& e : s["edges"])
        for (auto& end : e)
            if (end == 3) end = wellNode;
    // Added after the renumbering, with an edge to the well node, so the id 53 and its link are
    // the same whatever wellNode is.
    s["nodes"].push_back({{"id", 53}, {"position", {60, 40}}});
    s["edges"].push_back({wellNode, 53});
    s["namedNodes"] = {{"entry", 2}, {"beside", 5}};
    const std::vector<std::pair<std::string, std::string>> renames = {
        {"Well_front", "UnwellWell"}, {"Well_interior", "UnwellWellInterior"},
        {"Well_reflection", "RezuzeReflection"}, {"Well_interest", "wellInterest"}};
    // No new name equals an old one, so an entity is renamed at most once whatever the order of
    // the pairs.
    for (auto& e : s["entities"])
        for (const auto& [from, to] : renames)
            if (e["name"] == from) e["name"] = to;
    // An action refers to its entity by name and has to follow the rename. Asking contains first
    // matters because operator[] on a mutable json object would insert a null "subject" into
    // actions that have none.
    for (auto& [name, action] : s["actions"].items())
        if (action.contains("subject") && action["subject"] == "Well_interior") action["subject"] = "UnwellWellInterior";
    // The positions are copied, not moved: the fixture's short keys stay beside the new ones.
    json& p = s["positions"];
    p["wellWaterline"] = p["waterline"];
    p["wellUnderwater"] = p["underwater"];
    p["wellBottom"] = p["bottom"];
    p["evilBitsWell"] = {0, 50, 5};
    // Both scenes get the extras of both, so a test can check that a row leaves the other row's
    // entities alone, as with "Mushrooms" in the cabin and "sheep1" in the homecoming.
    for (const char* name : {"sheep1", "sheep2", "DedAruva_fella", "Mushrooms", "DarkMoonSong", "RezuzeRain"})
        s["entities"].push_back({{"name", name}, {"kind", "sprite"}, {"position", {200, 0}}});
    // Starts at alpha 0, so a base alpha of 1 later can only come from the well's set-up.
    s["entities"].push_back({{"name", "UnwellWellillum"}, {"kind", "sprite"}, {"alpha", 0}});
    // One half-second wait stands behind all three actions, which gives the climb and the glow a
    // known length: the tests' waits of a second or more outlast it.
    const json fade = {{"duration", 0.5}, {"elements", {{{"type", "wait"}, {"duration", 0.5}}}}};
    for (const char* name : {"climbOutOfWell", "wellIllumIn", "wellIllumOut"}) s["actions"][name] = fade;
    return s.dump();
}

// Fixture for all the well tests. A test sets onQuests first, then calls load, since the starters
// are called from that hook while the scene starts; only then can it reach the well or the hero.
struct WellRig : ownscenes::OwnScenesRig {
    void SetUp() override {
        OwnScenesRig::SetUp();
        for (const auto& row : wells::rows()) {
            addScene(row.scene, wellScene(row.wellNode));
            registerWellStarters(registry, row.scene);
        }
        // The dives that leave the homecoming end in these two scenes. Each is reduced to a camera
        // with an empty set-up, so arriving there runs nothing that could disturb the checks on
        // saved data.
        for (const char* away : {"estate", "summittemple3"}) {
            dir.write(std::string("scenes/") + away + ".json", R"({"entities": [{"name": "MainCamera", "kind": "camera"}]})");
            registry.replaceScene(away, [](Runtime&) {});
        }
        makeEngine();
    }
    // The moon is set before the load because the starters choose by it as the scene starts.
    void load(const std::string& scene, int moon) {
        engine->setMoonSegment(moon);
        engine->loadScene(scene);
        run(0.5);
    }
    // Dereferenced without a check: call it only after a load whose onQuests ran startUnwellWell.
    UnwellWell& well() { return *SceneWell::of(rt()).well; }
    void eatMushroom() { TravellerRezuze_Effects::of(rt(), *hero)->eatMushroom(); }
    void doubleTapWell() { doubleTap(at("wellInterest")); }
    // Runs until the fade away has been asked for, and a little longer.
    void runUntilFade(double seconds) {
        // Steps one frame at a time and gives up after the given seconds, so the caller must still
        // check that the fade came. The log is searched from its beginning, so an earlier fade
        // would end the loop after one frame.
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            frames(1);
            if (countPrefix("fade", "fade to ")) break;
        }
        run(1);
    }
};

// The first four fields are what the test sets up, the rest what it expects. The cabin's starter
// is not given canJumpIn, so that field has no effect there.
struct DiveCase {
    const char* scene;
    int moon;
    bool isSick;
    bool canJumpIn;
    const char* dialog;      // the well's story
    bool glows;              // the sick well's glow and evil bits
    const char* fadeTo;      // where the bottom leads ("" when she never jumps)
    bool wayOn;              // the temple's hand-over: enterNode 0, timer cleared, saving off
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DiveCase; without it a failing case would be printed as raw bytes.
void PrintTo(const DiveCase& c, std::ostream* os) {
    *os << c.scene << " moon " << c.moon << (c.isSick ? " sick" : "") << (c.canJumpIn ? "" : " no jump");
}

class WellByMoon : public WellRig, public ::testing::WithParamInterface<DiveCase> {};

TEST_P(WellByMoon, TheBottomMeansWhatTheSceneAndTheMoonSay) {
    const DiveCase c = GetParam();
    const bool homecoming = std::string(c.scene) == "homecoming";
    // The homecoming's starter takes two flags and the cabin's one, hence the two calls.
    onQuests = [c, homecoming](Runtime& r, QuestManager& m) {
        if (homecoming)
            r.callStarter<void>("startUnwellWell", m, c.isSick, c.canJumpIn);
        else
            r.callStarter<void>("startUnwellWell", m, c.isSick);
    };
    load(c.scene, c.moon);
    // Started by hand so that the later isSet checks mean something: a timer never started would
    // look just like one the temple's hand-over has cleared.
    PersistentTimer(rt(), wells::kWellSongTimer).start();
    EXPECT_EQ(scene().get("UnwellWellillum").getBaseAlpha(), c.glows ? 1 : 0);
    EXPECT_EQ(SceneWell::of(rt()).evilBits != nullptr, c.glows) << "the evil bits rise only by a sick well";

    // The mushroom comes before the taps, as the jump needs its effect.
    eatMushroom();
    doubleTapWell();
    run(2.5);
    // An empty fadeTo marks the case without a jump. It ends here, since the checks below all
    // concern the bottom of the well.
    if (!*c.fadeTo) {
        EXPECT_FALSE(well().jumped());
        EXPECT_EQ(count("log", std::string("Starting story: ") + c.dialog), 1);
        return;
    }
    ASSERT_TRUE(well().jumped());
    runUntilFade(20);
    EXPECT_EQ(count("fade", std::string("fade to ") + c.fadeTo + " through Black"), 1);
    // isNumber is asked first so that an unset key fails the expectation instead of being read as
    // a number.
    const zorv::Value enter = engine->persistence().common().get(kEnterNodeKey);
    if (c.wayOn) {
        EXPECT_TRUE(enter.isNumber() && enter.asNumber() == 0);
        EXPECT_FALSE(PersistentTimer(rt(), wells::kWellSongTimer).isSet());
        EXPECT_FALSE(engine->persistence().autoSave());
    } else {
        EXPECT_TRUE(PersistentTimer(rt(), wells::kWellSongTimer).isSet()) << "a drowning keeps the song's time";
        EXPECT_TRUE(engine->persistence().autoSave());
    }
}

// The homecoming rows for moons 2 and 4 pass the same flags, so the moon alone turns the temple
// into the estate and puts out the glow.
INSTANTIATE_TEST_SUITE_P(
    Dives, WellByMoon,
    ::testing::Values(
        // the cabin reloads itself whatever the moon
        DiveCase{"cabin", 3, false, true, wells::kInfoDialog, false, "cabin", false},
        DiveCase{"cabin", 2, true, true, wells::kInfoDialog, false, "cabin", false},
        // the homecoming: the sick well on a sick moon is the way into the temple
        DiveCase{"homecoming", 2, true, true, wells::kSickDialog, true, "summittemple3", true},
        DiveCase{"homecoming", 6, true, true, wells::kSickDialog, true, "summittemple3", true},
        // a healthy moon, or the chapter done: she drowns and wakes in the estate
        DiveCase{"homecoming", 4, true, true, wells::kInfoDialog, false, "estate", false},
        DiveCase{"homecoming", 0, false, true, wells::kInfoDialog, false, "estate", false},
        // told she cannot jump in: only the story, mushroom or not
        DiveCase{"homecoming", 2, true, false, wells::kSickDialog, true, "", false}));

TEST_F(WellRig, HittingTheWaterMutesTheRowsEntities) {
    onQuests = [](Runtime& r, QuestManager& m) { r.callStarter<void>("startUnwellWell", m, false); };
    load("cabin", 3);
    bool checked = false;
    // The mutes are checked at the moment of the splash, from inside the hook. The checked flag is
    // there because a hook that never ran would otherwise let the test pass with nothing compared.
    hookFunction(&well(), &UnwellWell::onHitWater, zorv::Fn<void()>([this, &checked] {
                     checked = true;
                     for (const char* name : {"sheep1", "sheep2", "DedAruva_fella"})
                         EXPECT_TRUE(scene().get(name).isMuted()) << name;
                     EXPECT_FALSE(scene().get("Mushrooms").isMuted()) << "not a cabin row's entity";
                 }));
    EXPECT_FALSE(scene().get("sheep1").isMuted());
    eatMushroom();
    doubleTapWell();
    run(6);
    EXPECT_TRUE(checked);
}

TEST_F(WellRig, TheHomecomingsJumpEndsItsRainAndItsWaterTheSong) {
    onQuests = [](Runtime& r, QuestManager& m) {
        r.callStarter<void>("startUnwellWell", m, true, true);
    };
    load("homecoming", 4);
    eatMushroom();
    doubleTapWell();
    run(6);
    ASSERT_TRUE(well().jumped());
    EXPECT_EQ(scene().get("RezuzeRain").getAlpha(), 0);
    EXPECT_FALSE(scene().get("RezuzeRain").splashEnabled());
    EXPECT_TRUE(scene().get("Mushrooms").isMuted());
    EXPECT_TRUE(scene().get("DarkMoonSong").isMuted());
    EXPECT_FALSE(scene().get("sheep1").isMuted());
}

TEST_F(WellRig, SheClimbsOutOverTheRimOnTheRowsNode) {
    struct Case {
        const char* scene;
        int node;
    };
    for (const Case c : {Case{"cabin", 53}, Case{"homecoming", 66}}) {
        SCOPED_TRACE(c.scene);
        onQuests = [](Runtime& r, QuestManager& m) { r.callStarter<void>("startClimbOutRezuze", m); };
        // The load already runs half a second, so the checks up to the next run see her placed on
        // the node but still hidden and inactive.
        load(c.scene, 3);
        EXPECT_EQ(hero->currentNode, c.node);
        EXPECT_FALSE(hero->isActive);
        EXPECT_EQ(scene().get("RezuzeReflection").getAlpha(), 0);
        EXPECT_EQ(scene().get("TU_Rezuze").getAlpha(), 0) << "hidden until the climb";
        run(0.7);
        EXPECT_EQ(scene().get("TU_Rezuze").getAlpha(), 1);
        EXPECT_EQ(scene().get("RezuzeReflection").getAlpha(), 0.5);
        run(2);
        EXPECT_TRUE(hero->isActive) << "the climb done, she is started again";
    }
}

TEST_F(WellRig, TheCabinsWellGlowsUnderTheMushroomOnASickMoonOnly) {
    for (int moon : {2, 3}) {
        SCOPED_TRACE(moon);
        onQuests = [](Runtime& r, QuestManager& m) { r.callStarter<void>("startMushroomUnwellWell", m); };
        load("cabin", moon);
        zorv::CutsceneThread* thread = scene().cutscenes().thread(wells::kMushroomThread);
        ASSERT_EQ(thread != nullptr, moon == 2);
        // On moon 3 the thread must be missing after the load and must stay missing once the
        // mushroom is eaten.
        if (!thread) {
            eatMushroom();
            run(0.2);
            EXPECT_EQ(scene().cutscenes().thread(wells::kMushroomThread), nullptr);
            continue;
        }
        std::vector<std::string> played;
        // Hooked before the mushroom is eaten, or the end of "wellIllumIn" could be missed.
        hookFunction(thread, &zorv::CutsceneThread::onActionEnd,
                     zorv::Fn<void(const std::string&)>([&played](const std::string& a) { played.push_back(a); }));
        eatMushroom();
        // Names are recorded when an action ends, so each wait has to exceed the action's 0.5 s.
        // Comparing the whole list then proves the order and that neither action ran twice.
        run(1);
        TravellerRezuze_Effects::of(rt(), *hero)->stopMushroom();
        run(1);
        EXPECT_EQ(played, (std::vector<std::string>{"wellIllumIn", "wellIllumOut"}));
    }
}

}  // namespace
