// The summit's finale on the real "summittower", its starters called by a
// quest of the test's own (the chasing ghoul and the finale at every start).
// The sword is driven through its hooks as the player drives it: a swing
// (swordCallback), the draw and the sheathe (callback), the raise
// (onSwordCharge); the hero stands where the case puts her.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Log.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/LyrecastStone.h"
#include "scenes/summittower/GhoulFinale.h"

using namespace lyrecast;

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

struct Finale : scenerig::SceneRig {
    QuestManager* manager = nullptr;
    int killed = 0;  // onKilledGhoul

    void SetUp() override {
        SceneRig::SetUp();
        // The test's quest plays the finale at the summit only (the epilogue it
        // fades into starts a quest manager of its own).
        registry.addQuest("SummitVisit", Quest([this](const std::string& scene, SetupSlots& s, QuestManager& m) {
                              if (scene != "summittower") return;
                              manager = &m;
                              s["summit"] = zorv::Fn<void()>([this, &m] {
                                  Runtime& rt = m.runtime();
                                  rt.callStarter<CB>("startChasingGhoul", m, true, false);
                                  rt.callStarter<CB>("startGhoulFinale", m)->set(
                                      "onKilledGhoul", [this](const CallbackArgs&) { ++killed; });
                              });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "SummitVisit"}) list.asTable().push(zorv::Value(q));
        common().set(kQuestListKey, list);
        common().set("enterNode", 0);
    }
    zorv::Value common() { return engine->persistence().common(); }
    // The summit with the ghoul chasing from `ghoulNode` at once (a saved chase).
    void enter(int ghoulNode = 2) {
        common().set(TravellerGhoul::kSceneKey, "summittower");
        common().set(TravellerGhoul::kNodeKey, ghoulNode);
        engine->loadScene("summittower");
        frames(2);
    }
    GhoulFinale& finale() { return *GhoulFinale::of(rt()); }
    TravellerRezuze& hero() { return *manager->getRezuze(); }
    TravellerGhoul& ghoul() { return *manager->get<TravellerGhoul>("Ghoul"); }
    AdventureSword& sword() { return *manager->get<AdventureSword>("AdvSword"); }
    zorv::Camera& camera() { return manager->getCamera()->getEntity(); }
    void strikeAt(int node) {
        hero().snapToNode(node);
        safeCall(sword().swordCallback);
    }
    void sheathe() { safeCall(sword().callback, false); }
    void raiseAt(int node) {
        hero().snapToNode(node);
        safeCall(sword().onSwordCharge);
    }
    int lines(const std::string& channel, const std::string& text) {
        return static_cast<int>(logTexts(channel, text).size());
    }
    // Three stones, the pedestal beam played out, the sword charged on 23.
    void chargeTheSword() {
        for (int node : {45, 37, 29}) strikeAt(node);
        sheathe();
        run(6);
        raiseAt(GhoulFinale::kPedestalNode);
    }
};

TEST_F(Finale, AStoneWakesOnceAndOnlyToAStrokeOnItsNode) {
    enter();
    strikeAt(12);  // no stone there
    EXPECT_EQ(finale().awakeStones(), 0);
    strikeAt(45);
    strikeAt(45);
    EXPECT_TRUE(finale().stone(0).awake());
    EXPECT_EQ(finale().awakeStones(), 1);
    EXPECT_EQ(finale().flightsStarted(), 1u);
    EXPECT_EQ(lines("music", "param trigonState 1"), 1);
    EXPECT_EQ(lines("music", "begin Trifecta"), 1);
    run(2);  // the stone's action reaches its particles
    EXPECT_EQ(finale().stone(0).thread().name(), "Stonetriangle1");
    strikeAt(37);
    EXPECT_EQ(lines("music", "param trigonState 2"), 1);
    EXPECT_EQ(lines("music", "begin Trifecta"), 1);  // the cue begins with the first stone only
}

TEST_F(Finale, TheCameraShakesUntilFiveSecondsAfterTheLatestStrike) {
    enter();
    strikeAt(45);
    EXPECT_DOUBLE_EQ(camera().getShakeSpeed(), 1.5);
    run(3);
    strikeAt(37);
    run(4);  // 7 s after the first strike, 4 after the second
    EXPECT_DOUBLE_EQ(camera().getShakeSpeed(), 1.5);
    run(1.2);
    EXPECT_DOUBLE_EQ(camera().getShakeSpeed(), 0.3);
}

TEST_F(Finale, TheFirstTwoStonesTurnTheGhoulToMistForEightSecondsAndTheThirdLeavesItInMist) {
    enter();
    ASSERT_NE(ghoul().chaseState(), nullptr);
    strikeAt(45);
    EXPECT_TRUE(ghoul().mistMode);
    run(8.2);
    EXPECT_FALSE(ghoul().mistMode);  // solid again
    strikeAt(37);
    EXPECT_TRUE(ghoul().mistMode);
    run(2);
    strikeAt(29);
    EXPECT_TRUE(finale().blocksDone());
    run(10);
    EXPECT_TRUE(ghoul().mistMode);  // the third stone cancelled the return
}

TEST_F(Finale, SheathingShowsThePedestalOnceAndOnlyAfterTheThirdStone) {
    enter();
    for (int node : {45, 37}) {
        strikeAt(node);
        sheathe();
        EXPECT_FALSE(finale().pedestalShown());
    }
    strikeAt(29);
    sheathe();
    EXPECT_TRUE(finale().pedestalShown());
    EXPECT_EQ(ghoul().getStateName(), std::optional<std::string>("Paused"));
    EXPECT_FALSE(hero().userControl);
    const auto playing = scene().cutscenes().thread(GhoulFinale::kThread)->playing();
    EXPECT_EQ(playing, std::vector<std::string>{"pedestalBeam"});
    run(6);
    EXPECT_TRUE(hero().userControl);  // given back when the beam has played
    sheathe();
    EXPECT_FALSE(finale().endingStarted());  // not charged: the second sheathe does nothing
    EXPECT_FALSE(scene().cutscenes().thread(GhoulFinale::kThread)->isPlaying());
}

TEST_F(Finale, TheSwordChargesOnlyOnThePedestalAfterTheBeam) {
    enter();
    for (int node : {45, 37, 29}) strikeAt(node);
    raiseAt(GhoulFinale::kPedestalNode);  // before the beam
    EXPECT_FALSE(finale().swordCharged());
    sheathe();
    run(6);
    raiseAt(29);  // off the pedestal
    EXPECT_FALSE(finale().swordCharged());
    raiseAt(GhoulFinale::kPedestalNode);
    EXPECT_TRUE(finale().swordCharged());
    EXPECT_DOUBLE_EQ(camera().getShakeSpeed(), 6);
    run(3.6);
    EXPECT_EQ(lines("sound", "play QOV/trigonGrove/trifectaBoom"), 1);
    EXPECT_FALSE(rt().engine().audio().isMusicPlaying());
}

TEST_F(Finale, TheZoomOfTheEndingComesFromTheGhoulsNode) {
    struct Case {
        int node;
        double seconds;
    };
    for (const Case& c : {Case{23, 2}, Case{51, 2}, Case{12, 3}, Case{27, 4}, Case{33, 5}, Case{24, 6}, Case{26, 7},
                          Case{45, 8}, Case{0, 8}}) {
        SCOPED_TRACE(c.node);
        EXPECT_DOUBLE_EQ(GhoulFinale::zoomSeconds(c.node), c.seconds);
    }
    // On the ending: the transmission at a quarter of the zoom.
    for (const Case& c : {Case{51, 2}, Case{45, 8}}) {
        SCOPED_TRACE(c.node);
        enter(c.node);
        chargeTheSword();
        run(6);  // the boom has played and the sword is back
        ghoul().currentNode = c.node;
        const double at = engine->time().getRunningTimeInSeconds();
        sheathe();
        EXPECT_DOUBLE_EQ(finale().endingZoom(), c.seconds);
        run(c.seconds / 4 + 0.1);
        const auto times = logTimes("sound", "play QOV/moonGrotto/transmission #");
        ASSERT_EQ(times.size(), 1u);
        EXPECT_NEAR(times[0] - at, c.seconds / 4, 1.5 / kFps);
        engine->log().clear();
    }
}

TEST_F(Finale, TheEndingUnlocksByTheCheatFlagAndFadesToTheEpilogueOnce) {
    for (bool cheater : {false, true}) {
        SCOPED_TRACE(cheater ? "a cheater" : "no cheater");
        zorv::Value stats = zorv::Value::table();
        stats.set("cheater", cheater);
        common().set("statdata", stats);
        common().set("achievements", zorv::Value::table());
        enter();
        chargeTheSword();
        run(6);
        sheathe();
        EXPECT_TRUE(ghoul().onKill);  // the charge made her safe from the ghoul
        for (int i = 0; i < 30 * 120 && engine->scene()->name() == "summittower"; ++i) frames(1);
        EXPECT_EQ(engine->scene()->name(), GhoulFinale::kNextScene);
        EXPECT_EQ(killed, 1);
        killed = 0;
        const auto unlocked = engine->persistence().common().get("achievements");
        auto has = [&](const std::string& id) {
            for (const zorv::Value& v : unlocked.asTable().list)
                if (v.isString() && v.asString() == id) return true;
            return false;
        };
        EXPECT_TRUE(has("KILLED_GHOUL"));
        EXPECT_EQ(has("KILLED_GHOUL_NO_CHEATS"), !cheater);
        EXPECT_EQ(lines("achievement", "unlocked ACHIEVEMENT_NO_CHEATING"), cheater ? 0 : 1);
        EXPECT_EQ(lines("achievement", "unlocked ACHIEVEMENT_CHEATING_CHEATER"), cheater ? 1 : 0);
        engine->log().clear();
    }
}

TEST_F(Finale, AnEndingThatFindsTheGhoulStillPausedLeavesItAsItIs) {
    enter();
    chargeTheSword();  // the beam paused the ghoul; its stone holds for a while
    ASSERT_EQ(ghoul().getStateName(), std::optional<std::string>("Paused"));
    const bool mist = ghoul().mistMode;
    sheathe();  // charged, the sword not yet back: the ending all the same
    EXPECT_TRUE(finale().endingStarted());
    EXPECT_EQ(ghoul().getStateName(), std::optional<std::string>("Paused"));
    EXPECT_EQ(ghoul().mistMode, mist);
    EXPECT_DOUBLE_EQ(finale().endingZoom(), GhoulFinale::zoomSeconds(ghoul().currentNode));
    for (int i = 0; i < 30 * 120 && engine->scene()->name() == "summittower"; ++i) frames(1);
    EXPECT_EQ(engine->scene()->name(), GhoulFinale::kNextScene);
}

}  // namespace
