// The temple court as the game plays it: where the leading boor waits by the
// hero's entry, and the door sequence only in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "scenes/shared/MoonSceneRig.h"
#include "scenes/summittemple7/SummitTemple7.h"

namespace {

// Enters the temple court at a chosen node with the startLeadingBoor starter and follows the boor
// and the door. enterAt() saves the entry node before it loads, because the boor's place is chosen
// from it at set-up. Tests then send the hero's arrivals one by one, and judge the door by its
// animation, its knock in the log and the lock groups of the exits.
struct Court : moonrig::MoonSceneRig {
    zorv::Walker& boor() { return scene().getAs<zorv::Walker>("TB_Boor"); }
    void enterAt(int node) {
        engine->persistence().common().set("enterNode", node);
        load(lyrecast::kSummitTemple7Scene, 0, {"startLeadingBoor"});
    }
    int knocks() {
        // The count runs over the whole log, earlier cases included, so callers must compare it
        // with a count taken before their own steps.
        int n = 0;
        for (const auto& line : engine->log().lines())
            n += line.channel == "sound" && line.text.rfind("play QOV/Boor/DoorKnock", 0) == 0;
        return n;
    }
};

TEST_F(Court, TheBoorWaitsOnTheSideTheHeroCameIn) {
    struct Case {
        int enter, boorNode;
        const char* gesture;
    };
    // Entering at 14 puts the boor at node 11 with one gesture, entering at 31 puts it at 29 with
    // the other; the gesture need only be among the cutscenes its thread is playing.
    for (const Case& c : {Case{14, 11, "TB_gestureOver"}, Case{31, 29, "TB_gestureOver2"}}) {
        SCOPED_TRACE(c.enter);
        enterAt(c.enter);
        EXPECT_EQ(boor().currentNode(), c.boorNode);
        const auto playing = scene().cutscenes().thread("TB_animThread")->playing();
        EXPECT_NE(std::find(playing.begin(), playing.end(), c.gesture), playing.end());
    }
}

TEST_F(Court, TheDoorOpensOnlyAfterTheBoorWasCalledToItAndOnlyOnce) {
    struct Case {
        const char* name;
        std::vector<int> arrivals;
        int knocks;
        bool doorExit;
    };
    const std::vector<Case> cases = {
        {"node 17 first does nothing", {17}, 0, false},
        {"45, then 17", {45, 17}, 1, true},
        {"28, then 17", {28, 17}, 1, true},
        {"17, 45, 17: the second 17 counts", {17, 45, 17}, 1, true},
        {"after the door, 45, 28 and 17 change nothing", {45, 17, 45, 28, 17}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterAt(14);
        // Taken after the load, so that only knocks caused by the arrivals below are counted.
        const int before = knocks();
        for (int node : c.arrivals) {
            arrive(node);
            // Each arrival gets 14 s before the next, enough for the door sequence to end and give
            // control back, which the check on userControl needs.
            run(14);
        }
        EXPECT_EQ(knocks() - before, c.knocks);
        EXPECT_EQ(scene().get(lyrecast::glowingdoor::kDoor).getAnimation() == "dooropens", c.doorExit);
        EXPECT_EQ(hero().userControl, true);
        if (!c.doorExit) continue;
        // The door is the only way on: both old exits stay closed to her.
        for (int oldExit : {13, 8}) EXPECT_EQ(scene().splineMap().lockGroup(oldExit), 2) << oldExit;
        // Lock group 0 leaves the door's node open to her while the old exits have 2, so the
        // arrival below can lead on to the amphitheatre.
        EXPECT_EQ(scene().splineMap().lockGroup(lyrecast::glowingdoor::kBoorKnock), 0);
        visit = nullptr;  // the concert's own starters are not this test's
        arrive(lyrecast::glowingdoor::kBoorKnock);
        run(3);
        EXPECT_EQ(engine->sceneName(), "amphitheatre");
    }
}

}  // namespace
