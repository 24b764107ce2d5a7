// The stone head's woods as the game plays them, their starters called by a
// quest of the test's own: the tongue bridge's stages (the hint on and off the
// lookout, a charge elsewhere, tilting while the sword rests, the seated
// woodcutter standing first), the sitting rock's conversation, the mouth and
// the extended tongue, and the rainbows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/RainbowGadget.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/SitNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/songmagic/Gourd.h"
#include "scenes/upslopewoods4/UpslopeWoods4.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using lyrecast::StarterCallbacks;
using Strings = std::vector<std::string>;

// Plays the woods through the quest StoneHeadVisit, whose single slot runs calls. A test sets
// calls first, then load() makes the scene and runs them; manager and tongue are null before that.
// The bridge tests then go through walkTo(16), charge() and tilt(0), in that order.
struct StoneHead : scenerig::SceneRig {
    // What the visit's one slot calls, in order.
    std::function<void(QuestManager&)> calls;
    QuestManager* manager = nullptr;
    std::shared_ptr<StarterCallbacks> tongue;
    int extended = 0;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("StoneHeadVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                                   QuestManager& m) {
                              if (scene != lyrecast::kStoneHeadScene) return;
                              manager = &m;
                              s["visit"] = zorv::Fn<void()>([this, &m] {
                                  // calls may be left empty, and the scene then loads without any
                                  // starter. It is read when the slot runs, so a new value takes
                                  // effect at the next load.
                                  if (calls) calls(m);
                              });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "StoneHeadVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    // The tour's companions at `stage`, the rock and the tongue.
    void withTongue(int stage) {
        calls = [this, stage](QuestManager& m) {
            lyrecast::Runtime& r = m.runtime();
            r.callStarter<void>("startTourDedaruva", m, stage);
            r.callStarter<void>("startTourDuvozidi", m, stage);
            r.callStarter<void>("startSittableRock", m, true);
            tongue = r.callStarter<std::shared_ptr<StarterCallbacks>>("startExtendableTongue", m);
            // The callback is attached as soon as the tongue's starter returns, within the same
            // slot, so it is in place before the hero can do anything.
            tongue->set("onTongueExtended", lyrecast::CallbackRoutine([this](const lyrecast::CallbackArgs&) { ++extended; }));
        };
    }
    void load() {
        engine->persistence().common().set("enterNode", 0);
        engine->loadScene(lyrecast::kStoneHeadScene);
        run(3);  // in from the edge
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    lyrecast::AdventureSword& sword() { return *manager->get<lyrecast::AdventureSword>("AdvSword"); }
    lyrecast::TravellerDedaruva& woodcutter() { return *manager->get<lyrecast::TravellerDedaruva>("Dedaruva"); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    // Sends her directly and not by a tap, and fails the test if she has not arrived within 600
    // frames. The failed assertion leaves this helper only; the calling test runs on.
    void walkTo(int id) {
        hero().moveToNode(id);
        for (int i = 0; i < 600 && hero().currentNode != id; ++i) frames(1);
        ASSERT_EQ(hero().currentNode, id);
    }
    // In these tests 270 draws the sword and 0 puts it away. Two frames pass so that the scene
    // takes up the new angle.
    void tilt(double degrees) {
        engine->input().tilt(degrees);
        frames(2);
    }
    // Draws the sword by tilting and holds its attack icon until it charges.
    void charge() {
        // The device stays at 270 afterwards, so the sword is still meant to be out. Putting it
        // away is a step of its own that the test takes with tilt(0).
        tilt(270);
        run(1.5);
        scene().get("AttackIcon").onClick();
        run(1.5);
        scene().get("AttackIcon").onClickUp();
        frames(2);
    }
    // The bridge counts as open when node 17 is in lock group 0.
    bool bridgeOpen() { return scene().splineMap().lockGroup(17) == 0; }
    std::string stateOf(const std::optional<std::string>& s) { return s.value_or("(none)"); }
};

TEST_F(StoneHead, TheStartBuildsTheSceneWithTheBridgeClosed) {
    withTongue(3);
    load();
    EXPECT_FALSE(bridgeOpen());
    EXPECT_TRUE(manager->has("HeadInterest"));
    // The tongue is there from the start but cannot be seen until it is extended.
    EXPECT_DOUBLE_EQ(scene().get("tongue").getAlpha(), 0);
    EXPECT_EQ(logTexts("music", "param songState 9").size(), 1u);
    EXPECT_EQ(hero().currentNode, 2);
}

// The hint on the lookout: shown 5 s after she steps on, gone when she steps
// off (its pending fade-in with it), shown again when she comes back.
TEST_F(StoneHead, TheTiltHintFollowsTheHeroOnAndOffTheLookout) {
    withTongue(3);
    load();
    walkTo(16);
    run(2);
    walkTo(15);
    // With the 2 s on the lookout this makes at least 7 s since she stepped on, past the 5 s after
    // which the hint would have appeared.
    run(5);
    auto* icon = scene().cutscenes().thread("RotateIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->playing().empty() || icon->playing() != Strings{"RotateIcon_loop"})
        << "the icon's pending fade-in went with the hint";
    walkTo(16);
    // The 5 s count anew from this arrival; what was left of the first visit does not shorten
    // them.
    run(5.2);
    EXPECT_EQ(icon->playing(), (Strings{"RotateIcon_loop"}));
}

// The stages up to the extension, by what the player does.
TEST_F(StoneHead, TheTongueExtendsOnlyForASwordChargedOnTheLookoutAndPutAway) {
    struct Case {
        const char* name;
        bool onLookout;
        bool tiltDuringRest;
        bool extends;
    };
    for (const Case& c : {Case{"charged on the lookout, put away after the rest", true, false, true},
                          Case{"charged elsewhere", false, false, false},
                          Case{"tilted back during the 3 s rest", true, true, true}}) {
        SCOPED_TRACE(c.name);
        // The count and the visit are renewed for each case, since one fixture serves all three.
        extended = 0;
        withTongue(3);
        load();
        walkTo(c.onLookout ? 16 : 14);
        charge();
        // Away from the lookout the charge has no effect on the story: the sword stays active, and
        // putting it away extends nothing even after 6 s.
        if (!c.onLookout) {
            EXPECT_TRUE(sword().active) << "not stopped off the lookout";
            tilt(0);
            run(6);
            EXPECT_EQ(extended, 0);
            EXPECT_FALSE(bridgeOpen());
            continue;
        }
        EXPECT_FALSE(sword().active) << "stopped for the rest";
        // The hearts must be full after the charge. If the hero has no health object both sides
        // are -1 and the line says nothing about hearts.
        EXPECT_EQ(hero().health ? hero().health->getHealth() : -1,
                  hero().health ? hero().health->maxHealth : -1);
        if (c.tiltDuringRest) {
            tilt(0);
            run(0.5);
            EXPECT_EQ(extended, 0) << "tilting does nothing while the sword rests";
            // The device must be back at 270 before the rest ends, because the sword is expected
            // to be drawn again the moment it wakes.
            tilt(270);
        }
        // Takes the test past the 3 s rest. The tongue must still be in afterwards, since the
        // charged sword has not been put away yet.
        run(3);
        EXPECT_TRUE(sword().active);
        EXPECT_TRUE(sword().drawn) << "drawn again at once";
        EXPECT_TRUE(sword().ownerWasActive);
        EXPECT_EQ(extended, 0);
        tilt(0);
        run(3);  // the page swipes away and the camera turns back first
        EXPECT_EQ(extended, c.extends ? 1 : 0);
        // The hero is held from the extension on; the bridge itself opens later, within the next 8
        // s.
        EXPECT_FALSE(hero().userControl);
        run(8);
        EXPECT_TRUE(bridgeOpen());
    }
}

// After the extension: the seated woodcutter stands, kneels and cheers at 13,
// walks to 15 without his pack and talks; 5 s after the story he sits by the
// fire with his after-tongue dialog and she has control again.
TEST_F(StoneHead, TheSeatedWoodcutterStandsCheersAndTellsTheChasmStory) {
    withTongue(3);
    load();
    walkTo(16);
    charge();
    // Just over the 3 s rest, because a tilt during it would be ignored and the tongue would stay
    // in.
    run(3.2);
    tilt(0);
    // Waits for the story itself and not for a fixed time, up to 1200 frames, because standing,
    // cheering and walking come before it.
    for (int i = 0; i < 40 * 30 && stories("DEDARUVA_INTRO_CHASM") == 0; ++i) frames(1);
    ASSERT_EQ(stories("DEDARUVA_INTRO_CHASM"), 1);
    EXPECT_FALSE(woodcutter().hasBackpack);
    EXPECT_EQ(woodcutter().getEntity().currentNode(), 15);
    // The story closed with its more button.
    run(2);
    zorv::Entity& more = scene().get("ST_more");
    // Clicks the button through its own callbacks, down and up one frame apart, so its place on
    // the screen does not matter.
    lyrecast::safeCall(more.onClick);
    frames(1);
    lyrecast::safeCall(more.onClickUp);
    // Covers the 5 s between the end of the story and the return of control.
    run(6);
    EXPECT_TRUE(hero().userControl);
    for (int i = 0; i < 30 * 30 && woodcutter().getStateName() != std::optional<std::string>("Sit"); ++i) frames(1);
    EXPECT_EQ(stateOf(woodcutter().getStateName()), "Sit");
    EXPECT_EQ(woodcutter().dialog().value_or(""), "DEDARUVA_POSTTONGUE");
}

TEST_F(StoneHead, WithoutTheCompanionsTheBridgeStillOpensAndSheGetsControlBack) {
    // Neither the companions nor the sitting rock are started, so nobody is there to cheer or to
    // tell the story.
    calls = [this](QuestManager& m) {
        tongue = m.runtime().callStarter<std::shared_ptr<StarterCallbacks>>("startExtendableTongue", m);
        tongue->set("onTongueExtended", lyrecast::CallbackRoutine([this](const lyrecast::CallbackArgs&) { ++extended; }));
    };
    load();
    walkTo(16);
    charge();
    run(3.2);
    tilt(0);
    run(3);
    EXPECT_EQ(extended, 1);
    EXPECT_FALSE(hero().userControl);
    run(6);
    EXPECT_TRUE(bridgeOpen());
    // With no story to wait for, control comes back by the time the bridge is open, 9 s after the
    // sword was put away.
    EXPECT_TRUE(hero().userControl);
    // walkTo fails the test by itself if she does not get there.
    walkTo(42);
}

TEST_F(StoneHead, TheRocksConversationPlaysOnceInSixtySecondsBesideTheSeatedWoodcutter) {
    struct Case {
        int stage;
        double gap;  // seconds between the two sittings
        int plays;
    };
    // At stage 3 a gap of 20 s falls within the sixty seconds and gives one play, while 65 s gives
    // two. At stage 2 the conversation does not play at all.
    for (const Case& c : {Case{3, 20, 1}, Case{3, 65, 2}, Case{2, 20, 0}}) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + ", " + std::to_string(c.gap) + " s apart");
        withTongue(c.stage);
        engine->log().clear();
        load();
        run(60);  // the first conversation is measured from 0
        for (int i = 0; i < 2; ++i) {
            doubleTap(node(40));  // she walks to the rock and sits
            run(5);
            EXPECT_EQ(hero().currentNode, 40);
            doubleTap(node(30));  // up and away
            run(4);
            // The sitting and the walk away have already used 5 + 4 s of the gap, so for a gap of
            // 20 s another 11 s are waited, and for 65 s another 56 s.
            if (i == 0) run(c.gap - 9);
        }
        EXPECT_EQ(logTexts("sound", "play QOV/Dedaruva/conversation").size(), static_cast<std::size_t>(c.plays));
    }
}

TEST_F(StoneHead, TheExtendedTongueAndTheClosedMouth) {
    calls = [](QuestManager& m) {
        m.runtime().callStarter<void>("startExtendedTongue", m);
        m.runtime().callStarter<void>("startClosedMouth", m);
    };
    load();
    // Nothing was charged or tilted in this visit: this starter brings the tongue already out,
    // visible and with the bridge open.
    EXPECT_TRUE(bridgeOpen());
    EXPECT_DOUBLE_EQ(scene().get("tongue").getAlpha(), 1);
    EXPECT_DOUBLE_EQ(scene().get("upslopewoods3HeadMouthClosed").getAlpha(), 1);
    walkTo(23);
}

// ------------------------------------------------------------ the rainbows

struct Rainbows : StoneHead {
    void SetUp() override {
        StoneHead::SetUp();
        calls = [](QuestManager& m) { m.runtime().callStarter<void>("startHidingGourd", m); };
        load();
    }
    zorv::RainbowGadget& rainbow(int i) { return scene().getAs<zorv::RainbowGadget>("rainbow" + std::to_string(i)); }
    void songMode(bool on) { lyrecast::LyrecastMode::of(rt())->setIsInLyrecastMode(on); }
    zorv::Vector3 trace(int i, int k) { return scene().position("rainbow" + std::to_string(i) + "trace" + std::to_string(k)); }
    // Rubs rainbow i back and forth along its path for the seconds, a move
    // every frame, and lifts the finger unless told not to.
    void rub(int i, double seconds, bool lift = true) {
        zorv::InputDriver& in = engine->input();
        in.press(0, in.worldToScreen(trace(i, 1)));
        frames(1);
        // Adding 0.5 rounds to the nearest whole number of frames.
        const int n = static_cast<int>(seconds * kFps + 0.5);
        for (int f = 0; f < n; ++f) {
            const double t = (f % 60) / 60.0;
            // Goes up and down once in 60 frames: u is 0 at frame 0, 1 at frame 30 and 0.5 again
            // at frame 45. The finger thus runs from trace 2 to trace 5 and back without a jump at
            // the turn.
            const double u = t < 0.5 ? 2 * t : 2 - 2 * t;
            const zorv::Vector3 a = trace(i, 2), b = trace(i, 5);
            in.move(0, in.worldToScreen(a + (b - a) * u));
            frames(1);
        }
        // Without the lift the finger stays down when the rub returns, so a test can change
        // something in the middle of a rub.
        if (lift) {
            in.release(0);
            frames(1);
        }
    }
    std::size_t plays(const std::string& event) { return logTexts("sound", "play " + event).size(); }
    lyrecast::Gourd& gourd() { return *manager->get<lyrecast::Gourd>("Gourd"); }
};

TEST_F(Rainbows, RubbingOutsideSongModeDoesNothing) {
    // 13 s would be enough in song mode, so the silence below comes from the mode and not from too
    // short a rub.
    rub(1, 13);
    EXPECT_EQ(plays("QOV/lyrecast/Select"), 0u);
    EXPECT_EQ(rainbow(1).frictionJumps(), 0);
    EXPECT_EQ(rainbow(1).rubs(), 0);
    run(1);
    EXPECT_EQ(plays("QOV/rainbows/rainbowComplete1"), 0u);
}

TEST_F(Rainbows, TwelveSecondsOfUnbrokenRubbingMakeARainbowShine) {
    struct Case {
        const char* name;
        std::function<void(Rainbows&)> road;
        bool shines;
    };
    // The broken rub adds up to 22 s and the one interrupted by leaving song mode to 13 s. Both
    // exceed 12 s in total, so a timer that kept its count over the break would wrongly make the
    // rainbow shine.
    const std::vector<Case> cases = {
        {"12 s unbroken", [](Rainbows& r) { r.rub(1, 12.3); }, true},
        {"broken at 11 s and started again for 11 s",
         [](Rainbows& r) {
             r.rub(1, 11);
             r.run(1);
             r.rub(1, 11);
         },
         false},
        {"song mode left while the timer runs",
         [](Rainbows& r) {
             r.rub(1, 6, false);
             r.songMode(false);
             r.rub(1, 7);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case new rainbows, since a shining one would otherwise be carried into the
        // next.
        load();
        songMode(true);
        engine->log().clear();
        c.road(*this);
        run(0.5);
        EXPECT_EQ(plays("QOV/rainbows/rainbowComplete1") > 0, c.shines);
        EXPECT_EQ(rainbow(1).getAlpha() == 1, c.shines);
    }
}

TEST_F(Rainbows, BothShiningRevealTheGourdAndTheThirdRubStartPlaysTheHelp) {
    int helps = 0;
    zorv::CutsceneThread* help = scene().cutscenes().thread("RainbowHelp");
    ASSERT_NE(help, nullptr);
    // Counts the help when its action ends, not when it starts. The thread belongs to the scene
    // loaded in SetUp, so this test must not load again after taking it.
    help->onActionEnd = zorv::Fn<void(const std::string&)>([&helps](const std::string& a) {
        if (a == "rainbowHelp") ++helps;
    });
    songMode(true);
    // Two short rubs, one on each rainbow, use up the first two starts. The starts are counted
    // over both rainbows together, so the next one is the third.
    rub(1, 1);
    rub(2, 1);
    run(6);
    EXPECT_EQ(helps, 0);
    rub(1, 12.3);  // the third rub start
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(plays("QOV/rainbows/rainbowComplete1"), 1u);
    EXPECT_EQ(gourd().state, "hidden") << "the gourd waits for the second";
    rub(2, 12.3);  // the fourth: no help
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(plays("QOV/rainbows/rainbowComplete2"), 1u);
    // The gourd needs a moment after the second rainbow is complete before it floats.
    run(3);
    EXPECT_EQ(gourd().state, "floating") << "revealed";
    EXPECT_DOUBLE_EQ(hero().preLyrecastMusicVolume, 0.05);
}

TEST_F(Rainbows, HidingTheRainbowsMakesThemInvisible) {
    // SetUp has already loaded the scene with the gourd's starter, so the new calls need this
    // second load to take effect.
    calls = [](QuestManager& m) { m.runtime().callStarter<void>("startHidingRainbows", m); };
    load();
    EXPECT_DOUBLE_EQ(rainbow(1).getAlpha(), 0);
    EXPECT_DOUBLE_EQ(rainbow(2).getAlpha(), 0);
}

}  // namespace
