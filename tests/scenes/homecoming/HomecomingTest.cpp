// The homecoming clearing as the game plays it, its starters called by a quest
// of the test's own: the start (the carried music, the door before the
// quests), the locked door and the boor's invitation by stage.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerBoor.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "scenes/homecoming/Homecoming.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

struct Homecoming : scenerig::SceneRig {
    std::function<void(QuestManager&)> visit;
    QuestManager* manager = nullptr;
    bool doorBeforeQuests = false;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("HomecomingVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                                    QuestManager& m) {
                              if (scene != lyrecast::kHomecomingScene) return;
                              manager = &m;
                              doorBeforeQuests = m.has("Door");
                              if (visit) s["visit"] = zorv::Fn<void()>([this, &m] { visit(m); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "HomecomingVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    void load() {
        engine->loadScene(lyrecast::kHomecomingScene);
        run(0.5);
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    lyrecast::DoorTransitionNode& door() { return *manager->get<lyrecast::DoorTransitionNode>("Door"); }
};

TEST_F(Homecoming, TheMusicCarriesOnAndTheDoorStandsBeforeTheQuests) {
    engine->audio().beginMusicCue("pinkDawn3Forest");
    load();
    EXPECT_TRUE(doorBeforeQuests);
    EXPECT_TRUE(door().unlocked());
    EXPECT_EQ(door().nextScene(), "estate");
    EXPECT_EQ(door().nextSceneNode(), 0);
    EXPECT_DOUBLE_EQ(engine->audio().getParameter("songState"), 13);
    EXPECT_TRUE(engine->audio().isCueActive("pinkDawn3Forest"));
    // The hand-over is read at the next load: the playing cue carries on.
    engine->loadScene(lyrecast::kHomecomingScene);
    EXPECT_TRUE(engine->audio().isCueActive("pinkDawn3Forest"));
}

// The locked door plays its reaction and sends her back; the door still
// tells of every attempt.
TEST_F(Homecoming, TheLockedDoorKeepsHerOutside) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        visit = [this, locked](QuestManager& m) {
            if (locked) m.runtime().callStarter<void>("startLockedDoor", m);
        };
        load();
        run(3);  // the entrance walk to the door's walk node
        int attempts = 0;
        hookFunction(&door(), &lyrecast::DoorTransitionNode::onExit, zorv::Fn<void()>([&] { ++attempts; }));
        EXPECT_EQ(door().unlocked(), !locked);
        doubleTap(scene().splineMap().getPosition(83));
        run(6);
        EXPECT_EQ(attempts, 1);
        EXPECT_EQ(scene().name(), locked ? lyrecast::kHomecomingScene : std::string("estate"));
    }
}

// The boor's stages: 0 waits at node 19 until she reaches node 21, 1 waits at
// node 3 until she reaches node 4; an arrival out of turn does nothing.
TEST_F(Homecoming, TheBoorInvitesByStage) {
    struct Case {
        const char* name;
        int stage;
        std::vector<int> arrivals;
        int startsOn;  // his node at the start
        int moved;     // onBoorMoved raised
        int endsOn;    // where he is once his walks are over
        bool gone;     // faded out at his exit
    };
    const Case cases[] = {
        {"stage 0, straight to node 4", 0, {4}, 19, 0, 19, false},
        {"stage 0, node 21 then 4", 0, {21, 4}, 19, 1, 0, true},
        {"stage 0, node 21 twice", 0, {21, 21}, 19, 1, 3, false},
        {"stage 1, node 21", 1, {21}, 3, 0, 3, false},
        {"stage 1, node 4", 1, {4}, 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CB callbacks;
        visit = [&callbacks, c](QuestManager& m) {
            callbacks = m.runtime().callStarter<CB>("startInviterBoor", m, c.stage);
        };
        load();
        ASSERT_TRUE(callbacks);
        int moved = 0;
        callbacks->set("onBoorMoved", lyrecast::CallbackRoutine([&](const lyrecast::CallbackArgs&) { ++moved; }));
        zorv::Entity& boor = scene().get(lyrecast::TravellerBoor::kEntity);
        auto near = [&](int n) {
            const zorv::Vector3 p = scene().splineMap().getPosition(n), b = boor.getPosition();
            return std::abs(p.x - b.x) < 1 && std::abs(p.y - b.y) < 1;
        };
        EXPECT_TRUE(near(c.startsOn));
        for (int n : c.arrivals) {
            arrive(n);
            run(0.2);
        }
        run(15);
        EXPECT_EQ(moved, c.moved);
        EXPECT_TRUE(near(c.endsOn)) << boor.getPosition().x << ", " << boor.getPosition().y;
        EXPECT_EQ(boor.getAlpha() == 0, c.gone);
    }
}

}  // namespace
