// The haunting of fixturehaunt and fixturehauntb: the countdown across
// scenes, the calm moment, music holding it back, the haunted room, the
// "Knots" cue, the capture (sword drawn in time, late, or not at all), the
// return from the battle and the resets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/characters/GhoulRig.h"

namespace ghoultest {
namespace {

using lyrecast::GhoulHaunter;
using lyrecast::TravellerGhoul;

struct Haunting : GhoulRig {
    std::vector<double> appeared;  // game times of the apparitions of this scene
    zorv::Fn<void()> countAppear;

    void SetUp() override {
        GhoulRig::SetUp();
        countAppear = zorv::Fn<void()>([this] { appeared.push_back(now()); });
    }
    void enter(const std::string& scene) {
        load(scene);
        appeared.clear();
        haunter().onAppear = lyrecast::hookFunction(haunter().onAppear, countAppear);
    }
    // The haunter started again with a short countdown counted from now.
    void rearm(double wait) {
        lyrecast::GhoulHaunter_clearHauntedRooms(rt());
        haunter().stop();
        haunter().waitTime = wait;
        haunter().persistentTimer().restart();
        haunter().start();
    }
    std::vector<std::string> rooms() { return lyrecast::GhoulHaunter_hauntedRooms(rt()); }
    std::size_t knots() { return logTexts("music", "begin Knots").size(); }
    lyrecast::AdventureSword& sword() { return *cast().sword; }
    // Until the ghoul holds her (the capture has begun).
    bool caught() {
        return runUntil([&] { return ghoul().getStateName() == std::optional<std::string>("Encompass"); }, 30);
    }
};

TEST_F(Haunting, TheCountdownRunsAcrossScenesAndFallsDueAtTheNextStart) {
    enter(lyrecast::kFixtureHaunt);
    EXPECT_EQ(haunter().waitTime, GhoulHaunter::kWaitTime);
    EXPECT_TRUE(haunter().apparitionDue());
    run(100);
    enter(lyrecast::kFixtureHauntB);
    const double entered = now();
    ASSERT_TRUE(runUntil([&] { return !appeared.empty(); }, 90));
    EXPECT_NEAR(appeared[0] - entered, 80, 0.5);
    EXPECT_FALSE(haunter().persistentTimer().isSet());  // the next start counts anew
    // Run out while she was elsewhere: due at once at the next start.
    enter(lyrecast::kFixtureHaunt);
    haunter().stop();
    haunter().persistentTimer().restart();
    run(200);
    enter(lyrecast::kFixtureHaunt);
    ASSERT_TRUE(runUntil([&] { return !appeared.empty(); }, 10));
    ASSERT_TRUE(runUntil([&] { return ghoul().getStateName() == std::optional<std::string>("MistAppear"); }, 3));
    EXPECT_TRUE(logTexts("sound", "play QOV/Ghoul/ghoulSmokeAppears").size() >= 1);
}

TEST_F(Haunting, TheApparitionWaitsForControlAndForTheHeroToStand) {
    enter(lyrecast::kFixtureHaunt);
    run(3);
    standHeroOn(3);
    ASSERT_TRUE(hero().userControl);
    // Without control: 2 s after it comes back.
    hero().stopUserInteraction();
    rearm(1);
    run(4);
    EXPECT_TRUE(appeared.empty());
    hero().startUserInteraction();
    const double back = now();
    ASSERT_TRUE(runUntil([&] { return !appeared.empty(); }, 5));
    EXPECT_NEAR(appeared[0] - back, 2, 0.1);
    // Moving: 5 s after she stops.
    enter(lyrecast::kFixtureHaunt);
    run(3);
    hero().moveToNode(1);
    frames(2);
    rearm(0.5);
    ASSERT_TRUE(runUntil([&] { return hero().currentSpeed == 0; }, 20));
    const double stopped = now();
    ASSERT_TRUE(runUntil([&] { return !appeared.empty(); }, 8));
    EXPECT_NEAR(appeared[0] - stopped, 5, 0.1);
}

TEST_F(Haunting, MusicHoldsTheCountdownBackUntilTheFirstSilentPoll) {
    enter(lyrecast::kFixtureHaunt);
    run(3);
    standHeroOn(3);
    engine->audio().beginMusicCue("FixtureWaltzLoop");
    rearm(1);
    const double armed = now();
    EXPECT_FALSE(haunter().apparitionDue());
    run(12);
    EXPECT_TRUE(appeared.empty());
    engine->audio().stopMusic();
    // The polls come every 5 s from the start: at 15 s the first silent one.
    ASSERT_TRUE(runUntil([&] { return !appeared.empty(); }, 10));
    EXPECT_NEAR(appeared[0] - armed, 15 + 1, 0.1);
    // Music at the moment of an apparition: nothing happens in this visit.
    engine->audio().beginMusicCue("FixtureWaltzLoop");
    const auto before = appeared.size();
    haunter().appear();
    EXPECT_EQ(appeared.size(), before);
}

TEST_F(Haunting, TheRoomOfTheLastApparitionBringsTheGhoulBackAfterFifteenSeconds) {
    enter(lyrecast::kFixtureHaunt);
    run(3);
    standHeroOn(3);
    haunter().appear(false);
    EXPECT_TRUE(rooms().empty());  // without haunt the record is only emptied
    haunter().appear();
    EXPECT_EQ(rooms(), std::vector<std::string>{lyrecast::kFixtureHaunt});
    enter(lyrecast::kFixtureHaunt);
    EXPECT_TRUE(haunter().isHauntedRoom());
    EXPECT_EQ(scene().get(GhoulHaunter::kOverlay).getBaseAlpha(), GhoulHaunter::kHauntedTint);
    const double entered = now();
    ASSERT_TRUE(runUntil([&] { return !appeared.empty(); }, 30));
    EXPECT_GE(appeared[0] - entered, 15 - 0.1);
    EXPECT_LT(appeared[0] - entered, 20);  // after the calm moment
}

TEST_F(Haunting, EveryChaseStartBeginsKnotsAndAGourdDuringAChaseLeavesTheGhoulChasing) {
    enter(lyrecast::kFixtureHaunt);
    run(3);
    standHeroOn(6);
    haunter().appear();
    ASSERT_TRUE(runUntil([&] { return ghoul().getStateName() == std::optional<std::string>("Chase"); }, 10));
    EXPECT_EQ(knots(), 1u);
    EXPECT_TRUE(engine->audio().isCueActive(GhoulHaunter::kKnots));
    EXPECT_EQ(common().get(zorv::kResetMusicKey), zorv::Value(true));
    EXPECT_TRUE(ghoul().mistMode);
    // A gourd caught now: the record is emptied, the countdown restarts, the chase goes on.
    lyrecast::GhoulHaunter_clearHauntedRooms(rt());
    lyrecast::GhoulHaunter_resetTimer(rt());
    EXPECT_TRUE(rooms().empty());
    EXPECT_FALSE(haunter().apparitionDue());
    EXPECT_TRUE(haunter().persistentTimer().getElapsed() < 0.1);
    frames(5);
    EXPECT_EQ(ghoul().getStateName(), "Chase");
    // Broken out of stone, it chases to Knots again.
    hero().inLyrecastMode = true;
    ghoul().getEntity().onClick();
    ASSERT_TRUE(runUntil([&] { return ghoul().getStateName() == std::optional<std::string>("Chase"); }, 15));
    EXPECT_EQ(knots(), 2u);
}

TEST_F(Haunting, CaughtSheGoesToTheBattleWithTheSwordDrawnInTimeElseSheIsKilled) {
    struct Case {
        const char* what;
        const char* scene;
        double drawAt;  // seconds after the capture; < 0: drawn before it; > 99: never
        const char* endsIn;
        double leavesAt;  // the scene switch asked for, after the capture
        bool killed;
    };
    const Case cases[] = {
        {"drawn before the capture", lyrecast::kFixtureHauntB, -1, "bonesoldierbattle1", 4.2, false},
        {"drawn at 3 s", lyrecast::kFixtureHauntB, 3, "bonesoldierbattle1", 5, false},
        {"never drawn, the cabin", lyrecast::kFixtureHauntB, 1000, "estate", 8, true},
        {"never drawn, the scene again", lyrecast::kFixtureHaunt, 1000, lyrecast::kFixtureHaunt, 8, true},
        {"drawn after the kill", lyrecast::kFixtureHauntB, 6.2, "estate", 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* key : {lyrecast::RezuzeKiller::kAdventureSceneKey, lyrecast::RezuzeKiller::kNodeKey})
            common().set(key, zorv::Value());  // no return from the battle before
        engine->audio().stopMusic();       // nor its music
        enter(c.scene);
        run(3);
        standHeroOn(c.scene == std::string(lyrecast::kFixtureHaunt) ? 3 : 14);
        if (c.drawAt < 0) {
            sword().tilted(270);
            frames(2);
            ASSERT_TRUE(sword().drawn);
        }
        haunter().appear();
        ASSERT_TRUE(caught());
        const double at = now();
        bool killed = false;
        bool drew = c.drawAt < 0;
        const std::size_t fades = logTexts("fade", "fade to").size();
        ASSERT_TRUE(runUntil(
            [&] {
                killed = killed || hero().getEntity().getAnimation() == "travelStandingNEattacked";
                if (!drew && now() - at >= c.drawAt) {
                    drew = true;
                    // After the kill the sword is put away; drawn then, it is drawn at once.
                    if (killed)
                        sword().quickStart();
                    else
                        sword().tilted(270);
                }
                return logTexts("fade", "fade to").size() > fades;
            },
            12));
        EXPECT_NEAR(now() - at, c.leavesAt, 0.1);
        EXPECT_EQ(killed, c.killed);
        EXPECT_EQ(logTexts("fade", "fade to").back(), std::string("fade to ") + c.endsIn + " through Black");
        ASSERT_TRUE(runUntil([&] { return sceneName() == c.endsIn; }, 5));
        run(4);
        EXPECT_EQ(sceneName(), c.endsIn) << "a second fade raced the first";
    }
}

// The chase ends at the capture and stops its camera point, which held the
// camera until then: the capture's framing stays, the camera on the hero and
// then on the fight banner's focus beside her, at the banner's zoom level 3,
// out of the player's hands.
TEST_F(Haunting, TheCaptureKeepsTheCameraInCinemaOnTheHero) {
    enter(lyrecast::kFixtureHaunt);
    run(3);
    standHeroOn(3);
    haunter().appear();
    ASSERT_TRUE(caught());
    lyrecast::TravelCamera& camera = *cast().camera;
    zorv::Entity& focus = scene().get("_Battle_Focus");
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(camera.mode(), lyrecast::TravelCamera::Mode::Cinema);
        EXPECT_FALSE(camera.cinemaInteractive());
        EXPECT_EQ(camera.focusPoint, &focus);
        EXPECT_EQ(camera.zoomLevel(), 3);
        frames(1);
    }
    EXPECT_NEAR(focus.worldPosition().x, hero().getPosition().x + 16, 1e-9);
    EXPECT_NEAR(focus.worldPosition().y, hero().getPosition().y + 16, 1e-9);
}

TEST_F(Haunting, BackFromTheBattleSheStandsOnHerNodeWithTheSwordDrawn) {
    common().set(lyrecast::RezuzeKiller::kAdventureSceneKey, lyrecast::kFixtureHauntB);
    common().set(lyrecast::RezuzeKiller::kNodeKey, 14);
    zorv::Value rec = zorv::Value::table();
    zorv::Value list = zorv::Value::table();
    list.asTable().push(zorv::Value(lyrecast::kFixtureHauntB));
    rec.set(lyrecast::GhoulHaunterHooks::kRoomsKey, list);
    common().set(lyrecast::GhoulHaunterHooks::kRecordKey, rec);
    enter(lyrecast::kFixtureHauntB);
    EXPECT_EQ(hero().getEntity().currentNode(), 14);
    EXPECT_TRUE(sword().drawn);
    EXPECT_FALSE(sword().canClose);
    EXPECT_FALSE(haunter().killer().getRezuzeAdventureNode().has_value());
    EXPECT_TRUE(rooms().empty());
    EXPECT_EQ(scene().get(GhoulHaunter::kMoon).getAlpha(), 1);
    EXPECT_EQ(hero().getEntity().getPosition().z, -45);
    run(4);
    EXPECT_NE(hero().getEntity().getPosition().z, -45);
    EXPECT_TRUE(sword().canClose);  // once the battle scenery has gone
}

TEST_F(Haunting, AResetOrAStopCancelsAWaitAlreadyRunning) {
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "stop");
        enter(lyrecast::kFixtureHaunt);
        run(3);
        standHeroOn(3);
        hero().stopUserInteraction();
        rearm(0.5);
        run(1);
        hero().startUserInteraction();
        frames(2);
        ASSERT_TRUE(haunter().waiting());
        if (reset)
            lyrecast::GhoulHaunter_resetTimer(rt());
        else
            haunter().stop();
        EXPECT_FALSE(haunter().waiting());
        run(4);
        EXPECT_TRUE(appeared.empty());
    }
}

}  // namespace
}  // namespace ghoultest
