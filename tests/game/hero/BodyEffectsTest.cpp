// The hero's flower and mushroom effects on the seat fixture: one mushroom
// loop for the whole effect however many mushrooms she eats, timed ends,
// her hearts refilled, the statistics counted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RestRig.h"
#include "engine/Audio.h"
#include "game/hero/MushroomController.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Statistics.h"

using namespace lyrecast;

namespace {

struct BodyEffectsTest : herotest::RestRig {
    TravellerRezuze_Effects* effects = nullptr;
    void loadWithEffects() {
        load();
        effects = rt->loadObject<TravellerRezuze_Effects>(TravellerRezuze_Effects::kPackage, hero).get();
    }
    std::size_t loops() { return engine->audio().playingEvents(TravellerRezuze_Effects::kMushroomLoop).size(); }
};

}  // namespace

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
        run(3);
        EXPECT_EQ(loops(), 1u);
        // The second mushroom restarted the 68 s: the effect outlives the first one's end.
        run(65.5 - c.secondAfter);  // half a second past the first mushroom's end
        EXPECT_TRUE(hero->beingAffectedByMushroom);
        EXPECT_EQ(loops(), 1u);
        run(c.secondAfter);
        EXPECT_FALSE(hero->beingAffectedByMushroom);
        EXPECT_EQ(loops(), 0u);
        EXPECT_EQ(engine->audio().playingEvents(TravellerRezuze_Effects::kMushroomStop).size(), 1u);
        EXPECT_FALSE(effects->mushroomDots()->armed());
        EXPECT_FALSE(effects->mushroomLoop().has_value());
    }
}

TEST_F(BodyEffectsTest, AMushroomRefillsHerHeartsTurnsOnTheVisionAndIsCounted) {
    loadWithEffects();
    registerMushroomController(registry);
    MushroomController* vision = rt->setupObject<MushroomController>(MushroomController::kPackage).get();
    hero->health->setHealth(1);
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
