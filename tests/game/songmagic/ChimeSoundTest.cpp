// The chimes of the woods fixture: they ring in the gust, fall silent when it
// weakens, and float a hero who has eaten the flower.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnimalRig.h"
#include "engine/Audio.h"
#include "game/hero/TravellerRezuze.h"
#include "game/songmagic/ChimeSound.h"
#include "game/story/Inventory.h"
#include "game/songmagic/WindManager.h"
#include "scenes/fixturewoods/FixtureWoods.h"

using lyrecast::ChimeSound;
using lyrecast::WindManager;

namespace animaltest {
namespace {

// Each test loads the woods scene on seed 1 and steps the engine in simulated time at 30 frames a
// second. It then reads the chimes' state, the log's sound lines and the hero's flower and
// floating flags. The cast is the way to the chimes, the hero and the wind, so a test that loads
// again works on the new scene's objects. The run lengths add up to moments of the wind's cycle: a
// changed or reordered run moves every check after it.
struct Chimes : AnimalRig {
    void SetUp() override {
        AnimalRig::SetUp();
        load(1, lyrecast::kFixtureWoodsScene);
    }
    lyrecast::FixtureWoodsCast& cast() {
        return *rt().sceneObject<lyrecast::FixtureWoodsCast>([] { return std::make_shared<lyrecast::FixtureWoodsCast>(); });
    }
    ChimeSound& chimes() { return *cast().chimes; }
    lyrecast::TravellerRezuze& hero() { return *cast().hero; }
    // Counts matching lines of the current engine's log; load() builds a new engine, so the count
    // starts again from its log.
    int rings() { return count("sound", std::string("play ") + ChimeSound::kChime); }
    // The handle is empty while no chime sounds, so it is tested before it is dereferenced.
    bool chimePlaying() { return chimes().chimeHandle() && engine->audio().isPlaying(*chimes().chimeHandle()); }
};

TEST_F(Chimes, TheyRingInTheGustAndFallSilentWhenItWeakens) {
    run(23.7);
    EXPECT_EQ(rings(), 0);
    // 23.7 s is 711 frames and 0.1 s three more, so the ring must fall within frames 712 to 714.
    run(0.1);
    EXPECT_EQ(rings(), 1);
    EXPECT_TRUE(chimePlaying());
    EXPECT_EQ(engine->audio().eventVolume(*chimes().chimeHandle()), 0.8);
    EXPECT_EQ(engine->audio().eventLocation(*chimes().chimeHandle()), chimes().position);
    run(10.6);
    EXPECT_FALSE(chimePlaying());
    EXPECT_FALSE(chimes().chimeHandle().has_value());
    EXPECT_FALSE(hero().isFloating) << "no flower, no float";
}

TEST_F(Chimes, AFlowerInFullWindFloatsHerAtOnceInCalmWindAtTheNextRise) {
    // Full wind.
    run(25);
    chimes().useItem(ChimeSound::kFlower);
    EXPECT_TRUE(hero().beingAffectedByFlower);
    EXPECT_TRUE(hero().isFloating);
    run(10);
    EXPECT_FALSE(hero().isFloating) << "the fall past 0.85 lands her";

    // Calm wind: the float waits for the next rise, while the flower lasts.
    load(1, lyrecast::kFixtureWoodsScene);
    run(5);
    chimes().useItem(ChimeSound::kFlower);
    EXPECT_TRUE(hero().beingAffectedByFlower);
    EXPECT_FALSE(hero().isFloating);
    // The second load started time at zero: 5 + 18.9 = 23.9 s, just past the rise that rings the
    // chimes by 23.8 s.
    run(18.9);
    EXPECT_TRUE(hero().isFloating);
}

TEST_F(Chimes, TheyHearTheBagWhileStarted) {
    auto* bag = dynamic_cast<lyrecast::Inventory*>(hero().inventory);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(chimes().bag(), bag);
    chimes().stop();
    bag->onUseItem(std::string(ChimeSound::kFlower));
    EXPECT_FALSE(hero().beingAffectedByFlower) << "stopped chimes leave the flower alone";
    chimes().start();
    bag->onUseItem(std::string(ChimeSound::kFlower));
    EXPECT_TRUE(hero().beingAffectedByFlower);
}

TEST_F(Chimes, OtherItemsStoppedChimesAndChimesWithoutAWind) {
    chimes().useItem("keyItem");
    EXPECT_FALSE(hero().beingAffectedByFlower);

    chimes().stop();
    EXPECT_FALSE(chimes().isActive);
    EXPECT_EQ(cast().wind->listenerCount(), 0u) << "stop unregisters from the wind";
    chimes().useItem(ChimeSound::kFlower);
    EXPECT_TRUE(hero().beingAffectedByFlower) << "without a wind she still eats the flower";
    EXPECT_FALSE(hero().isFloating);
    run(30);
    EXPECT_EQ(rings(), 0);

    // Re-registered to another wind, none of theirs stays on the first.
    auto other = rt().loadObject<WindManager>(WindManager::kPackage, 2, false, &thread("otherWind"));
    chimes().registerToWind(cast().wind);
    // One registration puts two listeners on the wind, and a move to another wind has to take both
    // off the first.
    EXPECT_EQ(cast().wind->listenerCount(), 2u);
    chimes().registerToWind(other);
    EXPECT_EQ(cast().wind->listenerCount(), 0u);
    EXPECT_EQ(other->listenerCount(), 2u);
    EXPECT_EQ(chimes().wind(), other);
}

TEST_F(Chimes, ChimesTakenDownInTheGustAndHungAgainRingInTheNextGust) {
    run(25);
    ASSERT_EQ(rings(), 1);
    chimes().stop();
    run(15);  // the gust ends while they are down
    chimes().start();
    chimes().registerToWind(cast().wind);
    // 25 + 15 s have passed, so this run of 19.8 s ends at 59.8 s, which is one cycle of 36 s plus
    // the 23.8 s to the ring.
    run(36 + 23.8 - 40);
    EXPECT_EQ(rings(), 2) << "the next gust rings them";
    EXPECT_TRUE(chimePlaying());
    run(10.6);
    EXPECT_FALSE(chimePlaying()) << "and its end quiets them";
}

TEST_F(Chimes, TheReversedWindRingsThemOnItsWayToMinusOne) {
    auto reversed = rt().loadObject<WindManager>(WindManager::kPackage, 2, false, &thread("otherWind"));
    chimes().registerToWind(reversed);
    // With the fixture's own wind stopped, a ring can come only from the reversed one, whose cycle
    // begins at its start().
    cast().wind->stop();
    reversed->start();
    const double started = rt().currentTime();
    run(23.8);
    EXPECT_EQ(rings(), 1);
    EXPECT_TRUE(chimePlaying());
    run(10.6);
    EXPECT_FALSE(chimePlaying());
    EXPECT_GT(rt().currentTime() - started, 34.25);
}

}  // namespace
}  // namespace animaltest
