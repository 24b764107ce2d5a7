// A pull half takes its scene's row: the follow speed and the form it needs
// (the eye and its touch entity, or the song mode), on the meadow fixture's
// cliff movers and pinch points with a start that builds nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Errors.h"
#include "engine/MoverGadgets.h"
#include "engine/Scene.h"
#include "game/SceneRig.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/PinchPoint.h"
#include "scenes/shared/PullHalf.h"

namespace {

constexpr const char* kFixture = "fixtureyellow";

struct PullHalves : scenerig::SceneRig {
    // Owned here because a half receives only a reference to it. Each pinchPoint call puts a new
    // object in its place and destroys the last one, so a half built earlier must be gone by then.
    std::unique_ptr<lyrecast::PinchPoint> pinch;

    void SetUp() override {
        SceneRig::SetUp();
        // The empty start goes in before the load, so the load runs it and the movers and pinch
        // points stay as the scene data made them.
        registry.replaceScene(kFixture, [](lyrecast::Runtime&) {});
        engine->loadScene(kFixture);
        frames(1);
    }
    zorv::WorldMover& mover() { return scene().getAs<zorv::WorldMover>("leftCliffMover"); }
    lyrecast::PinchPoint& pinchPoint(const lyrecast::PullHalfRow& row) {
        pinch = std::make_unique<lyrecast::PinchPoint>(scene().getAs<zorv::PinchPoint>("leftPinchPoint"),
                                                       scene().position("cliffCenter"), nullptr, row.pinch);
        return *pinch;
    }
    std::unique_ptr<lyrecast::PullHalf> byEye(const lyrecast::PullHalfRow& row) {
        return std::make_unique<lyrecast::PullHalf>(rt(), row, mover(), scene().get("mountainmeadowLeftEye"),
                                                    scene().get("eyeglowL"), pinchPoint(row));
    }
    std::unique_ptr<lyrecast::PullHalf> bySong(const lyrecast::PullHalfRow& row) {
        return std::make_unique<lyrecast::PullHalf>(rt(), row, mover(), *lyrecast::LyrecastMode::of(rt()),
                                                    pinchPoint(row));
    }
};

TEST_F(PullHalves, EachSceneRowSetsItsFollowSpeedAndPinchTuning) {
    EXPECT_EQ(lyrecast::kCliffHalf.pinch.lostRange, 60);
    EXPECT_EQ(lyrecast::kTreeHalf.pinch.lostRange, 30);
    // A speed set beforehand shows which row writes one: it is still 2 after the cliff row and 4
    // after the tree row.
    mover().setFollowSpeed(2);
    auto cliff = byEye(lyrecast::kCliffHalf);
    EXPECT_EQ(mover().followSpeed(), 2) << "the meadow's row leaves the mover's own speed";
    // The first half goes before bySong replaces the pinch point it was given.
    cliff.reset();
    auto half = bySong(lyrecast::kTreeHalf);
    EXPECT_EQ(mover().followSpeed(), 4);
}

TEST_F(PullHalves, ARowWithTheOtherFormIsRefusedNamingTheMover) {
    struct Case {
        bool eyeForm;
        const lyrecast::PullHalfRow* row;
        const char* names;
    };
    // The forms are crossed on purpose: the tree row, built by song above, gets the eye, and the
    // cliff row, built by eye above, gets the song mode.
    const Case cases[] = {
        {true, &lyrecast::kTreeHalf, "needs the song mode"},
        {false, &lyrecast::kCliffHalf, "needs the eye and its touch entity"},
    };
    for (const Case& c : cases) {
        try {
            if (c.eyeForm)
                byEye(*c.row);
            else
                bySong(*c.row);
            // Reached only when the constructor returned. It records the failure without ending
            // the test, so the other case still runs.
            ADD_FAILURE() << "no error for " << c.names;
        } catch (const zorv::GameError& e) {
            const std::string what = e.what();
            // The message must name both the mover and the missing form; either alone fails the
            // case.
            EXPECT_NE(what.find("leftCliffMover"), std::string::npos) << what;
            EXPECT_NE(what.find(c.names), std::string::npos) << what;
        }
    }
}

}  // namespace
