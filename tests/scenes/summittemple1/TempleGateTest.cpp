// The temple gate as the game plays it, its starters called by a quest of the
// test's own: the lift only in song mode, the bars let go halfway, the gate
// unlocked at set-up and the way through node 26.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "scenes/summittemple1/SummitTemple1.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;

// Plays the gate scene through a quest that fills one slot, "gate", with a call to the startGate
// starter. SetUp registers that quest and writes it into the saved quest list, so a test has only
// to load the scene. The quest's set-up hands back the quest manager, and gate() and hero() look
// their objects up through it, so both need a loaded scene first. press(), release() and
// songMode() then drive the gate through the entity's own click handlers and the mode flag, with
// no pointer or song input.
struct TempleGate : scenerig::SceneRig {
    bool locked = true;
    QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("GateVisit", lyrecast::Quest([this](const std::string&, SetupSlots& s, QuestManager& m) {
                              manager = &m;
                              // The slot reads locked through the fixture when it runs, not when
                              // SetUp registers the quest, so a test may still change the flag up
                              // to its loadScene.
                              s["gate"] = zorv::Fn<void()>(
                                  [this, &m] { m.runtime().callStarter<void>("startGate", m, static_cast<bool>(locked)); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "GateVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    lyrecast::SimpleLyrecastGate& gate() { return *manager->get<lyrecast::SimpleLyrecastGate>("Gate"); }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    void press() { lyrecast::safeCall(scene().get("goldMaster").onClick); }
    void release() { lyrecast::safeCall(scene().get("goldMaster").onClickUp); }
    void songMode(bool on) { lyrecast::LyrecastMode::of(rt())->setIsInLyrecastMode(on); }
};

TEST_F(TempleGate, TheGoldTrigonLiftsOnlyInSongModeAndFallsWhenLetGoHalfway) {
    engine->loadScene(lyrecast::kTempleGateScene);
    EXPECT_EQ(scene().splineMap().lockGroup(26), 2);
    EXPECT_EQ(scene().splineMap().lockGroup(27), 2);
    press();
    EXPECT_EQ(gate().state, "idle") << "outside song mode nothing lifts";
    release();
    songMode(true);
    press();
    EXPECT_EQ(gate().state, "lift");
    // After 0.3 s the lift is still under way, so the release turns it to "fall"; the 6 s that
    // follow are enough for the bars to come to rest at "idle".
    run(0.3);
    release();
    EXPECT_EQ(gate().state, "fall");
    run(6);
    EXPECT_EQ(gate().state, "idle");
    // Song mode is still on from the earlier call, so this press differs from the first one only
    // by the mode.
    press();
    EXPECT_EQ(gate().state, "lift") << "held again in song mode it lifts from rest";
}

TEST_F(TempleGate, UnlockedAtSetUpTheBarsStandUpAndTheWayToTheSwitchbackIsOpen) {
    locked = false;
    engine->loadScene(lyrecast::kTempleGateScene);
    EXPECT_EQ(gate().state, "unlocked");
    EXPECT_EQ(scene().splineMap().lockGroup(26), 0);
    EXPECT_EQ(scene().splineMap().lockGroup(27), 0);
    for (int pass = 1; pass <= 2; ++pass) {
        // The node event is sent straight to the hero's handler, so each pass counts as a crossing
        // without a walk. The sound is logged once on pass 1 and twice after pass 2: it belongs to
        // every crossing, while the cue and its songState 1 simply hold.
        lyrecast::safeCall(hero().onNode, 26, 10);
        EXPECT_TRUE(engine->audio().isCueActive("ascent"));
        EXPECT_EQ(engine->audio().getParameter("songState"), 1);
        EXPECT_EQ(logTexts("sound", "play QOV/ascent/gatecrossed").size(), static_cast<std::size_t>(pass));
    }
}

}  // namespace
