// A fixture scene for the props and scripted walks: the engine on the game's
// data folder with the scene "fixtureprops" (the hero "TU_Rezuze" on node 1, a
// walker "Npc" on node 4, a door, a key, a mushroom, a plant and texts), the
// hero made at every scene start with a recording default idle, and test
// doubles of the bag and the logbook.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HeroDoubles.h"
#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/adventure/AdventurePackages.h"
#include "game/hero/HeroPackages.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/PropPackages.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace proptest {

// The hero's bag: counts by item, with every call written down.
class FakeBag : public lyrecast::ItemInventory {
public:
    explicit FakeBag(herotest::Journal& j) : journal(j) {}
    int hasItem(const std::string& item) const override {
        auto it = items.find(item);
        return it == items.end() ? 0 : it->second;
    }
    void addItem(const std::string& item, int count) override {
        journal.add("add " + item + " " + std::to_string(count));
        items[item] += count;
    }
    bool removeItem(const std::string& item) override {
        journal.add("remove " + item);
        if (items[item] <= 0) return false;
        --items[item];
        return true;
    }
    bool canUseItems() const override { return canUse; }
    void setCanUseItems(bool can) override {
        journal.add(std::string("canUseItems ") + (can ? "on" : "off"));
        canUse = can;
    }
    void open(bool force) override { journal.add(std::string("open") + (force ? " forced" : "")); }

    herotest::Journal& journal;
    std::map<std::string, int> items;
    bool canUse = true;
};

class FakeLogbook : public lyrecast::LogbookWriter {
public:
    void addLogBookEntry(const std::string& book, const std::string& entry) override {
        entries.push_back(book + "/" + entry);
    }
    std::vector<std::string> entries;
};

struct PropScene : ::testing::Test {
    static constexpr const char* kScene = "fixtureprops";
    static constexpr double kFps = 10;

    lyrecast::GameRegistry registry;
    herotest::Journal journal;
    std::unique_ptr<zorv::Engine> engine;
    lyrecast::Runtime* rt = nullptr;
    lyrecast::TravellerRezuze* hero = nullptr;
    // Runs at every start of the scene, after the hero is made.
    std::function<void(lyrecast::Runtime&)> onSceneStart;

    void SetUp() override {
        lyrecast::registerHeroPackages(registry);
        registry.addPackage<lyrecast::IdleController, lyrecast::TravellerRezuze*>(
            "TravellerRezuze_IdleController", [this](lyrecast::Runtime&, lyrecast::TravellerRezuze*) {
                return std::static_pointer_cast<lyrecast::IdleController>(
                    std::make_shared<herotest::RecordingIdle>("default", journal));
            });
        lyrecast::registerPropPackages(registry);
        lyrecast::registerAdventurePackages(registry);
        registry.replaceScene(kScene, [this](lyrecast::Runtime& r) {
            rt = &r;
            hero = r.setupObject<lyrecast::TravellerRezuze>(lyrecast::TravellerRezuze::kPackage,
                                                            lyrecast::TravellerRezuzeOptions{})
                       .get();
            hero->snapToNode(1, false);
            if (onSceneStart) onSceneStart(r);
        });
        zorv::EngineOptions eo;
        eo.dataDir = LYRECAST_DATA_DIR;
        eo.fps = kFps;
        engine = std::make_unique<zorv::Engine>(eo);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    void load() {
        rt = nullptr;
        hero = nullptr;
        engine->loadScene(kScene);
        ASSERT_NE(rt, nullptr);
        ASSERT_NE(hero, nullptr);
    }

    zorv::Scene& scene() { return *engine->scene(); }
    zorv::Walker& npc() { return scene().getAs<zorv::Walker>("Npc"); }
    zorv::InputDriver& input() { return engine->input(); }
    zorv::Vector3 screenOf(int node) { return input().worldToScreen(scene().splineMap().getPosition(node)); }
    void tap(const zorv::Vector3& screen) {
        input().press(0, screen);
        engine->frame();
        input().release(0, screen);
    }
    void doubleTap(const zorv::Vector3& screen) {
        tap(screen);
        engine->runFor(0.1);
        tap(screen);
        engine->frame();
    }
    void run(double seconds) { engine->runFor(seconds); }
    // Runs frames until the condition holds, at most the seconds given; true when it held.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const int frames = static_cast<int>(seconds * kFps) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine->frame();
        }
        return done();
    }
};

}  // namespace proptest
