// The one start order of the adventure scenes, on the exit fixture's data
// with a start and a quest of the test's own: each step in its place, the
// options applied, and two starters, one asking for what the other
// registers, acting once in either slot order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/adventure/AdventureSetup.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/story/Inventory.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/SongClock.h"

namespace {

using lyrecast::AdventureScene;
using lyrecast::QuestManager;
using lyrecast::SetupSlots;

struct StartOrder : scenerig::SceneRig {
    std::vector<std::string> journal;
    lyrecast::AdventureStartOptions options;
    std::vector<std::string> slotNames = {"a", "b"};
    int thingsMade = 0, thingsUsed = 0;

    void SetUp() override {
        SceneRig::SetUp();
        // "startMaker" registers the thing "startUser" asks for.
        registry.addStarter<void>("fixtureexita", "startMaker", [this](lyrecast::Runtime&, QuestManager& m) {
            ++thingsMade;
            m.set("Thing", std::make_shared<int>(7));
        });
        registry.addStarter<void>("fixtureexita", "startUser", [this](lyrecast::Runtime&, QuestManager& m) {
            const int value = *m.get<int>("Thing");
            journal.push_back("quests");
            thingsUsed += value == 7;
        });
        registry.addQuest("Order", lyrecast::Quest([this](const std::string&, SetupSlots& s, QuestManager& m) {
                              s[slotNames[0]] = zorv::Fn<void()>([&m] { m.runtime().callStarter<void>("startUser", m); });
                              s[slotNames[1]] = zorv::Fn<void()>([&m] { m.runtime().callStarter<void>("startMaker", m); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "UnwellWell", "Order"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        registry.replaceScene("fixtureexita", [this](lyrecast::Runtime& rt) { startAdventure(rt, options); });
    }
    // Each step notes itself and what the start has built by then.
    lyrecast::AdventureStep note(const std::string& step) {
        return [this, step](AdventureScene& s) {
            std::string built = step;
            if (s.hero && s.camera && s.inventory && s.sword) built += " +kit";
            if (s.manager && s.manager->has("Inventory") && s.manager->has("AdvSword")) built += " +keys";
            if (s.setup) built += " +setup";
            journal.push_back(built);
        };
    }
};

TEST_F(StartOrder, EveryStepComesInItsPlace) {
    options.beforeQuests = note("before");
    options.adjustments = note("adjust");
    options.afterQuests = note("after");
    options.afterSetup = note("setup");
    engine->loadScene("fixtureexita");
    EXPECT_EQ(journal, (std::vector<std::string>{"before +kit +keys", "quests", "adjust +kit +keys",
                                                 "after +kit +keys", "setup +kit +keys +setup"}));
    // The set-up ran: its clear colour is in the log.
    EXPECT_EQ(logTexts("log", "clear colour").size(), 1u);
}

TEST_F(StartOrder, TheOptionsTintTheHeroAndSetTheCamera) {
    options.tint = zorv::Colour{100, 100, 100, 255};
    options.zoomLevel = 1;
    options.sceneZoomable = false;
    QuestManager* manager = nullptr;
    options.afterQuests = [&manager](AdventureScene& s) { manager = s.manager.get(); };
    engine->loadScene("fixtureexita");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(scene().get("TU_Rezuze").getColour(), zorv::Colour(100, 100, 100, 255));
    EXPECT_EQ(manager->getCamera()->zoomLevel(), 1);
    EXPECT_FALSE(manager->getCamera()->sceneZoomable);
}

TEST_F(StartOrder, AStarterNeedingAnotherStartersObjectActsOnceInEitherOrder) {
    for (const bool userFirst : {true, false}) {
        SCOPED_TRACE(userFirst ? "the user's slot first" : "the maker's slot first");
        slotNames = userFirst ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"b", "a"};
        thingsMade = thingsUsed = 0;
        engine->loadScene("fixtureexita");
        EXPECT_EQ(thingsMade, 1);
        EXPECT_EQ(thingsUsed, 1);
    }
}

// A step at song time t waits max(0, t - elapsed) from the clock's moment.
TEST_F(StartOrder, TheSongClockLandsItsStepsOnTheSongTime) {
    options = {};
    engine->loadScene("fixtureexita");
    run(3);
    lyrecast::Runtime& r = rt();
    const double moment = r.currentTime() - 2;  // the song began 2 s ago
    auto clock = std::make_shared<lyrecast::SongClock>(r, moment);
    std::vector<std::pair<double, double>> ran;  // song time, game time
    for (double t : {0.0, 1.0, 4.0, 4.0, 9.5})
        clock->at(t, zorv::Fn<void()>([&ran, &r, moment, t] { ran.emplace_back(t, r.currentTime() - moment); }));
    run(8);
    ASSERT_EQ(ran.size(), 5u);
    EXPECT_EQ(ran[0].first, 0.0);
    EXPECT_EQ(ran[1].first, 1.0);
    EXPECT_NEAR(ran[0].second, 2.0, 0.05) << "steps already due run at the next pass";
    EXPECT_NEAR(ran[2].second, 4.0, 0.05);
    EXPECT_NEAR(ran[3].second, 4.0, 0.05);
    EXPECT_NEAR(ran[4].second, 9.5, 0.05);
    clock->at(20, zorv::Fn<void()>([&ran] { ran.emplace_back(20, 0); }));
    clock->stop();
    run(12);
    EXPECT_EQ(ran.size(), 5u) << "a stopped clock runs nothing more";
}

}  // namespace
