/*
 * Exercises a RezuzeHealth object without a hero and checks its effects in its own values, in the
 * saved common data, and in the stars, slides and sounds of the scene. make() loads a new scene,
 * takes an object from its runtime, hooks its reports into the fixture's lists and normally starts
 * it. Each make() therefore ends the life of the object before it, and persistence is what links
 * the two. Time passes when a test runs frames, so blinks, slide-outs and heal timers are checked
 * by running to just before and just after they are due.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/HeroTestScene.h"

using namespace lyrecast;

namespace {

// The reported and slides lists are filled by callbacks and are not emptied by make(), so a test
// that compares exact contents after earlier steps clears them first.
struct HealthFixture : herotest::HeroScene {
    std::vector<int> reported;
    std::vector<std::string> slides;  // the thread's actions as they end

    void SetUp() override {
        registerRezuzeHealth(registry);
        makeEngine();
    }
    // Fetched anew at each call, so no handle from before a reset or relaunch is used.
    zorv::Value common() { return engine->persistence().common(); }
    // A fresh health object in a freshly loaded scene (no hero anywhere); it
    // lives until the next load.
    RezuzeHealth* make(bool start = true, bool safeRoom = false) {
        Runtime& r = load();
        // The scene's runtime owns the object; the test only points at it.
        RezuzeHealth* h = r.loadObject<RezuzeHealth>(RezuzeHealth::kPackage).get();
        // Hooked before start(), because start() itself reports the health it settles on: a new
        // game reports 5 once.
        h->onHealthChanged = zorv::Fn<void(int)>([this](int v) { reported.push_back(v); });
        h->inSafeRoom = safeRoom;
        scene().cutscenes().thread(RezuzeHealth::kThread)->onActionEnd =
            zorv::Fn<void(const std::string&)>([this](const std::string& a) { slides.push_back(a); });
        if (start) h->start();
        current = h;
        return h;
    }
    // "F" full, "E" empty, "-" hidden (alpha 0), star 1 first.
    std::string stars(const RezuzeHealth& h) {
        std::string s;
        for (int i = 1; i <= RezuzeHealth::kStars; ++i) {
            const zorv::Entity& e = h.star(i);
            // Alpha is looked at first, so a star in the dark phase of a blink also reads as '-',
            // just like one above the maximum.
            s += e.getAlpha() == 0 ? '-' : e.getAnimation() == "healthStar" ? 'F' : 'E';
        }
        return s;
    }
    void untilBlinkEnds() {
        // The limit turns a blink that does not end into a failure instead of a hang.
        for (int frames = 0; frames < 100; ++frames) {
            if (!blinking()) return;
            engine->frame();
        }
        ADD_FAILURE() << "the blink never ended";
    }
    bool blinking() const;
    RezuzeHealth* current = nullptr;
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (int handle : engine->audio().playingEvents()) out.push_back(engine->audio().eventPath(handle));
        return out;
    }
};

bool HealthFixture::blinking() const { return current != nullptr && current->blinkingStar().has_value(); }

TEST_F(HealthFixture, NewGameSavesDefaultsAndShowsFiveFullStars) {
    // A segment other than 0 shows that the saved phase is taken from the engine and is not just a
    // default.
    engine->setMoonSegment(3);
    auto h = make();
    EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asNumber(), 5);
    EXPECT_EQ(common().get(RezuzeHealth::kMaxHealthKey).asNumber(), 5);
    EXPECT_EQ(common().get(RezuzeHealth::kPhaseKey).asNumber(), 3);
    EXPECT_EQ(h->getHealth(), 5);
    EXPECT_FALSE(h->canHeal());
    EXPECT_EQ(stars(*h), "FFFFF");
    EXPECT_EQ(reported, (std::vector<int>{5}));
    EXPECT_TRUE(h->hiding);
    EXPECT_EQ(h->orientation, "h");
    EXPECT_EQ(h->star(1).getPosition(), (zorv::Vector3{25, 510, -5})) << "stars start out of view";
}

TEST_F(HealthFixture, WoundsSurviveARelaunch) {
    {
        // The block keeps h from being used after the second make(), whose load destroys the
        // object it points at.
        auto h = make();
        h->hurt(2);
        EXPECT_EQ(h->getHealth(), 3);
        EXPECT_EQ(stars(*h), "EEFFF") << "the first stars empty first";
    }
    engine->persistence().relaunch();
    auto again = make();
    EXPECT_EQ(again->getHealth(), 3);
    EXPECT_EQ(stars(*again), "EEFFF");
    EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asNumber(), 3);
}

// A wounded hero whose maximum was lowered keeps her wounds into the next
// start: the saved health is read before the saved maximum is applied.
TEST_F(HealthFixture, AWoundUnderALoweredMaximumCarriesIntoTheNextStart) {
    {
        auto h = make();
        h->setMaxHealth(3);
        h->hurt(1);
        EXPECT_EQ(h->getHealth(), 2);
    }
    engine->persistence().relaunch();
    reported.clear();
    auto again = make();
    EXPECT_EQ(again->getHealth(), 2);
    EXPECT_EQ(again->maxHealth, 3);
    EXPECT_EQ(reported, std::vector<int>{2}) << "no passing heal is reported";
    // A maximum of 3 hides the first two of the five stars, and health 2 leaves the first of the
    // other three empty.
    EXPECT_EQ(stars(*again), "--EFF");
    EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asNumber(), 2);
    again->start();
    EXPECT_EQ(again->getHealth(), 2) << "a second start heals nothing either";
}

TEST_F(HealthFixture, TheMoonMovingOnRefillsOnce) {
    struct Case {
        int savedSegment;
        int nowSegment;
        int expectedHealth;
    };
    // A change of segment in either direction refills: 3 to 4 and the wrap from 7 to 0 both give
    // 5, while 4 to 4 keeps the saved 2. Starting stores the new segment, which is why a second
    // start finds no change.
    for (const Case& c : {Case{3, 4, 5}, Case{4, 4, 2}, Case{7, 0, 5}}) {
        engine->persistence().reset();
        common().set(RezuzeHealth::kHealthKey, 2);
        common().set(RezuzeHealth::kPhaseKey, c.savedSegment);
        engine->setMoonSegment(c.nowSegment);
        reported.clear();
        auto h = make();
        EXPECT_EQ(h->getHealth(), c.expectedHealth) << c.savedSegment << " -> " << c.nowSegment;
        EXPECT_EQ(common().get(RezuzeHealth::kPhaseKey).asNumber(), c.nowSegment);
        EXPECT_EQ(reported.front(), 2) << "the saved health is applied before the refill";
        h->start();
        EXPECT_EQ(h->getHealth(), c.expectedHealth) << "a second start refills no more";
    }
}

TEST_F(HealthFixture, HurtNeverGoesBelowZero) {
    struct Case {
        int health;
        int points;
        int expected;
    };
    auto h = make();
    // A hurt larger than the health left is ignored as a whole, not cut down: 1 hurt by 2 stays 1,
    // while 2 hurt by 2 gives 0. setHealth() differs, as it pulls 9 down to 5 and -3 up to 0.
    for (const Case& c : {Case{5, 1, 4}, Case{1, 2, 1}, Case{0, 1, 0}, Case{2, 2, 0}, Case{3, 0, 3}}) {
        h->setHealth(c.health);
        h->hurt(c.points);
        EXPECT_EQ(h->getHealth(), c.expected) << c.health << " hurt by " << c.points;
        EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asNumber(), c.expected);
    }
    EXPECT_THROW(h->hurt(-1), zorv::AssertionFailure);
    h->setHealth(9);
    EXPECT_EQ(h->getHealth(), 5) << "held within the maximum";
    h->setHealth(-3);
    EXPECT_EQ(h->getHealth(), 0);
}

TEST_F(HealthFixture, LoweringTheMaximumHidesTheFirstStars) {
    auto h = make();
    h->setMaxHealth(3);
    EXPECT_EQ(h->getHealth(), 3);
    EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asNumber(), 3);
    EXPECT_EQ(common().get(RezuzeHealth::kMaxHealthKey).asNumber(), 3);
    EXPECT_EQ(stars(*h), "--FFF");
    h->hurt(1);
    EXPECT_EQ(stars(*h), "--EFF");
    // The reset restores the maximum as well as the health, so the two hidden stars come back
    // full.
    h->reset();
    EXPECT_EQ(stars(*h), "FFFFF");
}

TEST_F(HealthFixture, HealAtFullDoesNothingAtAll) {
    auto h = make();
    reported.clear();
    h->heal();
    run(3);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(h->hiding);
    EXPECT_TRUE(slides.empty());
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(h->blinkingStar());
}

TEST_F(HealthFixture, HealFromHidingBlinksTheFillingStarThenSlidesOut) {
    auto h = make();
    h->setHealth(2);
    h->heal();
    EXPECT_EQ(h->getHealth(), 3);
    EXPECT_FALSE(h->hiding);
    // The blinking star is the one that fills, 5 minus the old health: 5 - 2 = 3. The value
    // changes at once, but the star's picture does not until the blink is over.
    EXPECT_EQ(h->blinkingStar(), 3);
    EXPECT_EQ(stars(*h), "EEEFF") << "the heal itself does not redraw";
    EXPECT_EQ(sounds(), (std::vector<std::string>{"QOV/UI/healthUp1"}));

    // Frame by frame: the alpha of star 3 as it changes, and how long the blink lasts.
    std::vector<double> alphas{h->star(3).getAlpha()};
    int frames = 0;
    while (h->blinkingStar() && frames < 100) {
        engine->frame();
        ++frames;
        // Unchanged frames are skipped, so the list holds the alpha steps and not their lengths;
        // the frame count covers the time.
        if (h->star(3).getAlpha() != alphas.back()) alphas.push_back(h->star(3).getAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<double>{1, 0, 1, 0, 1})) << "0, 1, 0, 1 after the slide-in";
    // Five ticks: one silent tick first, then four (a tick may land up to a frame late).
    EXPECT_GE(frames / kFps, 5 * RezuzeHealth::kBlinkPeriod - 1e-9);
    EXPECT_LE(frames / kFps, 5 * (RezuzeHealth::kBlinkPeriod + 1 / kFps) + 1e-9);
    EXPECT_EQ(stars(*h), "EEFFF");
    EXPECT_EQ(slides, (std::vector<std::string>{"RezuzeHealth_healthIn"}));
    run(1.4);
    EXPECT_FALSE(h->hiding);
    run(0.2);
    EXPECT_TRUE(h->hiding) << "1.5 s after the blink the stars slide out";
    // The hiding flag flips as the slide-out starts, but the action is listed when it ends, hence
    // another second. The run count is back at 0 by then.
    run(1);
    EXPECT_EQ(slides, (std::vector<std::string>{"RezuzeHealth_healthIn", "RezuzeHealth_healthOut"}));
    EXPECT_EQ(h->healRunCount(), 0);
}

TEST_F(HealthFixture, TwoHealsApartSlideInOnceAndOutOnce) {
    auto h = make();
    h->setHealth(2);
    h->heal();
    // Three seconds let the first blink finish but not the wait after it, so the second heal finds
    // the stars in view and must not slide them in again. The run goes on, which gives the second
    // sound.
    run(3);
    EXPECT_FALSE(h->hiding) << "the first slide-out is not due yet";
    h->heal();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"QOV/UI/healthUp1", "QOV/UI/healthUp2"}));
    untilBlinkEnds();
    run(1.4);
    EXPECT_FALSE(h->hiding) << "the second heal cancelled the first slide-out";
    run(0.2);
    EXPECT_TRUE(h->hiding);
    run(1);
    EXPECT_EQ(slides, (std::vector<std::string>{"RezuzeHealth_healthIn", "RezuzeHealth_healthOut"}));
    EXPECT_EQ(h->getHealth(), 4);
    EXPECT_EQ(stars(*h), "EFFFF");
}

TEST_F(HealthFixture, ShowOrHideAfterAHealKeepsTheStars) {
    auto h = make();
    h->setHealth(1);
    h->heal();
    run(1);
    // The slide-out of the heal one second earlier is still pending. show() has to cancel it, or
    // the stars would be gone within the next 4 s.
    h->show();  // someone wants them kept in view
    run(4);
    EXPECT_FALSE(h->hiding);
    h->heal();
    h->heal();
    h->heal();
    EXPECT_EQ(sounds().back(), "QOV/UI/healthUp4") << "the run count keeps growing, the sound stops at 4";
    EXPECT_EQ(h->healRunCount(), 4);
    h->alwaysShow = true;
    h->hide();
    EXPECT_FALSE(h->hiding) << "alwaysShow keeps them in view";
}

TEST_F(HealthFixture, MultiPointHealFillsEveryStar) {
    auto h = make();
    h->setHealth(1);
    h->heal(3);
    // Health goes from 1 to 4, so stars 4, 3 and 2 fill, but the blink is on star 4, the first of
    // them to fill.
    EXPECT_EQ(h->blinkingStar(), 4);
    run(3);
    EXPECT_EQ(stars(*h), "EFFFF");
    // 4 + 2 would be 6, and the heal is dropped whole: it does not top her up to 5.
    h->heal(2);
    EXPECT_EQ(h->getHealth(), 4) << "a heal past the maximum is ignored";
    EXPECT_THROW(h->heal(-1), zorv::AssertionFailure);
}

TEST_F(HealthFixture, SafeRoomHealsOneHeartAMinute) {
    load();
    common().set(RezuzeHealth::kHealthKey, 3);
    // The saved phase matches the current moon, since otherwise start() would refill her to 5 and
    // hide the timer's work.
    common().set(RezuzeHealth::kPhaseKey, engine->moonSegment());
    auto h = make(true, true);
    EXPECT_EQ(h->getHealth(), 3);
    run(59);
    EXPECT_EQ(h->getHealth(), 3);
    run(2);
    EXPECT_EQ(h->getHealth(), 4);
    run(60);
    EXPECT_EQ(h->getHealth(), 5);
    run(60);
    EXPECT_EQ(h->getHealth(), 5);
    EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asNumber(), 5);

    auto outside = make();
    outside->setHealth(2);
    // Long enough for two of the minute ticks seen above, so an unwanted timer would show.
    run(125);
    EXPECT_EQ(outside->getHealth(), 2) << "no timer outside a safe room";
}

TEST_F(HealthFixture, OxygenModeSavesNothing) {
    auto h = make();
    h->hurt(1);
    h->setOxygen(true);
    EXPECT_FALSE(h->hiding);
    EXPECT_EQ(h->maxHealth, 5);
    h->restoreFullHealth();
    h->hurt(3);
    // Restored to 5 and hurt by 3, she has 2, while the save keeps the 4 from before oxygen mode.
    EXPECT_EQ(h->getHealth(), 2);
    EXPECT_EQ(stars(*h), "EEEFF");
    h->start();
    EXPECT_EQ(h->getHealth(), 2) << "start leaves oxygen values alone";
    EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asNumber(), 4);
    h->hide();
    EXPECT_FALSE(h->hiding);
    h->star(2).setColour(zorv::Colour(255, 0, 0, 255));
    h->setOxygen(false);
    EXPECT_EQ(h->star(2).getColour(), zorv::Colour(255, 255, 255, 255));

    auto next = make();  // leaving and coming back
    EXPECT_EQ(next->getHealth(), 4);
}

TEST_F(HealthFixture, OrientationWritesTheSlidePositions) {
    auto h = make();
    auto& cut = scene().cutscenes();
    auto destination = [&](const std::string& action, const std::string& element) {
        return zorv::vectorFromValue(zorv::actionElement(cut.action(action), element).params.get("destination"),
                                     action);
    };
    // In a row, x grows by 20 a star from 25, giving 45 for star 2 and 105 for star 5; y is 435 in
    // view and 510 out of it.
    EXPECT_EQ(destination("RezuzeHealth_star2In", "m"), (zorv::Vector3{45, 435, -5}));
    EXPECT_EQ(destination("RezuzeHealth_healthOut", "m5"), (zorv::Vector3{105, 510, -5}));
    h->setOrientation("V");
    EXPECT_EQ(h->orientation, "v");
    // In a column, y is 20 times the star's number, so 40 for star 2 and 80 for star 4; x is 25 in
    // view and -45 out of it.
    EXPECT_EQ(destination("RezuzeHealth_star2In", "m"), (zorv::Vector3{25, 40, -5}));
    EXPECT_EQ(destination("RezuzeHealth_star4Out", "m"), (zorv::Vector3{-45, 80, -5}));
    EXPECT_EQ(destination("RezuzeHealth_healthIn", "m1"), (zorv::Vector3{25, 20, -5}));
    EXPECT_EQ(h->star(3).getPosition(), (zorv::Vector3{-45, 60, -5}));
    // An unknown orientation is ignored and the column stays, whereas the capital V before it was
    // accepted and stored in lower case.
    h->setOrientation("diagonal");
    EXPECT_EQ(h->orientation, "v");
    h->show();
    run(1);
    EXPECT_EQ(h->star(1).getPosition(), (zorv::Vector3{25, 20, -5})) << "the slide-in uses the column";
}

TEST_F(HealthFixture, BrokenSavedValuesAreNamedAndKept) {
    load();
    common().set(RezuzeHealth::kHealthKey, "lots");
    common().set(RezuzeHealth::kMaxHealthKey, 4);
    // Not started here, because start() is expected to throw and the test has to catch it.
    auto h = make(false);
    try {
        h->start();
        FAIL() << "a broken saved value must be refused";
    } catch (const zorv::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("RezuzeHealth_health"), std::string::npos) << e.what();
    }
    EXPECT_EQ(common().get(RezuzeHealth::kHealthKey).asString(), "lots");
    EXPECT_TRUE(common().get(RezuzeHealth::kPhaseKey).isNil()) << "nothing was written";
    // A number is not enough: health must be whole, so 2.5 is refused like the text was.
    common().set(RezuzeHealth::kHealthKey, 2.5);
    EXPECT_THROW(h->start(), zorv::DataError);
}

}  // namespace
