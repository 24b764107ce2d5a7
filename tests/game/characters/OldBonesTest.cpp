// The old bones of the fixture scene: list 11 -> 13 -> 3 -> 11 with locks 3
// and 4 (node 12 is of group 3), and the hero following them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/characters/TravellerOldBones.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/story/TalkRig.h"

namespace talktest {
namespace {

using lyrecast::DirectorItem;
using lyrecast::InstructionList;
using lyrecast::TravellerOldBones;

// The tests let the old bones walk their instruction list in the loaded fixture scene and compare
// currentNode() with what the walker does. currentNode() changes on arrival, before onNode is
// raised, and is -1 while no arrival has been made. The hero's follow reads that same value, so
// the last test checks her destination against it.
struct OldBones : TalkRig {
    void SetUp() override {
        TalkRig::SetUp();
        load();
    }
    TravellerOldBones& bones() { return *cast().oldBones; }
    zorv::Walker& bonesWalker() { return bones().getEntity(); }
};

TEST_F(OldBones, CurrentNodeIsTheLastArrivalAndLocksHoldForTheWholeWalk) {
    EXPECT_EQ(bones().currentNode(), 11);  // snapped at construction
    std::vector<int> arrivals;
    // The hook is added after construction, so the snap to 11 is not among the arrivals.
    lyrecast::hookFunction(&bones(), &TravellerOldBones::onNode, zorv::Fn<void(int, int)>([&](int node, int) {
                               EXPECT_EQ(bones().currentNode(), node);  // set before onNode
                               arrivals.push_back(node);
                           }));
    run(16);
    // The legs are 11 to 13 by way of 3, 4 and 5, back to 3 by way of 5 and 4, then on to 11. Node
    // 12 is in none of them.
    EXPECT_EQ(arrivals, (std::vector<int>{3, 4, 5, 13, 5, 4, 3, 11}));
}

TEST_F(OldBones, AListStartingWithACommandLeavesItWhereItStandsAndCurrentNodeUnset) {
    // The second object drives the same walker, so the first is stopped and the walker halted
    // before the position is noted.
    bones().stop();
    bonesWalker().forceStop();
    const zorv::Vector3 before = bonesWalker().getPosition();
    zorv::Value wait = zorv::Value::table();
    wait.set("duration", 1);
    InstructionList list;
    list.push_back(DirectorItem::make("wait", wait));
    list.push_back(DirectorItem::walk(13));
    auto other = rt().loadObject<TravellerOldBones>(TravellerOldBones::kPackage, &hero(), list);
    EXPECT_EQ(other->currentNode(), -1);
    EXPECT_EQ(bonesWalker().getPosition(), before);
    other->start();
    // Half a second falls inside the one-second wait; the further second below passes its end, and
    // the walk to 13 begins.
    run(0.5);
    EXPECT_EQ(other->currentNode(), -1);
    EXPECT_FALSE(bonesWalker().isMoving());
    run(1.0);
    EXPECT_TRUE(bonesWalker().isMoving());
}

TEST_F(OldBones, SetInstructionsReplacesTheWalkAtOnce) {
    run(1);
    InstructionList list;
    list.push_back(DirectorItem::walk(2));
    bones().setInstructions(list);
    // No frame has run since the new list was set, so the old walk was dropped within the call
    // itself.
    EXPECT_EQ(bonesWalker().destination(), 2);
    run(6);
    EXPECT_EQ(bones().currentNode(), 2);
}

TEST_F(OldBones, TheHeroFollowingThemReAimsAtTheirLastArrival) {
    standHeroOn(1);
    frames(1);
    doubleTap(at(TravellerOldBones::kEntity) + zorv::Vector3{0, 30, 0});
    ASSERT_TRUE(hero().followRunning());
    int checks = 0;
    int last = -1;
    for (int i = 0; i < 12 * 30; ++i) {
        frames(1);
        const int target = bones().currentNode();
        // A target she already stands on is skipped, since she needs no walk to reach it.
        if (target != last && target != hero().currentNode) {
            last = target;
            run(0.5);  // within one follow period she heads there
            EXPECT_EQ(hero().destinationNode, target) << "bones at " << target;
            ++checks;
        }
    }
    // Without a minimum, the loop could pass with no re-aim ever compared.
    EXPECT_GE(checks, 3);
}

}  // namespace
}  // namespace talktest
