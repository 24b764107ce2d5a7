// Directional stand and walk animations of a traveller on the fixture meadow's
// walker, played through the shared animation action on the owner's thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestPaths.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/TravellerBase.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

using namespace lyrecast;

namespace {

// A traveller whose entity is found only on first need.
class Wanderer : public TravellerBase {
public:
    Wanderer(Runtime& rt, zorv::CutsceneThread& thread) : TravellerBase(rt, "wanderer", thread), rt_(rt) {}
    zorv::Entity& getEntity() const override {
        ++lookups;
        return rt_.scene().get("Wanderer");
    }
    mutable int lookups = 0;

private:
    Runtime& rt_;
};

struct BaseFixture : ::testing::Test {
    GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;
    Runtime* rt = nullptr;
    zorv::CutsceneThread* thread = nullptr;
    std::unique_ptr<Wanderer> traveller;

    void SetUp() override {
        registry.replaceScene("fixturemeadow", [this](Runtime& r) { rt = &r; });
        zorv::EngineOptions eo;
        eo.dataDir = LYRECAST_DATA_DIR;
        eo.fps = 30;
        engine = std::make_unique<zorv::Engine>(eo);
        engine->setScriptFactory(makeScriptFactory(registry));
        engine->loadScene("fixturemeadow");
        // A walker of its own whose animations have lengths, so that a play
        // lasts until the animation ends.
        zorv::EntityData d;
        d.name = "Wanderer";
        d.kind = "walker";
        d.speed = 100;
        d.startNode = 1;
        for (const char* type : {"travelStanding", "travelling", "sitting", "running"})
            for (const char* dir : {"N", "NE", "E", "SE", "S", "SW", "W", "NW"}) {
                const std::string name = std::string(type) + dir;
                d.animations[name] = zorv::AnimationData{name, 0.5, false};
            }
        engine->scene()->spawn(d);
        thread = &engine->scene()->cutscenes().createThread("wandererThread");
        traveller = std::make_unique<Wanderer>(*rt, *thread);
    }
    void TearDown() override { traveller.reset(); }
    zorv::Walker& walker() { return engine->scene()->getAs<zorv::Walker>("Wanderer"); }
    // The animation the shared action set on the walker, with its sheet.
    std::string shown() { return walker().getAnimationSheet() + "/" + walker().getAnimation(); }
    // Starts the playing action's first frame.
    void step() { engine->scene()->cutscenes().update(0.01); }
    void startWalking() {
        walker().moveToNode(5);
        ASSERT_GT(walker().speed(), 0);
    }
};

}  // namespace

TEST_F(BaseFixture, TheEntityIsResolvedFromTheOwnerOnFirstNeed) {
    EXPECT_EQ(traveller->lookups, 0);
    traveller->setStandingFrame("SW");
    EXPECT_EQ(traveller->lookups, 1);
    traveller->setWalkingFrame("N");
    traveller->updateTravelAnimation("E");
    EXPECT_EQ(traveller->lookups, 1);
}

TEST_F(BaseFixture, WalkingInOneDirectionStartsTheAnimationOnceUnlessLooped) {
    startWalking();
    EXPECT_EQ(traveller->updateTravelAnimation("E"), std::optional<std::string>("E"));
    step();
    EXPECT_EQ(shown(), "wanderer/travellingE");
    EXPECT_EQ(thread->playing(), (std::vector<std::string>{TravellerBase::kAnimationAction}));
    ASSERT_FALSE(thread->onDead.empty());

    // Same direction again: nothing is played again (the action's play goes on).
    walker().setAnimation("marker");
    EXPECT_EQ(traveller->updateTravelAnimation("E"), std::optional<std::string>("E"));
    step();
    EXPECT_EQ(walker().getAnimation(), "marker");
    // With the loop flag it is replayed.
    EXPECT_EQ(traveller->updateTravelAnimation("E", true), std::optional<std::string>("E"));
    step();
    EXPECT_EQ(walker().getAnimation(), "travellingE");
    // Another direction starts at once.
    traveller->updateTravelAnimation("NE");
    step();
    EXPECT_EQ(walker().getAnimation(), "travellingNE");
    EXPECT_EQ(traveller->getTravelDirection(), "NE");
}

TEST_F(BaseFixture, TheLoopHookReplaysTheWalkAndStandsHerWhenTheWalkerHasStopped) {
    startWalking();
    traveller->updateTravelAnimation("E");
    step();
    walker().setAnimation("marker");
    thread->onDead();  // the walk animation ended while she walks
    step();
    EXPECT_EQ(walker().getAnimation(), "travellingE");
    walker().cancelPathing();
    ASSERT_EQ(walker().speed(), 0);
    thread->onDead();  // it ended after she stopped
    step();
    EXPECT_EQ(walker().getAnimation(), "travelStandingE");
    EXPECT_TRUE(thread->onDead.empty() || (thread->onDead.holdsDispatcher() && thread->onDead.dispatcher()->size() == 0));
}

TEST_F(BaseFixture, StandingShowsTheStandingFrameAndLeavesNoHook) {
    EXPECT_EQ(traveller->getTravelDirection(), "N");
    for (const char* d : {"SW", "SW", "N"}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(traveller->updateTravelAnimation(d), std::nullopt);
        step();
        EXPECT_EQ(walker().getAnimation(), std::string("travelStanding") + d);
        EXPECT_TRUE(traveller->lastDirection() == d);
        EXPECT_TRUE(thread->onDead.empty());
    }
    EXPECT_EQ(traveller->getTravelDirection(), "N");
    // The travel direction is the last walking one, kept after a stop.
    startWalking();
    traveller->updateTravelAnimation("W");
    walker().cancelPathing();
    traveller->updateTravelAnimation("S");
    EXPECT_EQ(traveller->getTravelDirection(), "W");
}

TEST_F(BaseFixture, AnotherPartsRoutineInOnDeadSurvivesTheBase) {
    int others = 0;
    const zorv::Fn<void()> other([&] { ++others; });
    thread->onDead = other;
    startWalking();
    traveller->updateTravelAnimation("E");
    ASSERT_TRUE(thread->onDead.holdsDispatcher());
    traveller->unsetRedundantTravelFlag();
    EXPECT_TRUE(traveller->lastDirection().empty());
    EXPECT_EQ(thread->onDead.dispatcher()->listeners(), (std::vector<zorv::Fn<void()>>{other}));
    traveller->updateTravelAnimation("E");
    traveller->cancelTravelAnimation();
    EXPECT_FALSE(thread->isPlaying());
    EXPECT_EQ(thread->onDead.dispatcher()->listeners(), (std::vector<zorv::Fn<void()>>{other}));
    walker().cancelPathing();
    traveller->updateTravelAnimation("E");
    thread->onDead();
    EXPECT_EQ(others, 1);
}

TEST_F(BaseFixture, OtherAnimationTypesNameTheNextFrames) {
    traveller->setStandingAnimationType("sitting");
    traveller->setWalkingAnimationType("running");
    traveller->updateTravelAnimation("S");
    step();
    EXPECT_EQ(walker().getAnimation(), "sittingS");
    // Set off in the direction she stood in: that is still the last direction,
    // so nothing replays until the last direction is forgotten.
    startWalking();
    traveller->updateTravelAnimation("S");
    step();
    EXPECT_EQ(walker().getAnimation(), "sittingS");
    traveller->unsetRedundantTravelFlag();
    traveller->updateTravelAnimation("S");
    step();
    EXPECT_EQ(walker().getAnimation(), "runningS");
    traveller->hide();
    EXPECT_EQ(walker().getAlpha(), 0);
    traveller->show();
    EXPECT_EQ(walker().getAlpha(), 1);
    traveller->setTravelSpeed(90);
    EXPECT_EQ(walker().getTravelSpeed(), 90);
}
