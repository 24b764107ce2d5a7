// The gourd exodus in its three trigon scenes. The tests write a small exodus
// scene under each name into a data folder of their own (with the game's
// packages and texts beside it), so the exodus stands alone of the scenes'
// other content.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SongRig.h"
#include "TestPaths.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/TempDir.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/GourdExodus.h"

namespace songtest {
namespace {

using namespace lyrecast;

// The scene text built here is written under four scene names into a temporary data folder, beside
// copies of the game's packages, texts and music. When a scene starts, the onStart callback builds
// the hero, the camera, an optional entrance and then the exodus. It also hooks their events into
// the journal. The tests set their options first, load a scene by name, let time pass and compare
// the journal, the gourds and the hero's control.
std::string exodusScene() {
    std::string gourds;
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        // Each group begins with a comma because it is appended after the last fixed entity of the
        // list. The number closes each name, so the first round gives GourdExodus_gourd1,
        // GourdExodus_gourdPosition1 and so on.
        gourds += R"(,
    { "name": "GourdExodus_gourd)" + n + R"(", "kind": "gadget", "gadget": "gourd", "alpha": 0, "drawOrder": 8 },
    { "name": "GourdExodus_gourdPosition)" + n + R"(", "kind": "sprite" },
    { "name": "GourdExodus_spot)" + n + R"(", "kind": "sprite", "drawOrder": 2 },
    { "name": "GourdExodus_beam)" + n + R"(", "kind": "sprite", "drawOrder": 9, "scale": 0 })";
    }
    return R"({
  "nodes": [ { "id": 1, "position": [-300, 0] }, { "id": 2, "position": [-200, 0] }, { "id": 3, "position": [-100, 0] },
             { "id": 4, "position": [0, 0] } ],
  "edges": [[1, 2], [2, 3], [3, 4]],
  "positions": { "TLMapBoundary": [-700, 500], "BRMapBoundary": [700, -500], "exodusCamera": [0, 200],
                 "exodus1": [-100, 200], "exodus2": [-50, 230], "exodus3": [0, 250], "exodus4": [50, 230],
                 "exodus5": [100, 200] },
  "entities": [
    { "name": "MainCamera", "kind": "camera", "position": [0, 0], "data": { "zoom": 2 } },
    { "name": "TU_RezuzeHalo", "kind": "sprite", "drawOrder": 9, "alpha": 0 },
    { "name": "TU_RezuzeGhost", "kind": "sprite", "drawOrder": 11, "alpha": 0 },
    { "name": "TU_helpText", "kind": "text", "screenSpace": true, "position": [0, 300], "drawOrder": 30 },
    { "name": "TU_EventListener", "kind": "listener" },
    { "name": "TU_Rezuze", "kind": "walker", "speed": 150, "locks": [2, 3, 4], "startNode": 1,
      "hitBox": [-20, 0, 40, 80], "drawOrder": 10, "sheet": "Rezuze", "animation": "travelStandingSW" })" +
           gourds + R"(
  ]
})";
}

struct ExodusTest : SongRig {
    testutil::TempDir dir;
    // Both pointers are plain views of objects built in onStart and are set anew at every load.
    // Read them only after loadBare(), and do not keep a copy across a second load.
    GourdExodus* exodus = nullptr;
    TravellerRezuze* hero = nullptr;
    // Read when the scene starts, so a test has to set it before loading. The same holds for the
    // colour.
    bool entrance = true;
    std::string colour = "pink";

    void SetUp() override {
        SongRig::SetUp();
        const std::filesystem::path data(LYRECAST_DATA_DIR);
        for (const char* folder : {"packages", "text", "music"})
            for (const auto& f : std::filesystem::directory_iterator(data / folder))
                dir.write(std::string(folder) + "/" + f.path().filename().string(), testutil::TempDir::read(f.path().string()));
        dir.write("platforms.json", testutil::TempDir::read((data / "platforms.json").string()));
        // All four scenes have the same content, so a difference between them can come only from
        // the scene's name.
        for (const char* scene : {"mountainmeadow", "lakecrosspedestal", "hugetree", "otherscene"})
            dir.write(std::string("scenes/") + scene + ".json", exodusScene());
        makeEngine(dir.path().string());
        onStart = [this](Runtime& r) {
            zorv::Scene& s = r.scene();
            // The hero comes first, since the camera, the entrance and the exodus are all given a
            // pointer to it; the exodus needs the camera too.
            auto h = r.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, TravellerRezuzeOptions{});
            hero = h.get();
            auto camera = setupTravelCamera(r, s.getAs<zorv::Camera>("MainCamera"), hero);
            camera->startUserMode();
            if (entrance) setupTransitionNode(r, *hero, 1, 3, 2, "fixturemeadow", 1);
            std::vector<zorv::Vector3> at;
            // Pushed in the order 1 to 5, so index 0 of the list holds the position "exodus1".
            for (int i = 1; i <= 5; ++i) at.push_back(s.position("exodus" + std::to_string(i)));
            exodus = r.loadObject<GourdExodus>(GourdExodus::kPackage, colour, hero, camera, s.position("exodusCamera"), at)
                         .get();
            // Heard before the exodus's own listener, so a withdrawal follows its hand-over.
            hookFunction(hero, &TravellerRezuze::onStartedUserInteraction, zorv::Fn<void()>([this] { note("given"); }));
            hookFunction(hero, &TravellerRezuze::onStoppedUserInteraction, zorv::Fn<void()>([this] { note("taken"); }));
            exodus->start();
            // The index is captured by value, so each note keeps its own gourd's number, counted
            // from 1: gourds()[0] writes "leaves 1".
            for (std::size_t i = 0; i < exodus->gourds().size(); ++i)
                hookFunction(exodus->gourds()[i].get(), &Gourd::onCollect,
                             zorv::Fn<void()>([this, i] { note("leaves " + std::to_string(i + 1)); }));
        };
    }
    bool showing() {
        zorv::CutsceneThread* t = scene().cutscenes().thread(GourdExodus::kThread);
        // No such thread means that nothing is shown. Otherwise all its playing actions are
        // searched, as the show may run beside others.
        if (!t) return false;
        for (const auto& a : t->playing())
            if (a == GourdExodus::kShowGourds) return true;
        return false;
    }
};

TEST_F(ExodusTest, EachTrigonSceneHasItsDelayAndItsGourdsTheirOffset) {
    struct Case {
        std::string scene;
        double delay;
    };
    for (const Case& c : std::vector<Case>{{"mountainmeadow", 4}, {"lakecrosspedestal", 2}, {"hugetree", 3}}) {
        SCOPED_TRACE(c.scene);
        loadBare(c.scene);
        EXPECT_EQ(exodus->delay(), c.delay);
        for (const auto& g : exodus->gourds()) {
            // The offset makes up for the delay, so the two always add up to 13: 9 after a delay
            // of 4, 11 after 2 and 10 after 3.
            EXPECT_EQ(g->entity().startOffset(), 13 - c.delay);
            EXPECT_TRUE(g->entity().floating());
            // "GourdExodus_gourd" has 17 characters, so substr(17) leaves the gourd's number:
            // "GourdExodus_gourd3" gives "3" and the base "GourdExodus_gourdPosition3".
            EXPECT_EQ(g->entity().base(), "GourdExodus_gourdPosition" + g->entity().name().substr(17));
            EXPECT_EQ(g->state, "floating");
            EXPECT_TRUE(g->forceColour);
            EXPECT_FALSE(g->updateStats);
            EXPECT_EQ(g->spot, "GourdExodus_spot" + g->entity().name().substr(17));
        }
        EXPECT_EQ(exodus->gourds()[0]->entity().getColour(), zorv::Colour(255, 205, 185, 255));
        EXPECT_EQ(exodus->cropBars()->level(), 1);
        EXPECT_EQ(scene().get(Gourd::kSpot).getBaseAlpha(), 0);
        // The two runs bracket the delay. With 4 s they end at 3.9 s, before the show, and at 4.1
        // s, within it.
        run(c.delay - 0.1);
        EXPECT_FALSE(showing());
        run(0.2);
        EXPECT_TRUE(showing());
    }
}

TEST_F(ExodusTest, TheGourdsLeaveInTheirOrderOnlyTheLastBurstsAndNothingIsCounted) {
    // Loads the scene and reads the percentage before any time runs, as the reference for the
    // check that the exodus adds nothing.
    const double before = [&] {
        loadBare("lakecrosspedestal");
        return getStats(rt())->getGourdPercentage("pink");
    }();
    journal.clear();
    run(2 + 3 + 1);  // the delay, the show, the escape
    std::vector<std::string> leaves;
    for (const auto& e : journal)
        if (e.rfind("leaves", 0) == 0) leaves.push_back(e);
    // The outer pair leaves first, then the inner pair, then the middle: exodus1 and exodus5 lie
    // at x = -100 and 100, exodus3 at 0.
    EXPECT_EQ(leaves, (std::vector<std::string>{"leaves 1", "leaves 5", "leaves 2", "leaves 4", "leaves 3"}));
    run(4);
    // All five gourds end in the disappear state, yet the collecting sound has played once, for
    // the last one.
    EXPECT_EQ(played(Gourd::kCollectedSound), 1u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(exodus->gourds()[i]->state, "disappear");
    EXPECT_EQ(getStats(rt())->getGourdPercentage("pink"), before);
    EXPECT_FALSE(engine->platform().isAchievementUnlocked(Gourd::kPlatformAchievement));
}

TEST_F(ExodusTest, OfTwoHandOversTheFirstIsWithdrawnAndTheExodusOwnStands) {
    for (bool withEntrance : {true, false}) {
        SCOPED_TRACE(withEntrance ? "entrance" : "no entrance");
        entrance = withEntrance;
        // Drops the notes of the first round, which would otherwise be counted as hand-overs of
        // the second.
        journal.clear();
        loadBare("hugetree");
        // 14.5 s in all, beginning with this scene's delay of 3 s. By then the crop bars are open
        // again and the hero is under the user's control.
        run(3 + 3 + 6 + 2.5);
        EXPECT_TRUE(hero->userControl);
        EXPECT_EQ(exodus->cropBars()->level(), 0);
        std::vector<std::string> control;
        for (const auto& e : journal)
            if (e == "given" || e == "taken") control.push_back(e);
        // With an entrance, control is given once by the entrance, taken back and given again by
        // the exodus. Without one, only the exodus's own hand-over remains.
        if (withEntrance)
            EXPECT_EQ(control, (std::vector<std::string>{"given", "taken", "given"}));
        else
            EXPECT_EQ(control, (std::vector<std::string>{"given"}));
        EXPECT_EQ(exodus->stage, withEntrance ? 1 : 0);
    }
}

TEST_F(ExodusTest, AnExodusOutsideTheTrigonScenesIsRefused) {
    // The scene file exists and matches the others, so it is the name that is refused. The exodus
    // is built while the scene starts, so the failure comes out of loadBare().
    EXPECT_THROW(loadBare("otherscene"), zorv::AssertionFailure);
}

}  // namespace
}  // namespace songtest
