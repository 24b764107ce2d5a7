// The scene "fixturebag" as the game plays it (every package registered), with
// the bag, taps on the bag's entities and log readers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Inventory.h"
#include "scenes/Scenes.h"
#include "scenes/fixturebag/FixtureBag.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace bagtest {

// Runs the bag's fixture scene on a real engine and gives cases the means to act on it and read
// the outcome. The set-up registers the game and builds the engine but loads no scene; a case
// calls load() before it uses the runtime, the scene, the bag or the hero. Input goes through the
// engine's driver, with frames run in between so that the game sees it, and results are read from
// the log, the bag's items or the stored values.
struct BagRig : ::testing::Test {
    static constexpr double kFps = 30;

    // Declared before the engine and therefore destroyed after it; the engine's script factory is
    // made from this registry, so keep the order.
    lyrecast::GameRegistry registry;
    std::unique_ptr<zorv::Engine> engine;

    void SetUp() override {
        if (!registry.hasScene("fixturemeadow")) lyrecast::registerGame(registry);  // once: some cases set up anew
        makeEngine();
    }
    // Replaces any engine already there, so references taken from the old one, such as scene() or
    // bag(), end with it.
    void makeEngine(const std::string& platform = "PC") {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.platform = platform;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
    }
    // Loads the scene and lets the fade-in end and the hero take control.
    void load() {
        engine->loadScene(lyrecast::kFixtureBagScene);
        run(2);
    }

    lyrecast::Runtime& rt() { return *dynamic_cast<lyrecast::Runtime*>(engine->script()); }
    zorv::Scene& scene() { return *engine->scene(); }
    lyrecast::Inventory& bag() { return *lyrecast::fixtureBag(rt()).inventory; }
    lyrecast::TravellerRezuze& hero() { return *lyrecast::fixtureBag(rt()).hero; }
    zorv::Entity& part(const std::string& name) { return scene().get(name); }
    zorv::Value common() { return engine->persistence().common(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }
    // Rounds to the nearest frame: at 30 frames a second, 0.25 s is 7.5 and runs 8 frames.
    void run(double seconds) { frames(static_cast<int>(seconds * kFps + 0.5)); }
    // A tap on an entity: press, one frame, release, one frame.
    void tap(const std::string& entity) {
        zorv::InputDriver& in = engine->input();
        const zorv::Vector3 at = screenOf(entity);
        in.press(0, at);
        engine->frame();
        in.release(0, at);
        engine->frame();
    }
    zorv::Vector3 screenOf(const std::string& entity) {
        zorv::Entity& e = part(entity);
        zorv::InputDriver& in = engine->input();
        const zorv::Vector3 p = e.worldPosition();
        if (!e.isScreenSpace()) return in.worldToScreen(p);
        const zorv::Platform& pl = engine->platform();
        // Screen-space entities are placed from the screen's centre with y upward, while input
        // counts from the top left with y downward. On an 800 by 600 screen, (100, 50) becomes
        // (500, 250).
        return {p.x + pl.screenWidth() / 2.0, pl.screenHeight() / 2.0 - p.y, 0};
    }
    void tilt(double degrees) {
        engine->input().tilt(degrees);
        engine->frame();
    }
    // The assertion leaves just this helper, so a calling case goes on even if the bag has not
    // opened.
    void openBag() {
        tap("_Inventory_ShowBnt");
        ASSERT_TRUE(bag().inventoryActive());
    }

    int count(const std::string& channel, const std::string& prefix) { return static_cast<int>(texts(channel, prefix).size()); }
    // A line matches when its text begins with the prefix; the same words further along do not
    // count.
    std::vector<std::string> texts(const std::string& channel, const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& l : engine->log().lines())
            if (l.channel == channel && l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> bagNames() {
        std::vector<std::string> out;
        for (const auto& it : bag().items()) out.push_back(it.name);
        return out;
    }
};

}  // namespace bagtest
