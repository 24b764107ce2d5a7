// The hollow tree as the game plays it: the begging boor's choice and the key,
// the dancing boor's closed nodes and the music at the way out, the grave's
// dialog by the moon and the shares.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/AdventureSword.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Statistics.h"
#include "game/story/Inventory.h"
#include "scenes/secret3_hollowtree/HollowTree.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

// Loads the scene with the starters a case names, feeds it sword inputs or arrivals at nodes, and
// compares what was raised, the log, the bag and the animations after a stretch of game time. The
// starters run from the visit hook, which has to be in place before the load, so anything a case
// saves must also be written before visitWith. The raised list belongs to the fixture and only
// grows, so a case that loops over launches clears it itself. The sword helpers need a visit to
// have been loaded first.
struct HollowTree : moonrig::MoonSceneRig {
    std::vector<std::string> raised;
    // The starters as the boor's quest calls them, their callbacks recorded.
    void visitWith(std::vector<std::string> starters) {
        // The names are captured by value, because the hook is stored and runs after this call's
        // own parameter may be gone.
        visit = [this, starters](lyrecast::QuestManager& m) {
            for (const auto& name : starters) {
                // The return type is part of the call: these two are called as void and hand back
                // no callbacks to record.
                if (name == "startRezuzeReadyForBattle" || name == "startGraveGhost") {
                    m.runtime().callStarter<void>(name, m);
                    continue;
                }
                CB cb = m.runtime().callStarter<CB>(name, m);
                // One list serves every other starter: has() passes over the events a starter does
                // not offer. The lambda keeps only the pointer, which stays valid because the
                // names are string literals.
                for (const char* event : {"onBattle", "onBoorKilled", "onBoorSpared", "onPickedUpKey"})
                    if (cb->has(event))
                        cb->set(event, [this, event](const lyrecast::CallbackArgs&) { raised.push_back(event); });
            }
        };
        engine->setMoonSegment(2);
        engine->loadScene(lyrecast::kHollowTreeScene);
        run(0.5);
    }
    // A new launch, so that the platform's achievements and the bag start empty.
    void freshLaunch() {
        relaunch();
        // Written after the relaunch and before the next load, so that the new launch starts with
        // these quests.
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    lyrecast::AdventureSword& sword() { return *manager->get<lyrecast::AdventureSword>("AdvSword"); }
    void swing() { EXPECT_TRUE(sword().swordCallback()); }
    // The argument false is what settles the choice; the same callback given true must leave the
    // begging open, as a later case checks.
    void close() { lyrecast::safeCall(sword().callback, false); }
    int achievements() {
        int n = 0;
        // Counts over the whole log, so a caller takes a reading before and after and compares the
        // difference.
        for (const auto& line : engine->log().lines())
            n += line.channel == "achievement" && line.text == "unlocked ACHIEVEMENT_BOOR_BATTLE";
        return n;
    }
    bool hasKey() { return manager->get<lyrecast::Inventory>("Inventory")->hasItem("keyItem") > 0; }
};

TEST_F(HollowTree, TheBeggingBoorIsSettledBySwingOrCloseAndTheFirstCloseUnlocksTheAchievement) {
    struct Case {
        const char* name;
        std::vector<char> inputs;  // 's' a swing, 'c' the sword closed
        std::vector<std::string> raised;
        bool ranAway;
    };
    const std::vector<Case> cases = {
        {"swing, then close: the key at once", {'s', 'c'}, {"onBoorKilled", "onPickedUpKey"}, false},
        {"close without a swing: he runs, then the key", {'c'}, {"onBoorSpared", "onPickedUpKey"}, true},
        {"a second close changes nothing", {'c', 'c'}, {"onBoorSpared", "onPickedUpKey"}, true},
        {"swings after the kill change nothing", {'s', 's', 'c', 's', 'c'}, {"onBoorKilled", "onPickedUpKey"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole loop, so the last case's events would otherwise be
        // compared with this one's.
        raised.clear();
        freshLaunch();
        visitWith({"startKey", "startBeggingBoor"});
        EXPECT_EQ(hero().currentNode, lyrecast::hollowtree::kBoorNode);
        // Checked before the first input, so that the key found at the end can only have come from
        // the inputs.
        EXPECT_FALSE(hasKey());
        const int before = achievements();
        for (char in : c.inputs) {
            if (in == 's') swing();
            else close();
            // Four seconds after each input let what it set off play out before the next one, and
            // before the checks below; the five inputs of the last case take 20 s.
            run(4);
        }
        // Compares order and number as well as names, so an event raised again by a second close
        // or a late swing fails here.
        EXPECT_EQ(raised, c.raised);
        EXPECT_TRUE(hasKey());
        EXPECT_EQ(achievements() - before, 1) << "once, at the close that settles the choice";
        const auto& playing = scene().cutscenes().thread("beggingBoor")->playing();
        EXPECT_TRUE(playing.empty());
        EXPECT_EQ(scene().get("Boor").getAnimation(), c.ranAway ? "onkneesGrateful_loop" : "onkneesMurdered");
    }
}

TEST_F(HollowTree, NoInputButTheSwordEndsTheBegging) {
    visitWith({"startKey", "startBeggingBoor"});
    // Arrivals at other nodes are tried first, with a second each, to show that walking about does
    // not settle the choice.
    for (int node : {1, 2, 8, 13}) {
        arrive(node);
        run(1);
    }
    lyrecast::safeCall(sword().callback, true);
    run(2);
    EXPECT_TRUE(raised.empty());
    EXPECT_FALSE(hasKey());
}

TEST_F(HollowTree, WhileHeDancesNodesNineAndThirteenAreClosed) {
    visitWith({"startFightingBoor"});
    const zorv::NodeGraph& map = scene().splineMap();
    for (int node : {9, 13}) EXPECT_EQ(map.lockGroup(node), lyrecast::hollowtree::kClosedGroup) << node;
    // An open node beside the closed ones shows that the lock is confined to some nodes and does
    // not cover the whole map.
    EXPECT_EQ(map.lockGroup(8), 0);
}

// The first arrival at the way out is the entrance walk's, unless there was
// none (back from a lost duel, she stands on the battle node; a start whose
// saved entry is not this exit's, she stands where the room places her).
TEST_F(HollowTree, TheMusicFadesAtTheWayOutButForTheEntranceWalksPassing) {
    struct Case {
        const char* name;
        std::vector<std::string> starters;
        int enterNode;  // the saved entry
        int startNode;  // -1: where the room places her, on no node yet
    };
    const std::vector<Case> cases = {
        {"after the entrance walk, which passes node 1", {"startFightingBoor"}, 0, 2},
        {"after a lost duel, with no entrance walk", {"startRezuzeReadyForBattle", "startFightingBoor"}, 0, 8},
        {"a start with another entry, no entrance walk", {"startFightingBoor"}, 5, -1},
    };
    // Looks only at the music lines since mark(), so a fade from an earlier case does not count.
    // The match is on the start of the line, whatever follows the name.
    const auto faded = [this] {
        for (const auto& line : musicSince())
            if (line.rfind("fadeOut TheBoorEncounter", 0) == 0) return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        // Saved before the visit, because the load decides from it whether there is an entrance
        // walk.
        engine->persistence().common().set("enterNode", c.enterNode);
        visitWith(c.starters);
        run(2);
        if (c.startNode >= 0) {
            EXPECT_EQ(hero().currentNode, c.startNode);
        }
        EXPECT_FALSE(faded()) << "the entrance walk's arrival keeps the music";
        // For the first case this is the second arrival at node 1, for the other two the first;
        // the fade must come in all three.
        arrive(1);
        EXPECT_TRUE(faded()) << "her way out fades it";
    }
}

TEST_F(HollowTree, TheGravesDialogFollowsTheMoonAndTheColoursShares) {
    struct Case {
        int moon;
        const char* gourdsOf;   // the colour whose five gourds are in, or none
        const char* trigonOf;   // the colour whose trigon is won, or none
        const char* dialog;
    };
    // Moon 4 looks at pink's shares and moon 0 at blue's, so blue's gourds and trigon under moon 4
    // still give the sprites dialog. Under moon 2 the shares make no difference, even when pink
    // has both.
    const std::vector<Case> cases = {
        {2, "pink", "pink", "GRAVE_HOLLOWGHOST"},
        {4, nullptr, nullptr, "GRAVE_HOLLOWGHOSTSPRITES"},
        {4, "pink", nullptr, "GRAVE_HOLLOWGHOSTTRIGON"},
        {4, "pink", "pink", "GRAVE_HOLLOWGHOSTTRIGONCOMPLETE"},
        {4, "blue", "blue", "GRAVE_HOLLOWGHOSTSPRITES"},
        {0, "pink", nullptr, "GRAVE_HOLLOWGHOSTSPRITES"},
        {0, "blue", nullptr, "GRAVE_HOLLOWGHOSTTRIGON"},
        {0, "blue", "blue", "GRAVE_HOLLOWGHOSTTRIGONCOMPLETE"},
    };
    const std::vector<std::string> pink = {"mountainlakeshore", "secret2_stoneshelter", "hugetree",
                                           "lakeshorebunnystraightaway", "lakeshorelake"};
    const std::vector<std::string> blue = {"mountainside", "secret1_footofmountain", "brisklywalking", "waterfalls",
                                           "mountaintop"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Emptied before the load, or the gourds and trigons of the case before would still be
        // counted.
        engine->persistence().common().set("statdata", zorv::Value::table());
        load(lyrecast::kHollowTreeScene, c.moon, {});
        auto stats = lyrecast::getStats(rt());
        // A null colour means no share and must be tested first, since a std::string cannot be
        // built from null.
        if (c.gourdsOf)
            for (const auto& place : std::string(c.gourdsOf) == "pink" ? pink : blue) stats->addGourd(place, c.gourdsOf);
        if (c.trigonOf) stats->addTriangle(std::string("trigon_") + c.trigonOf, c.trigonOf);
        // Asked after the shares are added and without another load, so the dialog has to be
        // worked out from the stats as they stand at the call.
        EXPECT_EQ(lyrecast::haunting::hollowTreeGraveDialog(rt()), c.dialog);
    }
}

}  // namespace
