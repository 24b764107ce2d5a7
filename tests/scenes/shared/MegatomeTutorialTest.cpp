// The megatome lesson on test scenes named "cabin" and "upslopewoods1": every
// node hangs off node 20, and the row's ghost stands on it. The megatome is
// used through the bag's onUseItem, as the bag raises it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "game/characters/ArchetypeGhost.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/DialogStarter.h"
#include "game/story/Inventory.h"
#include "game/story/Storyteller.h"
#include "scenes/Scenes.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MegatomeTutorial.h"
#include "tests/scenes/shared/OwnScenesRig.h"

using namespace lyrecast;
using json = nlohmann::json;

namespace {

// Builds a small scene as JSON text and plays the megatome lesson in it, once for each way of
// meeting the ghost. The rig writes one such scene per row of the lesson's table and registers the
// tutorial for it; its quest hook calls the starter at load and counts the openings. A test then
// loads a scene, may walk to the ghost and finish its story, and uses items through the inventory.
// The hook has to be set before the load that runs it.
std::string ghostScene(const std::string& ghost) {
    json s;
    s["nodes"] = json::array();
    s["edges"] = json::array();
    for (int i = 0; i <= 50; ++i) {
        // Nodes run from x = -500 for 0 to 500 for 50, their heights alternating between 0 and 30;
        // node 20 lies apart at (-100, -100).
        s["nodes"].push_back({{"id", i}, {"position", {20 * i - 500, i == 20 ? -100 : (i % 2) * 30}}});
        // Node 20 gets no edge to itself. With the others joined only to it, every route between
        // two of them passes through 20.
        if (i != 20) s["edges"].push_back({20, i});
    }
    s["positions"] = {{"TLMapBoundary", {-700, 500}}, {"BRMapBoundary", {700, -500}}};
    s["entities"] = json::parse(R"([
      { "name": "MainCamera", "kind": "camera", "position": [0, 0], "data": { "zoom": 2 } },
      { "name": "TU_RezuzeHalo", "kind": "sprite", "drawOrder": 9, "alpha": 0 },
      { "name": "TU_RezuzeGhost", "kind": "sprite", "drawOrder": 11, "alpha": 0 },
      { "name": "TU_helpText", "kind": "text", "screenSpace": true, "position": [0, 300], "drawOrder": 30 },
      { "name": "TU_EventListener", "kind": "listener" },
      { "name": "TU_Rezuze", "kind": "walker", "speed": 300, "locks": [2, 3, 4], "startNode": 20,
        "hitBox": [-20, 0, 40, 80], "drawOrder": 10, "sheet": "Rezuze", "animation": "standSW" }
    ])");
    // Added outside the literal because its name differs from row to row; it starts invisible.
    s["entities"].push_back({{"name", ghost}, {"kind", "sprite"}, {"position", {0, 60}}, {"hitBox", {-20, -10, 40, 60}},
                             {"alpha", 0}});
    return s.dump();
}

struct MegatomeRig : ownscenes::OwnScenesRig {
    std::shared_ptr<StarterCallbacks> callbacks;
    int opened = 0;

    void SetUp() override {
        OwnScenesRig::SetUp();
        for (const auto& row : megatome::rows()) {
            addScene(row.scene, ghostScene(row.ghost));
            registerMegatomeTutorial(registry, row.scene);
        }
        onQuests = [this](Runtime& r, QuestManager& m) {
            callbacks = r.callStarter<std::shared_ptr<StarterCallbacks>>("startMegatomeTutorial", m);
            // The slot is filled after the starter returns, on the callbacks it hands back, and
            // they are new with each load.
            callbacks->set(megatome::kOpenSlot, CallbackRoutine([this](const CallbackArgs&) { ++opened; }));
        };
    }
    // A new game each time.
    void load(const std::string& scene) {
        // A fresh engine keeps a story heard in one case from counting in the next.
        makeEngine();
        opened = 0;
        engine->loadScene(scene);
        frames(15);
    }
    // Looked up each time, since the lesson belongs to the current runtime and a kept reference
    // would not survive a new load.
    ArchetypeGhost& ghost() { return *MegatomeLesson::of(rt()).ghost; }
    void use(const std::string& item) { safeCall(manager->get<Inventory>(kInventoryEntity)->onUseItem, item); }
    int stories() { return count("log", std::string("Starting story: ") + megatome::kDialog); }
    void hearTheGhost(int listed) {
        hero->doAutowalkToNode(listed, nullptr);
        frames(200);
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(ghost().talkStarter(), nullptr);
        // Ends the story by raising its onDone, with no need to tap through the text.
        safeCall(ghost().talkStarter()->story->onDone);
        frames(10);
    }
};

TEST_F(MegatomeRig, TheGhostBarsItsPathsUntilTheMegatomeIsOpened) {
    struct Case {
        const char* scene;
        int listed;      // a node of its list
        int talkNode;    // where a walk at it ends
        bool hearFirst;  // the ghost's story before the megatome is used
        int opened;      // onOpenMegatome raised at the first use
    };
    const Case cases[] = {
        {"cabin", 3, 46, true, 1},
        {"cabin", 3, 46, false, 0},  // the cabin asks for the story first
        {"upslopewoods1", 40, 4, true, 1},
        {"upslopewoods1", 40, 4, false, 1},  // the first wood dismisses the ghost at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.hearFirst ? " heard" : " not heard"));
        load(c.scene);
        const megatome::Row& row = *megatome::rowOf(c.scene);
        EXPECT_EQ(scene().splineMap().lockGroup(row.node), ArchetypeGhost::kBlockGroup);
        EXPECT_FALSE(hero->ignoreUnreachable);
        if (c.hearFirst) {
            // The log is compared by difference, so only stories started by this walk count.
            const int before = stories();
            hearTheGhost(c.listed);
            // The walk was asked for 3 in the cabin but must stop at 46; in the first wood, 40
            // becomes 4.
            EXPECT_EQ(hero->currentNode, c.talkNode);
            EXPECT_EQ(stories() - before, 1);
            EXPECT_TRUE(getStats(rt())->canOpenMegatome()) << "the story sets the megatome active";
        }
        // Comes before the megatome so that any opening it caused would show as a count of 1.
        use("mushroomItem1");
        EXPECT_EQ(opened, 0) << "another item";
        use(megatome::kItem);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(hero->ignoreUnreachable, c.opened == 1);
        // The lock follows the opening: in the cabin without the story the use is refused, and the
        // node stays in the ghost's group.
        EXPECT_EQ(scene().splineMap().lockGroup(row.node), c.opened ? 0 : ArchetypeGhost::kBlockGroup);
        if (c.opened) {
            EXPECT_EQ(ghost().thread().playing(), std::vector<std::string>{ArchetypeGhost::kFadeOutAction});
            use(megatome::kItem);
            EXPECT_EQ(opened, 1) << "later uses do nothing";
        }
    }
}

}  // namespace
