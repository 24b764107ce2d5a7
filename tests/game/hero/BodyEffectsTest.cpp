// The hero's body effects on the seat fixture: the flower and the mushroom
// (one loop for the whole effect however many mushrooms she eats, timed ends,
// her hearts refilled, the statistics counted), her look by health with its
// trail and blood drips, floating and the three landings, sick fits, the
// sword glow and petting the dog.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RestRig.h"
#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/Walker.h"
#include "game/hero/MushroomController.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Statistics.h"

using namespace lyrecast;

namespace {

// Shared set-up of the tests below. The pointer effects is null until loadWithEffects has run, and
// each further call, as in the table loops, loads afresh and replaces it. A reference taken from
// the scene or from effects must therefore be fetched again after every load.
struct BodyEffectsTest : herotest::RestRig {
    TravellerRezuze_Effects* effects = nullptr;
    void loadWithEffects() {
        load();
        // load() has to come first, because the runtime and the hero passed here belong to the
        // freshly loaded fixture. Only a plain pointer is kept, so it is good for the current load
        // alone.
        effects = rt->loadObject<TravellerRezuze_Effects>(TravellerRezuze_Effects::kPackage, hero).get();
    }
    // Gives a count instead of a yes or no, so that two loops sounding on top of each other show
    // up as 2.
    std::size_t loops() { return engine->audio().playingEvents(TravellerRezuze_Effects::kMushroomLoop).size(); }
};

}  // namespace

// Both cases are checked at the same moments. With secondAfter 10 the second mushroom is eaten at
// 10 s, the first checks fall at 13 s, the next at 68.5 s and the last at 78.5 s, half a second
// after the new end at 78 s. With secondAfter 1 they fall at 4, 68.5 and 69.5 s.
TEST_F(BodyEffectsTest, ASecondMushroomKeepsOneLoopAndTheEndStopsIt) {
    struct Case {
        std::string name;
        double secondAfter;  // seconds after the first mushroom
    };
    // Eaten while the loop plays, and while the loop still waits to start.
    const std::vector<Case> cases = {{"loop playing", 10}, {"loop waiting", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadWithEffects();
        effects->eatMushroom();
        EXPECT_TRUE(hero->beingAffectedByMushroom);
        run(c.secondAfter);
        effects->eatMushroom();
        // The loop begins 2 s after a mushroom's start sound, so 3 s is enough in both cases for
        // any second loop to have joined the first.
        run(3);
        EXPECT_EQ(loops(), 1u);
        // The second mushroom restarted the 68 s: the effect outlives the first one's end.
        run(65.5 - c.secondAfter);  // half a second past the first mushroom's end
        EXPECT_TRUE(hero->beingAffectedByMushroom);
        EXPECT_EQ(loops(), 1u);
        // Now 68.5 s have passed since the second mushroom, whichever case runs.
        run(c.secondAfter);
        EXPECT_FALSE(hero->beingAffectedByMushroom);
        EXPECT_EQ(loops(), 0u);
        // Two mushrooms were eaten but the effect ends once, so one stop sound is expected. It is
        // looked for within half a second of the end, while it still plays.
        EXPECT_EQ(engine->audio().playingEvents(TravellerRezuze_Effects::kMushroomStop).size(), 1u);
        EXPECT_FALSE(effects->mushroomDots()->armed());
        EXPECT_FALSE(effects->mushroomLoop().has_value());
    }
}

TEST_F(BodyEffectsTest, AMushroomRefillsHerHeartsTurnsOnTheVisionAndIsCounted) {
    loadWithEffects();
    registerMushroomController(registry);
    // The controller is registered on the line before so that it can be set up here by its package
    // name. The test holds it to see that eating and stopping switch the vision from outside.
    MushroomController* vision = rt->setupObject<MushroomController>(MushroomController::kPackage).get();
    // Starting from one heart makes the refill visible; at full health the later comparison with
    // maxHealth would prove nothing.
    hero->health->setHealth(1);
    // The statistic is compared with its value before the meal, so the test does not depend on
    // where the count starts.
    const int eaten = getStats(*rt)->getMushroomsEaten();
    effects->eatMushroom();
    EXPECT_EQ(getStats(*rt)->getMushroomsEaten(), eaten + 1);
    EXPECT_EQ(hero->health->health, hero->health->maxHealth);
    EXPECT_TRUE(vision->active());
    EXPECT_TRUE(effects->flowerTrail()->armed());
    EXPECT_EQ(loops(), 0u);  // the loop starts 2 s after the start sound
    run(2.1);
    EXPECT_EQ(loops(), 1u);
    effects->stopMushroom();
    EXPECT_FALSE(vision->active());
    EXPECT_FALSE(effects->flowerTrail()->armed());
    EXPECT_EQ(loops(), 0u);
    run(3);
    EXPECT_EQ(loops(), 0u);  // a stopped effect starts no late loop
}

// The second flower at 20 s restarts the time. At 40 s the first one's 25 s are long over, yet the
// effect holds; at 45.5 s, which is 25.5 s after the second, it has ended.
TEST_F(BodyEffectsTest, TheFlowerLastsTwentyFiveSecondsFromTheLastEating) {
    loadWithEffects();
    effects->eatFlower();
    run(20);
    effects->eatFlower();
    run(20);
    EXPECT_TRUE(hero->beingAffectedByFlower);
    run(5.5);
    EXPECT_FALSE(hero->beingAffectedByFlower);
    EXPECT_FALSE(effects->flowerTrail()->armed());
}

// ------------------------------------------------------------ the health look

namespace {

// Stands in for the story service. It notes each dialog asked for and keeps the finished callback
// without calling it, so the test decides when the story ends. Only the callback of the latest
// story is held.
struct FakeThoughts : ThoughtStories {
    std::vector<std::string> started;
    zorv::Fn<void()> done;
    void startThought(const std::string& dialogId, zorv::Fn<void()> finished) override {
        started.push_back(dialogId);
        done = std::move(finished);
    }
};

// Counts the drops present in the scene at this moment, not those ever made. Particles with
// another animation, such as those of a trail, are left out.
std::size_t bloodDrops(zorv::Scene& scene) {
    std::size_t n = 0;
    for (const zorv::Particle* p : scene.particles().particles())
        if (p->animation == "bloodDrip") ++n;
    return n;
}

// A thread can have several actions playing at once, so the whole list is searched. The list is
// stored first so that begin and end belong to the same container.
bool playing(const zorv::CutsceneThread& thread, const std::string& action) {
    const auto names = thread.playing();
    return std::find(names.begin(), names.end(), action) != names.end();
}

}  // namespace

// The look worsens in steps: the trail comes at 3 hearts, the grey tint at 2, and the LINEAR
// filter, flicker and drips at 1. Zero hearts looks the same as one.
TEST_F(BodyEffectsTest, HerLookFollowsHerHearts) {
    struct Case {
        int hearts;
        bool trail;
        zorv::Colour tint;
        std::string filter;
        bool flicker, drips;
    };
    const zorv::Colour own(255, 255, 255, 255), grey(128, 128, 128, 255);
    const std::vector<Case> cases = {{5, false, own, "POINT", false, false}, {4, false, own, "POINT", false, false},
                                     {3, true, own, "POINT", false, false},  {2, true, grey, "POINT", false, false},
                                     {1, true, grey, "LINEAR", true, true},  {0, true, grey, "LINEAR", true, true}};
    loadWithEffects();
    zorv::Walker& body = hero->getEntity();
    // Down the table and back up again: each look replaces the one before.
    std::vector<Case> order = cases;
    // The reversed rows come from cases, not from order itself, whose iterators could become
    // invalid as it grows. The hearts then run 5, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4, 5, so setting the
    // same count twice is covered at 0 as well.
    order.insert(order.end(), cases.rbegin(), cases.rend());
    for (const auto& c : order) {
        SCOPED_TRACE(c.hearts);
        hero->health->setHealth(c.hearts);
        EXPECT_EQ(hero->damageTrail != nullptr, c.trail);
        if (hero->damageTrail) {
            EXPECT_FALSE(hero->damageTrail->armed());  // made, not started while she stands
        }
        EXPECT_EQ(body.getColour(), c.tint);
        EXPECT_EQ(body.getFilter(), c.filter);
        EXPECT_EQ(body.isFlickering(), c.flicker);
        EXPECT_EQ(effects->bloodDripping(), c.drips);
        if (c.flicker) {
            EXPECT_DOUBLE_EQ(body.flicker().a, 0.4);
            EXPECT_DOUBLE_EQ(body.flicker().b, 1);
            EXPECT_DOUBLE_EQ(body.flicker().c, 15);
        }
    }
}

// The emitter exists whenever her hearts call for it, but it is armed only while she moves. The
// speed checks make sure she is really walking or standing before the trail is judged.
TEST_F(BodyEffectsTest, TheDamageTrailRunsOnlyWhileSheWalksAndNotAfterHealing) {
    loadWithEffects();
    hero->health->setHealth(3);
    hero->moveToNode(node("far"));
    run(0.3);
    ASSERT_GT(hero->currentSpeed, 0);
    ASSERT_NE(hero->damageTrail, nullptr);
    EXPECT_TRUE(hero->damageTrail->armed());
    run(5);
    ASSERT_EQ(hero->currentSpeed, 0);
    EXPECT_FALSE(hero->damageTrail->armed());

    // Healed from 3 to 4: the next walk shows no trail at all.
    const std::shared_ptr<Emitter> old = hero->damageTrail;
    hero->health->setHealth(4);
    hero->moveToNode(node("entry"));
    run(0.3);
    ASSERT_GT(hero->currentSpeed, 0);
    EXPECT_EQ(hero->damageTrail, nullptr);
    // The hero has let go of this emitter; the copy in old keeps it alive so that it can still be
    // asked whether it was turned off.
    EXPECT_FALSE(old->armed());

    // Hurt while walking: the trail starts at once; hiding her stops it.
    hero->health->setHealth(2);
    // She is only 0.3 s into the walk to the entry, so the trail made by this change of health
    // must start without waiting for the next walk.
    EXPECT_TRUE(hero->damageTrail->armed());
    hero->hide();
    EXPECT_FALSE(hero->damageTrail->armed());
}

// In oxygen mode the same counter holds breath. As hearts, 3 would bring the trail and 1 and 0 the
// filter, flicker and drips too, so these values show that the mode overrides the look.
TEST_F(BodyEffectsTest, InOxygenModeSheLooksHealthyWhateverTheCount) {
    loadWithEffects();
    hero->health->setOxygen(true);
    for (int breath : {3, 1, 0}) {
        SCOPED_TRACE(breath);
        hero->health->setHealth(breath);
        EXPECT_EQ(hero->damageTrail, nullptr);
        EXPECT_EQ(hero->getEntity().getFilter(), "POINT");
        EXPECT_FALSE(hero->getEntity().isFlickering());
        EXPECT_FALSE(effects->bloodDripping());
    }
}

TEST_F(BodyEffectsTest, BloodDripsWhileShIsNearlyDeadAndAMushroomEndsThem) {
    loadWithEffects();
    hero->health->setHealth(1);
    // Falling to one heart only starts the timer; no drop appears until the first period has
    // passed.
    EXPECT_EQ(bloodDrops(scene()), 0u);
    run(25.5);  // the period is at most 25 s
    EXPECT_GE(bloodDrops(scene()), 1u);
    // Another 30 s is longer than the longest period, so at least one more drip has been due. The
    // check stays at one or more because it sees only the drops in the scene at that time.
    run(30);
    EXPECT_GE(bloodDrops(scene()), 1u);
    EXPECT_TRUE(effects->bloodDripping());

    // The mushroom refills her hearts, and with full hearts the whole hurt look goes, not just the
    // drips.
    effects->eatMushroom();
    EXPECT_FALSE(effects->bloodDripping());
    EXPECT_EQ(hero->damageTrail, nullptr);
    EXPECT_FALSE(hero->getEntity().isFlickering());
}

// Stopping her stops the drips; starting her again brings them back while her
// health still calls for them, and not once she is healthier.
TEST_F(BodyEffectsTest, StoppingHerStopsTheDripsAndStartingHerBringsThemBack) {
    loadWithEffects();
    hero->health->setHealth(1);
    ASSERT_TRUE(effects->bloodDripping());
    hero->stop();
    EXPECT_FALSE(effects->bloodDripping());
    // No time has run since her health was set, so no drop has fallen yet. The 30 s that follow
    // exceed the 25 s period, so a timer left running would change the count.
    const std::size_t drops = bloodDrops(scene());
    run(30);
    EXPECT_EQ(bloodDrops(scene()), drops) << "no drip while she is stopped";
    hero->start();
    EXPECT_TRUE(effects->bloodDripping());

    // Her health changes while she is stopped, so starting her must judge by the hearts she has
    // now. At 3 she has a trail but no drips.
    hero->stop();
    hero->health->setHealth(3);
    hero->start();
    EXPECT_FALSE(effects->bloodDripping());
}

TEST_F(BodyEffectsTest, ADripIsOneBloodParticleWhereSheStands) {
    loadWithEffects();
    // Called directly, at the health she loaded with and with no time run, so the single drop
    // comes from this call and not from the timer.
    effects->dripBlood();
    ASSERT_EQ(bloodDrops(scene()), 1u);
    for (const zorv::Particle* p : scene().particles().particles())
        if (p->animation == "bloodDrip") {
            EXPECT_EQ(p->sheet, "Rezuze");
        }
}

// ---------------------------------------------------------- float and landing

TEST_F(BodyEffectsTest, TheLandingFollowsTheLeapHeight) {
    // The leap height picks the landing: 100 gives the long one, 60 leaves out the woozy step, and
    // 40 and 0 go straight to kneeling. The hard landings at 100 and 60 may gain one step by a
    // random draw, which is why they allow a range; the kneeling ones are fixed at two steps.
    struct Case {
        double height;
        std::vector<std::string> firstSteps;
        std::size_t fewest, most;  // the optional last step may come
    };
    const std::vector<Case> cases = {
        {100, {"mf_fallingtoongroundW", "mf_ongroundtositongroundW", "KNWkneeltostand", "mf_standingWoozyW"}, 4, 5},
        {60, {"mf_fallingtoongroundW", "mf_ongroundtositongroundW", "KNWkneeltostand"}, 3, 4},
        {40, {"mf_fallingtokneelingW", "KNWkneeltostand"}, 2, 2},
        {0, {"mf_fallingtokneelingW", "KNWkneeltostand"}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        loadWithEffects();
        zorv::Entity& ghost = scene().get(TravellerRezuze_Effects::kGhost);
        effects->stopFloat();  // not floating: nothing
        EXPECT_TRUE(effects->landingSteps().empty());

        effects->doFloat(c.height);
        EXPECT_TRUE(hero->isFloating);
        EXPECT_FALSE(hero->userControl);
        EXPECT_EQ(ghost.getAnimation(), "mf_state_twinkletoesW");
        // Had this call been taken, the ghost's offset checked below would be about 1000 too high.
        effects->doFloat(c.height + 1000);  // floating already: nothing
        run(3);
        // While she floats the ghost is shown in her place: her own body fades out and the ghost
        // follows her by name, raised by the leap height.
        EXPECT_DOUBLE_EQ(ghost.getAlpha(), 1);
        EXPECT_DOUBLE_EQ(hero->getEntity().getAlpha(), 0);
        EXPECT_EQ(ghost.getFollow(), hero->getName());
        // The raised offset takes one of two values, 3 apart, so for a leap of 100 both 100 and
        // 103 are right.
        const double y = ghost.getFollowOffset().y;
        EXPECT_TRUE(y == c.height || y == c.height + 3) << y;

        // A flower lasts 25 s and only 5 s run after this, so when its effect is found gone below,
        // it is the landing that ended it.
        effects->eatFlower();
        effects->stopFloat();
        EXPECT_FALSE(hero->isFloating);
        EXPECT_EQ(ghost.getAnimation(), "mf_state_fallingW");
        const auto& steps = effects->landingSteps();
        // This must stop the test on failure: fewest equals the number of firstSteps in every row,
        // so it guards the iterator range built from steps two lines on.
        ASSERT_GE(steps.size(), c.fewest);
        EXPECT_LE(steps.size(), c.most);
        EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + c.firstSteps.size()), c.firstSteps);
        // Control is not given back when the float stops but only once the last landing step has
        // played.
        EXPECT_FALSE(hero->userControl);

        run(5);
        EXPECT_EQ(ghost.getAnimation(), steps.back());  // every step played, the last one last
        EXPECT_DOUBLE_EQ(ghost.getAlpha(), 0);
        EXPECT_DOUBLE_EQ(hero->getEntity().getAlpha(), 1);
        EXPECT_FALSE(hero->beingAffectedByFlower);
        EXPECT_TRUE(hero->userControl);
        EXPECT_TRUE(hero->isActive);
    }
}

// Where the song-mode side is built too (the exit scenes), both share the leap
// thread "TU_leap": whichever is made first, the float rises on the ghost, the
// height command is there, the landings play on the ghost and the music duck
// keeps its command.
TEST_F(BodyEffectsTest, TheFloatAndLandingsPlayOnTheGhostWithTheSongSideBuiltInEitherOrder) {
    for (const bool songFirst : {true, false}) {
        SCOPED_TRACE(songFirst ? "song side first" : "body effects first, floating already");
        // Loads without the effects, because the order in which the two sides are built is what
        // the test varies. In the second case she is already floating on the shared thread when
        // the song side joins it.
        load();
        if (songFirst) TravellerRezuze_Lyrecast::of(*rt, *hero, nullptr);
        effects = TravellerRezuze_Effects::of(*rt, *hero).get();
        effects->doFloat(100);
        if (!songFirst) TravellerRezuze_Lyrecast::of(*rt, *hero, nullptr);
        zorv::CutsceneThread* leap = scene().cutscenes().thread(TravellerRezuze_Effects::kLeapThread);
        ASSERT_NE(leap, nullptr);
        // The actions on this thread must default to the ghost in either order; with her body as
        // the subject, the fades and landings would play on her.
        EXPECT_EQ(leap->defaultSubject(), TravellerRezuze_Effects::kGhost);
        EXPECT_TRUE(leap->hasCommand(TravellerRezuze_Lyrecast::kMusicCommand));

        zorv::Entity& ghost = scene().get(TravellerRezuze_Effects::kGhost);
        zorv::Entity& body = hero->getEntity();
        run(3);
        EXPECT_DOUBLE_EQ(ghost.getAlpha(), 1);  // the leap's fade shows the ghost
        EXPECT_DOUBLE_EQ(body.getAlpha(), 0);
        EXPECT_EQ(ghost.getFollow(), hero->getName());
        EXPECT_GE(ghost.getFollowOffset().y, 100);
        // Taken before the landing starts, so that the comparison afterwards shows whether any
        // landing step reached her body.
        const std::string bodyAnimation = body.getAnimation();
        effects->stopFloat();
        run(5);
        EXPECT_EQ(ghost.getAnimation(), effects->landingSteps().back());
        EXPECT_EQ(body.getAnimation(), bodyAnimation);  // nothing of the landing on her
        EXPECT_DOUBLE_EQ(body.getAlpha(), 1);
        EXPECT_DOUBLE_EQ(ghost.getAlpha(), 0);
        // A thread asked for a command it does not have would leave such a line in the log, which
        // the checks of the final picture could miss.
        for (const std::string& line : engine->log().texts("log"))
            EXPECT_EQ(line.find("no command"), std::string::npos) << line;
    }
}

TEST_F(BodyEffectsTest, EveryHardLandingMayEndWithTheVomitStep) {
    loadWithEffects();
    // Facing NE gives the last step its E ending; the side of the action follows the east or west
    // part of her direction.
    hero->currentDirection = "NE";
    zorv::Entity& ghost = scene().get(TravellerRezuze_Effects::kGhost);
    // The draw in [1, 10] decides: 2 or less adds the last step.
    struct Case {
        double draw;
        bool vomit;
    };
    // The draws of 2 and 5 lie on either side of the limit, and 2 itself still adds the step. All
    // four landings happen in one loaded scene, so each must finish and return control before the
    // next float.
    for (const Case c : {Case{1.5, true}, Case{5, false}, Case{2, true}, Case{9, false}}) {
        SCOPED_TRACE(c.draw);
        effects->doFloat(100);
        run(2);
        // Queued only after the float has run for 2 s, right before the landing that should use
        // it, so that no earlier draw takes it.
        engine->random().queueFloat(c.draw);
        effects->stopFloat();
        const auto& steps = effects->landingSteps();
        ASSERT_EQ(steps.size(), c.vomit ? 5u : 4u);
        if (c.vomit) {
            EXPECT_EQ(steps.back(), "mf_standingVomitBloodE");
        }
        run(5);
        EXPECT_EQ(ghost.getAnimation(), steps.back());
        EXPECT_TRUE(hero->userControl);
    }
}

// ------------------------------------------------------------------ sick fits

TEST_F(BodyEffectsTest, ASickFitPlaysTheKindAskedForOrEitherByTheDraw) {
    // The eight directions reduce to an E or W action: SW, W and NW play the west one, NE and E
    // the east one. Without a kind the draw decides, above one half woozy, and vomit at exactly
    // one half or below.
    struct Case {
        std::string name;
        std::optional<std::string> kind;
        std::optional<double> draw;
        std::string direction, action;
    };
    const std::vector<Case> cases = {
        {"woozy", "woozy", std::nullopt, "SW", "TU_woozyW"}, {"vomit", "vomit", 0.9, "E", "TU_vomitE"},
        {"none, high draw", std::nullopt, 0.7, "NE", "TU_woozyE"}, {"none, low draw", std::nullopt, 0.3, "W", "TU_vomitW"},
        {"none, one half", std::nullopt, 0.5, "NW", "TU_vomitW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadWithEffects();
        hero->currentDirection = c.direction;
        // The vomit row queues 0.9, which would mean woozy if the draw counted; the kind asked for
        // has to win.
        if (c.draw) engine->random().queueFloat(*c.draw);
        hero->onWoozyOrVomit(c.kind);
        EXPECT_FALSE(hero->userControl);
        EXPECT_TRUE(hero->noIdles);
        EXPECT_TRUE(playing(hero->getThread(), c.action));
        run(3.5);
        EXPECT_TRUE(hero->userControl);
        EXPECT_FALSE(hero->noIdles);
    }
}

// Without control the request is dropped quietly. An unknown kind throws instead, and it must do
// so before control is taken, or she would be left unable to move.
TEST_F(BodyEffectsTest, ASickFitNeedsControlAndAKnownKind) {
    loadWithEffects();
    hero->stopUserInteraction();
    hero->onWoozyOrVomit(std::string("vomit"));
    EXPECT_FALSE(playing(hero->getThread(), "TU_vomitW"));
    EXPECT_FALSE(hero->noIdles);
    hero->startUserInteraction();
    EXPECT_THROW(hero->onWoozyOrVomit(std::string("dizzy")), zorv::GameError);
    EXPECT_TRUE(hero->userControl);
}

TEST_F(BodyEffectsTest, ASickFitAskedWhileSheWalksWaitsForHerToStand) {
    loadWithEffects();
    hero->moveToNode(node("far"));
    run(0.3);
    ASSERT_GT(hero->currentSpeed, 0);
    hero->onWoozyOrVomit(std::string("vomit"));
    EXPECT_FALSE(hero->userControl);  // taken at the request
    EXPECT_TRUE(effects->fitWaiting());
    // Watches up to 5 s in steps of 0.1 s. As long as the fit has not played she must still be
    // moving, so it has to begin within the same step in which she comes to a stand. Either side
    // is accepted, since the path decides which way she faces.
    bool played = false;
    for (int i = 0; i < 50 && !played; ++i) {
        run(0.1);
        played = playing(hero->getThread(), "TU_vomitW") || playing(hero->getThread(), "TU_vomitE");
        if (!played) {
            EXPECT_GT(hero->currentSpeed, 0);
        }
    }
    ASSERT_TRUE(played);
    EXPECT_EQ(hero->currentSpeed, 0);
    EXPECT_FALSE(effects->fitWaiting());
    run(3.5);
    EXPECT_TRUE(hero->userControl);
    // A later stop starts no second fit.
    hero->moveToNode(node("entry"));
    run(6);
    EXPECT_FALSE(playing(hero->getThread(), "TU_vomitW"));
    EXPECT_FALSE(playing(hero->getThread(), "TU_vomitE"));
    EXPECT_TRUE(hero->userControl);
}

// -------------------------------------------------------------- sword and dog

TEST_F(BodyEffectsTest, TheSwordGlowFacesItsSide) {
    // The left glow is the right one mirrored through a negative x scale, with its own offset to
    // go with it.
    struct Case {
        bool left;
        zorv::Vector3 scale, offset;
    };
    for (const Case c : {Case{false, {1, 1, 1}, {0, 0, 1}}, Case{true, {-1, 1, 1}, {3, 5, 1}}}) {
        SCOPED_TRACE(c.left);
        loadWithEffects();
        zorv::Entity& ghost = scene().get(TravellerRezuze_Effects::kGhost);
        effects->chargedSwordGlow(c.left);
        EXPECT_DOUBLE_EQ(ghost.getAlpha(), 1);
        EXPECT_EQ(ghost.getAnimation(), "chargingTglow");
        EXPECT_EQ(ghost.getScale(), c.scale);
        EXPECT_EQ(ghost.getFollowOffset(), c.offset);
        ASSERT_NE(effects->glowExplosion(), nullptr);
        EXPECT_EQ(effects->glowExplosion()->name(), "Explosion");
        EXPECT_TRUE(effects->glowExplosion()->armed());
        run(2);
        EXPECT_DOUBLE_EQ(ghost.getAlpha(), 1);  // the caller hides it
    }
}

// Petting turns her to the southern diagonal on the side she faces: NW becomes SW here, and E
// becomes SE in the next test. With no thought to tell, onPetDog is called at once and control is
// never taken.
TEST_F(BodyEffectsTest, PettingTheDogWithoutAThoughtLeavesControlAlone) {
    loadWithEffects();
    int petted = 0;
    hero->onPetDog = zorv::Fn<void()>([&] { ++petted; });
    hero->currentDirection = "NW";
    effects->petDog();
    EXPECT_EQ(hero->currentDirection, "SW");
    EXPECT_TRUE(playing(hero->getThread(), "TU_petSW"));
    EXPECT_TRUE(hero->userControl);
    EXPECT_EQ(petted, 1);
    run(3);
    EXPECT_TRUE(hero->userControl);
}

TEST_F(BodyEffectsTest, ADogThoughtTakesControlUntilThePetEndsThenTellsItsStory) {
    loadWithEffects();
    FakeThoughts thoughts;
    int started = 0, done = 0, petted = 0;
    hero->onDogThoughtsStoryStart = zorv::Fn<void()>([&] { ++started; });
    hero->onDogThoughtsStoryDone = zorv::Fn<void()>([&] { ++done; });
    hero->onPetDog = zorv::Fn<void()>([&] { ++petted; });
    hero->currentDirection = "E";
    // The refused call must not count as petting: petted is checked to be 1 after the second call,
    // so this one added nothing.
    EXPECT_THROW(effects->petDog(std::string("DOG_THOUGHT_1")), zorv::GameError);  // no story service yet
    effects->setThoughtStories(&thoughts);
    effects->petDog(std::string("DOG_THOUGHT_1"));
    EXPECT_EQ(hero->currentDirection, "SE");
    EXPECT_TRUE(playing(hero->getThread(), "TU_petSE"));
    EXPECT_FALSE(hero->userControl);
    EXPECT_EQ(petted, 1);
    EXPECT_TRUE(thoughts.started.empty());
    run(2.5);
    EXPECT_TRUE(hero->userControl);
    ASSERT_EQ(thoughts.started, std::vector<std::string>{"DOG_THOUGHT_1"});
    EXPECT_EQ(started, 1);
    EXPECT_EQ(done, 0);
    // Ends the story by hand through the callback the fake kept; only then is the done callback
    // told.
    thoughts.done();
    EXPECT_EQ(done, 1);
    run(3);
    EXPECT_EQ(thoughts.started.size(), 1u);  // one story per thought
}

// The limits follow from waits of 120 to 360 s and fits of at most 3.5 s. Two longest waits with a
// fit between them take 723.5 s, so 750 s always hold two fits; with the shortest waits about six
// fit in, and 7 leaves a margin.
TEST_F(BodyEffectsTest, WithAMaximumOfOneHeartFitsComeByThemselvesOneAfterAnother) {
    loadWithEffects();
    hero->health->setMaxHealth(1);
    hero->stopUserInteraction();
    hero->startUserInteraction();  // arms a fit within [120, 360] s
    int fits = 0;
    bool wasFit = false;
    for (int i = 0; i < 7500; ++i) {  // 750 s
        run(0.1);
        // Nothing else in this test takes control from her, so losing it marks a fit. Only the
        // change from free to not free is counted, since one fit spans many of the 0.1 s steps.
        const bool fit = !hero->userControl;
        if (fit && !wasFit) ++fits;
        wasFit = fit;
    }
    EXPECT_GE(fits, 2);  // the end of the first fit armed the next
    EXPECT_LE(fits, 7);
}
