#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/TempDir.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

using namespace lyrecast;

namespace {

// A small game object made by package name.
struct Lantern {
    Lantern(Runtime& rt, std::string colour, int brightness, std::vector<std::string>& journal)
        : rt(rt), colour(std::move(colour)), brightness(brightness), journal(journal) {}
    ~Lantern() {
        journal.push_back("destroy " + colour);
        rt.timer().clearTimer(tick);  // the timer still exists while objects go
    }
    void start() {
        journal.push_back("start " + colour);
        rt.timer().setTimer(tick, 0.1);
    }
    Runtime& rt;
    std::string colour;
    int brightness;
    std::vector<std::string>& journal;
    int ticks = 0;
    TimerRoutine tick{[this] { ++ticks; }};
};

struct Base {
    explicit Base(std::vector<std::string>& journal) : journal(journal) {}
    void start(int level) { journal.push_back("base level " + std::to_string(level)); }
    std::vector<std::string>& journal;
};

struct RuntimeFixture : ::testing::Test {
    testutil::TempDir dir;
    GameRegistry registry;
    std::vector<std::string> journal;
    std::unique_ptr<zorv::Engine> engine;
    std::vector<int> beats;

    void SetUp() override {
        dir.write("scenes/alpha.json", R"({"entities": [{"name": "Lamp", "kind": "sprite"}]})");
        dir.write("scenes/beta.json", R"({"entities": [{"name": "Rock", "kind": "sprite"}]})");
        dir.write("packages/Lantern.json", R"({"entities": [{"name": "LanternSprite", "kind": "sprite"}]})");

        auto* j = &journal;
        registry.addPackage<Lantern, std::string, int>(
            "Lantern", [j](Runtime& rt, std::string colour, int brightness) {
                return std::make_shared<Lantern>(rt, std::move(colour), brightness, *j);
            });
        // A package of code only, with a second constructor.
        registry.addConstructor<Base>("Puzzle", "PuzzleBase",
                                      [j](Runtime&) { return std::make_shared<Base>(*j); });
        registry.addScene("alpha", [this](Runtime& rt) {
            journal.push_back("alpha start at " + std::to_string(rt.currentTime()));
            rt.setupObject<Lantern>("Lantern", "gold", 3);
            rt.rhythm().addListener(BeatListener([this](int bar, int) { beats.push_back(bar); }));
        });
        registry.addStarter<void>("alpha", "startRain", [](Runtime&, QuestManager&) {});

        zorv::EngineOptions options;
        options.dataDir = dir.path().string();
        options.fps = 10;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(makeScriptFactory(registry));
    }

    Runtime& runtime() {
        // The runtime is the engine's script for the running scene; reach it through an object it made.
        return *current;
    }
    Runtime* current = nullptr;
};

}  // namespace

TEST_F(RuntimeFixture, SceneStartObjectsTimerAndClock) {
    Lantern* lantern = nullptr;
    std::weak_ptr<Lantern> weak;
    registry.replaceScene("alpha", [&](Runtime& rt) {
        current = &rt;
        auto l = rt.setupObject<Lantern>("Lantern", "gold", 3);
        lantern = l.get();
        weak = l;
        auto again = rt.loadObject<Lantern>("Lantern", std::string("blue"), 1);  // the package loads once
        EXPECT_EQ(again->brightness, 1);
    });
    engine->runFor(0.5);  // running time before the scene: the clock starts from it
    const double loadedAt = engine->time().getRunningTimeInSeconds();
    engine->loadScene("alpha");
    Runtime& rt = runtime();
    EXPECT_DOUBLE_EQ(rt.currentTime(), loadedAt);
    EXPECT_TRUE(rt.isPackageLoaded("Lantern"));
    EXPECT_NE(engine->scene()->find("LanternSprite"), nullptr) << "the package's data was merged";
    EXPECT_EQ(engine->log().texts("scene"), (std::vector<std::string>{"load alpha", "package Lantern"}));
    EXPECT_EQ(rt.objectCount(), 2u);
    ASSERT_NE(lantern, nullptr);
    EXPECT_EQ(lantern->colour, "gold");

    engine->runFor(0.3);
    EXPECT_EQ(lantern->ticks, 3) << "the runtime runs one timer pass per frame";
    EXPECT_NEAR(rt.currentTime(), loadedAt + 0.3, 1e-9);

    engine->setLuaGamePaused(true);
    engine->runFor(0.2);
    EXPECT_EQ(lantern->ticks, 3);
    EXPECT_NEAR(rt.currentTime(), loadedAt + 0.3, 1e-9) << "a paused game's clock stands still";
    engine->setLuaGamePaused(false);

    // Everything of the scene goes with it, newest first.
    engine->switchScene("beta");
    engine->frame();
    EXPECT_TRUE(weak.expired());
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[0], "start gold");
    EXPECT_EQ(journal[1], "destroy blue");
    EXPECT_EQ(journal[2], "destroy gold");
    EXPECT_EQ(engine->sceneName(), "beta") << "a scene without a registered start just runs";
}

TEST_F(RuntimeFixture, ObjectsFromAnotherConstructorAndMissingOnes) {
    registry.replaceScene("alpha", [&](Runtime& rt) { current = &rt; });
    engine->loadScene("alpha");
    Runtime& rt = runtime();

    auto base = rt.setupObjectFromPackage<Base>("Puzzle", "PuzzleBase", 4);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(journal.back(), "base level 4");
    EXPECT_TRUE(rt.isPackageLoaded("Puzzle")) << "a package of code only needs no data file";

    try {
        rt.loadObject<Base>("Puzzle");
        ADD_FAILURE() << "no error for a missing constructor";
    } catch (const zorv::MissingRoutineError& e) {
        EXPECT_EQ(e.name(), "Puzzle");
    }
    EXPECT_THROW(rt.loadObject<Lantern>("Nowhere"), zorv::MissingRoutineError);
    // Arguments of other types than the constructor takes.
    EXPECT_THROW(rt.loadObject<Lantern>("Lantern", 3, 3), zorv::GameError);
    EXPECT_THROW(rt.loadObject<Base>("Lantern", std::string("x"), 1), zorv::GameError);

    EXPECT_TRUE(rt.hasStarter("startRain"));
    EXPECT_FALSE(rt.hasStarter("startSnow"));
    EXPECT_THROW(registry.starter("alpha", "startSnow"), zorv::MissingRoutineError);
}

// A scene registered twice is refused, naming it, and keeps its first start
// and its starters; starters given before the scene do not count as it.
TEST_F(RuntimeFixture, ASceneRegisteredTwiceIsAnErrorNamingItAndKeepsItsStart) {
    for (const bool withStart : {false, true}) {
        SCOPED_TRACE(withStart ? "with a start" : "without one");
        try {
            if (withStart)
                registry.addScene("alpha", [](Runtime&) {});
            else
                registry.addScene("alpha");
            ADD_FAILURE() << "no error";
        } catch (const zorv::GameError& e) {
            EXPECT_EQ(std::string(e.what()), "scene \"alpha\" is registered twice");
        }
    }
    engine->loadScene("alpha");
    ASSERT_EQ(journal.size(), 2u) << "the first start ran";
    EXPECT_EQ(journal[0].rfind("alpha start at ", 0), 0u) << journal[0];
    EXPECT_EQ(journal[1], "start gold");
    EXPECT_TRUE(registry.hasStarter("alpha", "startRain"));

    registry.addStarter<void>("gamma", "startSnow", [](Runtime&, QuestManager&) {});
    EXPECT_NO_THROW(registry.addScene("gamma", [](Runtime&) {}));
    EXPECT_TRUE(registry.hasStarter("gamma", "startSnow"));
}

TEST_F(RuntimeFixture, MusicBusBelongsToTheScene) {
    engine->loadScene("alpha");
    engine->audio().injectBeat(5, 1);
    EXPECT_EQ(beats, (std::vector<int>{5}));
    engine->switchScene("beta");
    engine->frame();
    engine->audio().injectBeat(6, 1);
    EXPECT_EQ(beats, (std::vector<int>{5})) << "no music listener survives a scene switch";
    EXPECT_TRUE(engine->audio().onBeat.empty());
}

TEST_F(RuntimeFixture, NotifyEntityCallsStoredHandlers) {
    engine->loadScene("alpha");
    zorv::Scene& scene = *engine->scene();
    auto& fields = scene.get("Lamp").scriptFields();
    std::vector<double> got;
    fields.handlers["onLit"] = zorv::ScriptHandler([&](const zorv::ScriptArgs& a) { got.push_back(a.at(0).asNumber()); });
    fields.handlers["onBroken"] = zorv::ScriptHandler([](const zorv::ScriptArgs&) { throw zorv::GameError("glass"); });
    fields.values.set("count", zorv::Value(2));

    notifyEntity(scene, "Lamp", "onLit", {zorv::Value(7)});
    EXPECT_EQ(got, (std::vector<double>{7}));
    notifyEntity(scene, "Lamp", "onMissing");   // no handler: nothing
    notifyEntity(scene, "Nobody", "onLit");     // no entity: nothing
    try {
        notifyEntity(scene, "Lamp", "onBroken");
        ADD_FAILURE() << "no error";
    } catch (const zorv::GameError& e) {
        EXPECT_EQ(std::string(e.what()), "notifyEntity(Lamp, onBroken) error: glass");
    }
    EXPECT_THROW(notifyEntity(scene, "Lamp", "count"), zorv::GameError);

    // rawField reads what the game stored, never the entity's own operations.
    EXPECT_EQ(std::get<zorv::Value>(rawField(&scene.get("Lamp"), "count")), zorv::Value(2));
    EXPECT_TRUE(isNil(rawField(&scene.get("Lamp"), "setPosition")));
    EXPECT_TRUE(std::get<DynSlot>(rawField(&scene.get("Lamp"), "onLit")).holdsRoutine());
    EXPECT_TRUE(isNil(rawField(static_cast<const zorv::Entity*>(nullptr), "onLit")));
}

// An object dropped mid-scene inside the timer pass: its timer's clear waits
// for the pass's end, so its routine is still due later in the same pass. A
// routine bound to its life comes to nothing; the retired object lives to the
// next pass, and a destructor that retires again is released as well.
TEST_F(RuntimeFixture, AnObjectDroppedInsideThePassIsNotCalledAndARetiredOneLivesToTheNextPass) {
    struct Chime {
        Chime(Runtime& rt, int& rings, std::vector<std::string>& journal)
            : rt(rt), rings(rings), journal(journal) {
            ring = life.bind([this] { ++this->rings; });
        }
        ~Chime() {
            journal.push_back("chime freed");
            rt.timer().clearTimer(ring);
        }
        Runtime& rt;
        int& rings;
        std::vector<std::string>& journal;
        TimerRoutine ring;
        zorv::Lifeline life;
    };
    struct Keeper {  // retires what it held when it goes
        Runtime& rt;
        std::shared_ptr<void> held;
        ~Keeper() { rt.retire(std::move(held)); }
    };
    registry.replaceScene("alpha", [&](Runtime& rt) { current = &rt; });
    engine->loadScene("alpha");
    Runtime& rt = runtime();
    int rings = 0;
    auto chime = std::make_shared<Chime>(rt, rings, journal);
    // Set first, so its routine runs first in the pass and drops the chime.
    rt.timer().setTimer(TimerRoutine([&] { chime.reset(); }), 0.1);
    rt.timer().setTimer(chime->ring, 0.1);
    engine->frame();
    EXPECT_EQ(rings, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"chime freed"}));

    journal.clear();
    auto retired = std::make_shared<Chime>(rt, rings, journal);
    std::weak_ptr<Chime> weak = retired;
    rt.retire(std::make_shared<Keeper>(rt, std::move(retired)));
    EXPECT_FALSE(weak.expired());
    engine->frame();  // the pass begins: the keeper goes, then what it retired
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(rt.retiredCount(), 0u);
}

// At the scene's end there is no next pass: what an object retires in its own
// destructor (the state of a state machine) goes at once, while the object it
// belongs to is still there.
TEST_F(RuntimeFixture, WhatAnObjectRetiresAsTheSceneEndsGoesBeforeTheObject) {
    struct State {
        std::vector<std::string>& journal;
        ~State() { journal.push_back("state gone"); }
    };
    struct Machine {
        Runtime& rt;
        std::vector<std::string>& journal;
        std::shared_ptr<State> state;
        ~Machine() {
            rt.retire(std::move(state));
            journal.push_back("machine gone");
        }
    };
    registry.replaceScene("alpha", [&](Runtime& rt) {
        rt.keep(std::make_shared<Machine>(Machine{rt, journal, std::make_shared<State>(State{journal})}));
    });
    engine->loadScene("alpha");
    journal.clear();
    engine->loadScene("beta");
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "state gone");
    EXPECT_EQ(journal[1], "machine gone");
}
