// A frame as the game sees it: a zero-second timeout set while any event is
// handled runs at the next frame's timer pass, whatever raised the event.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "engine/Walker.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"

using namespace lyrecast;

namespace {

// A walker one short edge from a post whose range watches it, a button in the
// middle of the screen, an action that waits a moment, and a cue of a beat
// every tenth of a second whose segment starts at its second bar.
const char* const kStage = R"({
  "music": "Quick",
  "nodes": [{"id": 1, "position": [-100, 0]}, {"id": 2, "position": [-90, 0]}],
  "edges": [[1, 2]],
  "entities": [
    {"name": "W", "kind": "walker", "speed": 100, "startNode": 1},
    {"name": "Post", "kind": "sprite", "position": [-90, 0]},
    {"name": "Button", "kind": "sprite", "hitBox": [-10, -10, 20, 20]}
  ],
  "ranges": [{"name": "near", "owner": "Post", "watched": "W", "radius": 1}],
  "actions": {"blink": {"elements": [{"type": "wait", "duration": 0.1}]}}
})";
const char* const kCues = R"({"Quick": {"beatsPerBar": 2, "tempo": 600, "bars": 8, "loop": true,
                                        "segments": [{"id": 7, "startBar": 2, "bars": 2}]}})";

struct Source {
    const char* label;
    // Hooks `handle` on the event in the started scene and makes the event come.
    std::function<void(Runtime&, zorv::Engine&, std::function<void()> handle)> arrange;
};

TEST(Frame, AZeroSecondTimeoutSetWhileAnEventIsHandledRunsAtTheNextFramesPass) {
    using H = std::function<void()>;
    const std::vector<Source> sources = {
        {"touch", [](Runtime& rt, zorv::Engine& e, H h) {
             rt.scene().get("Button").onClick = [h] { h(); };
             e.input().queuePress(0.2, 0, {512, 384, 0});
         }},
        {"key", [](Runtime&, zorv::Engine& e, H h) {
             e.input().onKey = [h](const std::string&) { h(); };
             e.input().queueKey(0.2, "pause");
         }},
        {"tilt", [](Runtime&, zorv::Engine& e, H h) {
             e.input().onTilt = [h](double) { h(); };
             e.input().queueTilt(0.2, 30);
         }},
        {"beat", [](Runtime& rt, zorv::Engine&, H h) {
             rt.rhythm().addListener(BeatListener([h](int, int) { h(); }));
         }},
        {"segment", [](Runtime& rt, zorv::Engine&, H h) {
             rt.rhythm().addListener(SegmentListener([h](int) { h(); }), "onSegmentStart");
         }},
        {"walker arrival", [](Runtime& rt, zorv::Engine&, H h) {
             zorv::Walker& w = rt.scene().getAs<zorv::Walker>("W");
             w.onArrivedAt = [h](int, int) { h(); };
             w.moveToNode(2);
         }},
        {"thread end", [](Runtime& rt, zorv::Engine&, H h) {
             zorv::CutsceneThread& t = rt.scene().cutscenes().createThread("blinking");
             t.onDead = [h] { h(); };
             t.setCurrent("blink");
         }},
        {"range entry", [](Runtime& rt, zorv::Engine&, H h) {
             rt.scene().get("Post").onInRange = [h](const std::string&, const zorv::Vector3&) { h(); };
             rt.scene().getAs<zorv::Walker>("W").moveToNode(2);
         }},
        {"timer", [](Runtime& rt, zorv::Engine&, H h) {
             rt.timer().setTimeout(TimerRoutine([h] { h(); }), 0.2);
         }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.label);
        testutil::TempDir dir;
        dir.write("scenes/stage.json", kStage);
        dir.write("music/cues.json", kCues);
        zorv::EngineOptions options;
        options.dataDir = dir.path().string();
        options.fps = 20;
        zorv::Engine engine(options);
        GameRegistry registry;
        std::vector<std::uint64_t> handled, ran;
        TimerRoutine later([&] { ran.push_back(engine.frameNumber()); });
        registry.replaceScene("stage", [&](Runtime& rt) {
            Runtime* r = &rt;
            source.arrange(rt, engine, [&, r] {
                if (!handled.empty()) return;  // the first event only
                handled.push_back(engine.frameNumber());
                r->timer().setTimeout(later, 0);
            });
        });
        engine.setScriptFactory(makeScriptFactory(registry));
        engine.loadScene("stage");
        engine.runFor(1);
        ASSERT_EQ(handled.size(), 1u);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran.front(), handled.front() + 1);
    }
}

}  // namespace
