// The well over the fixture scene "fixturewell": walk requests near it, the
// look and its story, and the jump with its stages, sounds and music.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimalRig.h"
#include "engine/Audio.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Walker.h"
#include "game/adventure/TouchShadow.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/FingerShadow.h"
#include "game/songmagic/UnwellWell.h"
#include "game/story/Storyteller.h"
#include "scenes/fixturewell/FixtureWell.h"

using namespace lyrecast;

namespace animaltest {
namespace {

// Plays the well from a double tap to its outcome: an ordinary walk, a look with its story, or the
// jump down to the bottom. Opening the scene hooks a recorder to four callbacks of the well, so
// the order of the jump's stages can be read from one shared list. Cases set the state of the hero
// or the well first, then tap and let time run. The results are read from the well's counters, the
// hero's node and control, the sound log and the engine's audio.
struct Well : AnimalRig {
    std::vector<std::string> stages;
    void SetUp() override {
        AnimalRig::SetUp();
        open();
    }
    // May be called again within a case for a fresh scene; the list is emptied first because the
    // new hooks append to the same one.
    void open() {
        stages.clear();
        load(1, kFixtureWellScene);
        for (auto [slot, name] : {std::pair{&UnwellWell::onJumpIn, "jump in"}, std::pair{&UnwellWell::onHitWater, "water"},
                                  std::pair{&UnwellWell::onHitBottom, "bottom"}, std::pair{&UnwellWell::onDrowned, "drowned"}}) {
            // The hook runs long after this loop, so it captures a string of its own; C++17 also
            // forbids capturing the structured binding itself.
            std::string n = name;
            // Hooking adds to what the slot already calls: the drowning case hooks onHitWater a
            // second time and "water" is still recorded.
            hookFunction(&well(), slot, zorv::Fn<void()>([this, n] {
                             // The log is searched at the moment of the call, so the suffix tells
                             // whether the splash sounded before this stage. Once it has, the
                             // later stages carry the suffix too.
                             stages.push_back(n + (count("sound", "play " + std::string(UnwellWell::kSplash)) ? " +splash" : ""));
                         }));
        }
        run(0.5);
    }
    FixtureWellCast& cast() {
        return *rt().sceneObject<FixtureWellCast>([] { return std::make_shared<FixtureWellCast>(); });
    }
    UnwellWell& well() { return *cast().well; }
    TravellerRezuze& hero() { return *cast().hero; }
    int node(const std::string& name) { return scene().namedNode(name); }
    void doubleTapWell() {
        zorv::InputDriver& in = engine->input();
        // Worked out once, before the first press, so both taps land on the same screen point.
        const zorv::Vector3 at = in.worldToScreen(get("Well_interest").worldPosition());
        for (int i = 0; i < 2; ++i) {
            in.press(0, at);
            frames(1);
            in.release(0, at);
            frames(1);
        }
        // The last of five frames; cases rely on a request made on the well's node having been
        // answered when this returns.
        frames(1);
    }
    int storiesTold() { return count("log", std::string("Starting story: ") + kFixtureWellDialog); }
    void finishStory() {
        // A failed assertion here leaves just this helper, which keeps the next line from using a
        // null story; the calling case goes on.
        ASSERT_NE(well().story(), nullptr);
        // Ends the story by calling its end callback directly instead of playing the dialog
        // through.
        safeCall(well().story()->onDone);
        run(0.6);
    }
};

TEST_F(Well, ARequestNearTheWellWithItsNodeUnreachableWalksAsUsual) {
    // With this lock the walk ends at "beside" instead of the well's node, and no look is counted.
    hero().getEntity().addLock(5);
    doubleTapWell();
    run(3);
    EXPECT_EQ(hero().currentNode, node("beside"));
    EXPECT_EQ(well().looks(), 0);
}

TEST_F(Well, WithoutTheMushroomSheStepsUpAndHearsTheWellsStory) {
    doubleTapWell();
    run(2.5);
    EXPECT_EQ(hero().currentNode, node("well"));
    EXPECT_EQ(well().looks(), 1);
    EXPECT_FALSE(hero().userControl) << "the look takes control";
    EXPECT_EQ(storiesTold(), 1);
    finishStory();
    EXPECT_TRUE(hero().userControl) << "the story done, the approach cancelled: control returns";
    // Standing on the well node, a request near it looks again at once.
    doubleTapWell();
    // No time is run in between: she is already on the node, so the frames of the tap itself are
    // enough for the second look.
    EXPECT_EQ(well().looks(), 2);
    EXPECT_FALSE(well().jumped());
}

TEST_F(Well, ArrivingWithoutAnAutomaticWalkOrWithoutControlDoesNothing) {
    hero().moveToNode(node("well"));  // a walk not asked for by a double tap
    run(2.5);
    EXPECT_EQ(hero().currentNode, node("well"));
    // She stands on the well's node, yet arrival alone does not count as a look.
    EXPECT_EQ(well().looks(), 0);

    // She already stands on the well's node, so the second half needs a scene in which she still
    // has to walk there.
    open();
    hero().beingAffectedByMushroom = true;
    doubleTapWell();
    // Must come after the double tap: the walk has to be under way when control is taken. The
    // mushroom is on, so the missing control is what holds back the jump.
    hero().stopUserInteraction();  // a cutscene holds control when she arrives
    run(2.5);
    EXPECT_EQ(well().looks(), 0);
    EXPECT_FALSE(well().jumped());
}

TEST_F(Well, WithCanJumpInFalseOnlyTheStoryMushroomOrNot) {
    hero().beingAffectedByMushroom = true;
    // Overrides the mushroom: the approach still ends in a look, but not in a jump.
    well().canJumpIn = false;
    doubleTapWell();
    run(2.5);
    EXPECT_EQ(well().looks(), 1);
    EXPECT_FALSE(well().jumped());
}

TEST_F(Well, UnderTheMushroomSheJumpsInFallsWithASplashAndTheCueCarriesOn) {
    hero().beingAffectedByMushroom = true;
    doubleTapWell();
    run(2.5);
    ASSERT_TRUE(well().jumped());
    EXPECT_EQ(storiesTold(), 0) << "under the mushroom the story is never told";
    EXPECT_FALSE(hero().isActive) << "she is stopped";
    auto* shadow = dynamic_cast<TouchShadow*>(fingerShadow(rt()));
    ASSERT_NE(shadow, nullptr);
    while (stages.empty() && engine->frameNumber() < 2000) frames(1);
    // The loop above moves one frame at a time and ends on the frame of the first stage, so the
    // checks below see the state at that moment. The limit of 2000 frames makes a missing stage
    // fail here instead of hanging.
    ASSERT_EQ(stages, std::vector<std::string>{"jump in"}) << "jumped in, no splash yet";
    EXPECT_EQ(get("Well_reflection").getAlpha(), 0);
    EXPECT_FALSE(get("Well_reflection").splashEnabled());
    EXPECT_EQ(get("Well_front").getPosition().z, get("Well_interior").getPosition().z - 5);
    EXPECT_FALSE(shadow->isUnderwater);
    EXPECT_NE(engine->audio().currentCue(), UnwellWell::kCue);
    while (stages.size() < 2 && engine->frameNumber() < 2000) frames(1);
    // "water" has no suffix although the splash is counted once just below: the callback runs
    // first and the sound follows before the frame is over.
    ASSERT_EQ(stages, (std::vector<std::string>{"jump in", "water"})) << "the splash starts after onHitWater";
    EXPECT_EQ(count("sound", std::string("play ") + UnwellWell::kSplash), 1);
    EXPECT_EQ(engine->audio().currentCue(), UnwellWell::kCue);
    EXPECT_FALSE(engine->audio().isMusicFading());
    EXPECT_TRUE(shadow->isUnderwater);
    EXPECT_EQ(shadow->underwaterSounds, std::vector<std::string>{UnwellWell::kTouchNote});
    EXPECT_EQ(engine->audio().eventPath(engine->audio().getAmbiance()), UnwellWell::kAmbiance);
    EXPECT_EQ(engine->audio().eventVolume(engine->audio().getAmbiance()), UnwellWell::kAmbianceVolume);
    // The default is true, so this passes only if the well has stored false; a missing entry would
    // fail.
    EXPECT_FALSE(engine->persistence().commonVolatile().get("resetMusic").boolOr(true));
    run(2.5);
    EXPECT_EQ(engine->sceneName(), kFixtureWellScene);
    EXPECT_FALSE(engine->audio().isMusicFading()) << "not before the bottom";
    // Brings the time since the water to 2.8 s; the bottom is reached between 2.5 and 2.8 s.
    run(0.3);
    EXPECT_EQ(stages.back(), "bottom +splash");
    EXPECT_EQ(engine->sceneName(), kFixtureWellBottomScene) << "the fixture leaves at the bottom";
    EXPECT_EQ(engine->audio().currentCue(), UnwellWell::kCue) << "carried into the next scene, not its own cue";
    EXPECT_TRUE(engine->audio().isMusicFading()) << "fading from the bottom on";
}

TEST_F(Well, DrowningAfterTheJumpStopsTheAmbianceAndReportsItsEnd) {
    hero().beingAffectedByMushroom = true;
    // Drowns her from inside the water callback. The splash still sounds, as the suffix on
    // "drowned" shows, but "bottom" is not reported and the scene is not left.
    hookFunction(&well(), &UnwellWell::onHitWater, zorv::Fn<void()>([this] { well().drown(); }));
    doubleTapWell();
    run(6);
    EXPECT_EQ(stages, (std::vector<std::string>{"jump in", "water", "drowned +splash"}));
    EXPECT_FALSE(engine->audio().ambianceIsPlaying());
    EXPECT_EQ(engine->sceneName(), kFixtureWellScene);
}

TEST_F(Well, ItNeedsItsEntitiesAndPoints) {
    UnwellWellSetup setup;
    setup.entities = {"Well_interest", "Well_interior", "", "Well_front", std::nullopt};
    setup.points = {scene().position("waterline"), scene().position("underwater"), scene().position("bottom")};
    setup.hero = &hero();
    EXPECT_THROW(rt().loadObject<UnwellWell>(UnwellWell::kPackage, setup), zorv::AssertionFailure);
    setup.entities.reflection = "Well_reflection";
    // The reflection is named by now, so the second failure comes from the missing bottom point
    // alone.
    setup.points.bottom.reset();
    EXPECT_THROW(rt().loadObject<UnwellWell>(UnwellWell::kPackage, setup), zorv::AssertionFailure);
}

}  // namespace
}  // namespace animaltest
