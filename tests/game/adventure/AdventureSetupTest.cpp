// The adventure set-up (ambiance, quality culling, the scene's finger
// shadow), the touch shadow's press, ring and underwater taps, and the touch
// hum.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "game/adventure/AdventureSetup.h"
#include "game/adventure/TouchShadow.h"
#include "game/hero/MushroomController.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/LyrecastMode.h"
#include "tests/game/hero/FlowRig.h"

namespace {

using lyrecast::AdventureSetup;
using lyrecast::TouchShadow;

// Each test loads a fixture scene through the rig, runs the set-up on it and then reads the
// outcome from the audio driver, the sound and log lines, the shared store and the scene's
// entities. The order is fixed: load() first, since setup() works on the current runtime, then
// input and frames. The driver's playing events, the store and the logged lines carry over from
// one load() to the next, which is how the ambiance tests compare scenes. Pointers into a set-up
// belong to one scene, so they have to be fetched again after a load.
struct AdventureSetupTest : flowtest::FlowRig {
    std::shared_ptr<AdventureSetup> setup(std::optional<lyrecast::Ambiance> ambiance = {},
                                          lyrecast::TravellerRezuze* hero = nullptr) {
        lyrecast::AdventureSetupArgs args;
        args.ambiance = std::move(ambiance);
        args.hero = hero;
        return lyrecast::adventureSetup(*rt, args);
    }
    zorv::AudioDriver& audio() { return engine->audio(); }
    // The space after the path ends the match at a whole name: "inputAnywhereTouch" does not also
    // count "inputAnywhereTouching". The count runs over the whole test, earlier scenes included,
    // so expected values add up from load to load.
    int plays(const std::string& path) const { return logCount("sound", "play " + path + " "); }
};

const lyrecast::Ambiance kWind{"Ambience", "mountainWind"};
const lyrecast::Ambiance kLake{"Ambience", "lakeShore"};

TEST_F(AdventureSetupTest, TheSameAmbianceCarriesOnAcrossScenes) {
    // Only handles are kept across loads: the set-up's objects go with their scene.
    load();
    // The optional is copied out of the set-up within the statement, as the returned object is a
    // temporary. It holds the handle of the loop started by this call, or nothing when no loop was
    // started.
    const std::optional<int> first = setup(kWind)->ambiance;
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(common().get(lyrecast::kCurrentAmbianceKey).asString(), "QOV/Ambience/mountainWind");
    EXPECT_DOUBLE_EQ(audio().eventVolume(*first), 0.4);
    EXPECT_EQ(logCount("log", "ambiance is QOV/Ambience/mountainWind " + std::to_string(*first) + " 0.4"), 1);
    EXPECT_TRUE(audio().isBankLoaded("Ambience"));
    // The next scene with the same pair starts nothing while the loop plays.
    load("fixtureexitb");
    // An empty handle here means that the stored path matched and its loop was still playing; it
    // is no sign of a failed start.
    EXPECT_FALSE(setup(kWind)->ambiance.has_value());
    EXPECT_EQ(plays("QOV/Ambience/mountainWind"), 1);
    // If the loop stopped meanwhile, it starts again.
    audio().stopEvent(audio().getAmbiance());
    load();
    const std::optional<int> third = setup(kWind)->ambiance;
    EXPECT_TRUE(third.has_value());
    EXPECT_EQ(plays("QOV/Ambience/mountainWind"), 2);
    // Another pair replaces the loop: the old one stops, one loop plays.
    load("fixtureexitb");
    const std::optional<int> fourth = setup(kLake)->ambiance;
    // Both handles are dereferenced below, so an empty one must end the test here.
    ASSERT_TRUE(third && fourth);
    EXPECT_FALSE(audio().isPlaying(*third));
    EXPECT_EQ(audio().getAmbiance(), *fourth);
}

// The set-up compares its pair with the stored path, so clearing that path makes a later scene
// with the same pair count as new, even though the old loop still sounds. That is why the play
// count reaches 2 here, while in the test above a direct follow-on stays at 1.
TEST_F(AdventureSetupTest, ASceneWithoutAmbianceClearsTheStoredPath) {
    load();
    setup(kWind);
    load("fixtureexitb");
    setup();
    EXPECT_TRUE(common().get(lyrecast::kCurrentAmbianceKey).isNil());
    EXPECT_TRUE(audio().ambianceIsPlaying());  // the engine's loop is left alone
    // The old loop's handle is taken before the next set-up, because getAmbiance() names the new
    // loop from then on.
    const int before = audio().getAmbiance();
    load();
    const std::optional<int> again = setup(kWind)->ambiance;
    EXPECT_EQ(plays("QOV/Ambience/mountainWind"), 2);
    // The pair starts again, and one loop plays: the one before it has stopped.
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(audio().isPlaying(before));
    // Two starts were logged, but one event of the path may remain; a second one would mean that
    // two copies of the loop sound over each other.
    EXPECT_EQ(audio().playingEvents("QOV/Ambience/mountainWind").size(), 1u);
    EXPECT_EQ(audio().getAmbiance(), *again);
}

// The configured level counts on the PC alone, where nil gives High. The Apple rows end at High
// even with "Low" configured, and Android ends at Low even with "High". On the PC an unknown name
// or a number is a data error and does not fall back to a default.
TEST(QualityLevel, PlatformsAndConfiguration) {
    struct Row {
        const char* platform;
        zorv::Value configured;
        const char* level;
    };
    const Row rows[] = {{"PC", zorv::Value(), "High"},       {"PC", "Medium", "Medium"}, {"PC", "Low", "Low"},
                        {"iPad", "Low", "High"},             {"iPad2", zorv::Value(), "High"},
                        {"iPhone4", zorv::Value(), "High"},  {"iPhone3GS", zorv::Value(), "High"},
                        {"Android", "High", "Low"}};
    for (const auto& r : rows) EXPECT_EQ(lyrecast::qualityLevel(r.platform, r.configured), r.level) << r.platform;
    EXPECT_THROW(lyrecast::qualityLevel("PC", "Ultra"), zorv::DataError);
    EXPECT_THROW(lyrecast::qualityLevel("PC", 3), zorv::DataError);
}

TEST_F(AdventureSetupTest, EntitiesOutsideTheQualityLevelGo) {
    // fixtureexita: "Bush" is flagged High, "Pebbles" Low and High.
    const std::pair<const char*, std::pair<bool, bool>> rows[] = {
        {"High", {true, true}}, {"Low", {false, true}}, {"Medium", {false, false}}};
    for (const auto& [level, kept] : rows) {
        // Culling takes entities out of the scene, so each level needs a fresh one; otherwise
        // Bush, lost at Low, would also be missing for the rows after it.
        load();
        lyrecast::cullByQuality(scene(), level);
        // One frame passes before the lookups, so a removal that is carried out with the frame is
        // seen as well.
        engine->frame();
        EXPECT_EQ(scene().find("Bush") != nullptr, kept.first) << level;
        EXPECT_EQ(scene().find("Pebbles") != nullptr, kept.second) << level;
        EXPECT_NE(scene().find("TU_Rezuze"), nullptr);  // no flags: always kept
    }
}

TEST_F(AdventureSetupTest, AnotherPlatformCullsAtLowInTheSetUp) {
    platform = "Android";
    load();
    auto s = setup();
    engine->frame();
    EXPECT_EQ(s->quality, "Low");
    EXPECT_EQ(scene().find("Bush"), nullptr);
    EXPECT_NE(scene().find("Pebbles"), nullptr);
}

TEST_F(AdventureSetupTest, TheSetUpPublishesTheShadowAndBuildsItsObjects) {
    load();
    EXPECT_EQ(lyrecast::fingerShadow(*rt), nullptr);
    auto hero = makeHero();
    auto s = setup({}, hero.get());
    // The runtime's lookup, the hero's field and the set-up must all lead to the same object,
    // since a touch handled through one has to show in the others.
    EXPECT_EQ(lyrecast::fingerShadow(*rt), s->shadow.get());
    EXPECT_EQ(hero->fingerShadow, s->shadow.get());
    EXPECT_TRUE(s->shadow->started());
    EXPECT_EQ(lyrecast::MushroomController::find(*rt), s->mushrooms.get());
    EXPECT_TRUE(s->mushrooms->started());
    EXPECT_TRUE(audio().isBankLoaded(AdventureSetup::kSoundBank));
    EXPECT_NE(scene().find("AdventureSky_Sky"), nullptr);
    EXPECT_EQ(logCount("log", "clear colour 105 122 117 255"), 1);
    // The next scene starts without a shadow.
    s.reset();
    // The set-up and the hero are let go before the load that replaces the scene they were built
    // on.
    hero.reset();
    load();
    EXPECT_EQ(lyrecast::fingerShadow(*rt), nullptr);
}

struct TouchShadowTest : AdventureSetupTest {
    TouchShadow* shadow = nullptr;
    void build() {
        load();
        // The set-up returned here is dropped at the end of the statement, while the shadow lives
        // on with its scene. The raw pointer is therefore good until the next load().
        shadow = setup()->shadow.get();
    }
    std::vector<std::string> playing() { return shadow->thread().playing(); }
};

// No frame runs between the first press and its release, so the shrink must replace the grow
// inside the release itself. If the grow's last step were still pending, the second of running
// time would bring up a pulse and playing() would not be empty.
TEST_F(TouchShadowTest, AQuickReleaseShrinksAtOnceAndAHoldPulses) {
    build();
    input().press(0, {300, 300, 0});
    EXPECT_TRUE(shadow->touching);
    EXPECT_EQ(playing(), std::vector<std::string>{"TouchShadow_TouchGrow1"});
    input().release(0);
    EXPECT_EQ(playing(), std::vector<std::string>{"TouchShadow_TouchShrink"});
    run(1);
    EXPECT_TRUE(playing().empty());  // the end-of-grow step never ran
    input().press(0, {300, 300, 0});
    run(0.5);
    // The pulse swings between two actions, and which one is running after 0.5 s depends on the
    // timing, so both names pass. The assertion keeps front() off an empty list.
    ASSERT_FALSE(playing().empty());
    EXPECT_TRUE(playing().front() == "TouchShadow_TouchPulseDown" || playing().front() == "TouchShadow_TouchPulseUp");
    input().release(0);
}

// A ring locks the mode for the rest of the press: Camera after Travel changes neither the mode
// nor the loop handle, which stays 0. The release clears the ring, so the next press can take
// Camera.
TEST_F(TouchShadowTest, TheFirstRingOfAPressStaysAndTheCameraLoopStopsAtRelease) {
    build();
    input().press(0, {300, 300, 0});
    shadow->setControlMode("Travel");
    EXPECT_TRUE(shadow->hasRings);
    shadow->setControlMode("Camera");  // ignored while a ring shows
    EXPECT_EQ(shadow->mode, "Travel");
    EXPECT_EQ(shadow->cameraLoopSound(), 0);
    input().release(0);
    EXPECT_FALSE(shadow->hasRings);

    input().press(0, {300, 300, 0});
    shadow->setControlMode("Camera");
    const int loop = shadow->cameraLoopSound();
    ASSERT_NE(loop, 0);
    run(0.5);  // the grow ends: the ring is shown again over the pulse, the loop kept
    EXPECT_TRUE(shadow->hasRings);
    // The same handle shows that the loop was not restarted when the ring was drawn again; a
    // restart would give a new handle and an audible break.
    EXPECT_EQ(shadow->cameraLoopSound(), loop);
    // One loop of the shadow; the other event of that path is the hum of the held touch.
    EXPECT_EQ(audio().playingEvents(TouchShadow::kCameraLoopSound).size(), 2u);
    input().release(0);
    EXPECT_FALSE(audio().isPlaying(loop));
    // Not touching: nothing, the stored mode stays.
    shadow->setControlMode("Travel");
    EXPECT_FALSE(shadow->hasRings);
    EXPECT_EQ(shadow->mode, "Camera");
    // The press comes first because a mode set without a touch has no effect, as the lines above
    // show; the unknown name has to meet a held touch.
    EXPECT_THROW({
        input().press(0, {300, 300, 0});
        shadow->setControlMode("Fly");
    }, zorv::GameError);
}

TEST_F(TouchShadowTest, SongModeTurnsTheShadowBluishAndStartsTheTrails) {
    build();
    auto mode = lyrecast::LyrecastMode::of(*rt);
    mode->setIsInLyrecastMode(true);
    // The reference reaches into the scene's own action, whose scale the mode rewrites in place.
    // The same reference therefore reads 1.4 in song mode and 2 once the mode is off.
    const auto& grow = zorv::actionElement(scene().cutscenes().action("TouchShadow_TouchGrow2"), "scale");
    EXPECT_DOUBLE_EQ(zorv::vectorFromValue(grow.params.get("scale"), "scale").x, 1.4);
    EXPECT_DOUBLE_EQ(scene().get(TouchShadow::kTouch).getColour().g, 240);
    input().press(0, {300, 300, 0});
    run(0.5);
    // Both emitters are reached through pointers that may be null, so they are checked before use.
    ASSERT_TRUE(shadow->trails() && shadow->sprinkles());
    EXPECT_TRUE(shadow->trails()->armed());
    EXPECT_TRUE(shadow->sprinkles()->armed());
    input().release(0);
    EXPECT_FALSE(shadow->trails()->armed());
    mode->setIsInLyrecastMode(false);
    EXPECT_DOUBLE_EQ(zorv::vectorFromValue(grow.params.get("scale"), "scale").x, 2);
}

// The splash is decided at the release, when the length of the hold is known: one frame passes and
// 0.3 s does not. The count stays at 1 through the last tap, which is quick enough but comes after
// stopUnderwater().
TEST_F(TouchShadowTest, OnlyAQuickSingleTapSplashesUnderwater) {
    build();
    shadow->setUnderwaterInfo({"QOV/Water/splash"});
    input().press(0, {300, 300, 0});
    engine->frame();
    input().release(0);
    EXPECT_EQ(plays("QOV/Water/splash"), 1);
    input().press(0, {600, 300, 0});
    run(0.3);
    input().release(0);
    EXPECT_EQ(plays("QOV/Water/splash"), 1);  // held too long
    shadow->stopUnderwater();
    input().press(0, {300, 100, 0});
    input().release(0);
    EXPECT_EQ(plays("QOV/Water/splash"), 1);
}

TEST_F(AdventureSetupTest, TheHumStartsOnlyOnAHoldAndTheReleaseAlwaysSounds) {
    load();
    setup();
    auto& hum = scene().getAs<zorv::TouchHum>("TouchHum_Hum");
    input().press(0, {300, 300, 0});
    EXPECT_EQ(plays("QOV/other/input/inputAnywhereTouch"), 1);
    run(0.1);
    input().release(0);
    // The wait runs well past the hold time after a touch of 0.1 s, so a hum start left pending by
    // the release would show here.
    run(0.5);
    EXPECT_FALSE(hum.isHumming());
    EXPECT_EQ(plays(TouchShadow::kLetGoSound), 1);
    input().press(0, {300, 300, 0});
    run(0.5);
    EXPECT_TRUE(hum.isHumming());
    EXPECT_EQ(hum.humPath(), "QOV/other/input/inputAnywhereTouching");
    input().release(0);
    EXPECT_FALSE(hum.isHumming());
    // One let-go sound for the short touch and one for the long: it does not depend on whether the
    // hum had started.
    EXPECT_EQ(plays(TouchShadow::kLetGoSound), 2);
}

}  // namespace
