/*
 * Drives the engine frame by frame and checks the order of its work, the switches and reloads
 * between scenes, and what of the save, the music and the input survives them. Most tests share a
 * fixture that writes small scenes to a temporary directory and gives each scene a script that
 * records its start, timer passes and end in a common trace. A request to switch or reload is only
 * noted when made and is carried out once the frame is over, so tests call frame() before they
 * look at the result. A relaunch is played by building another engine on the same save path.
 */
#include "Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio.h"
#include "DataIndex.h"
#include "Errors.h"
#include "Input.h"
#include "Persistence.h"
#include "Scene.h"
#include "TempDir.h"
#include "Time.h"

namespace zorv {
namespace {

// A scene script whose start and timerUpdate run the test's routines for its
// scene and write what happens to the shared trace.
struct Trace {
    // Events in the order they happened, across all scenes of a test; several tests compare the
    // whole list, so one extra event fails them.
    std::vector<std::string> lines;
    // Keyed by scene name. A scene without an entry just leaves its line in the trace.
    std::map<std::string, std::function<void(Engine&)>> onStart, onTimer;
};

class TestScript : public SceneScript {
public:
    TestScript(Engine& engine, std::string scene, Trace& trace) : engine_(engine), scene_(std::move(scene)), trace_(trace) {}
    // Written when the scene is torn down, which makes the end of the old scene visible relative
    // to the start of the next.
    ~TestScript() override { trace_.lines.push_back("end " + scene_); }
    void start() override {
        // The line is written before the routine runs, so whatever the routine causes comes after
        // it in the trace.
        trace_.lines.push_back("start " + scene_);
        if (auto it = trace_.onStart.find(scene_); it != trace_.onStart.end()) it->second(engine_);
    }
    void timerUpdate() override {
        trace_.lines.push_back("timer " + scene_);
        if (auto it = trace_.onTimer.find(scene_); it != trace_.onTimer.end()) it->second(engine_);
    }

private:
    Engine& engine_;
    std::string scene_;
    // Held by reference and still written to by the destructor, so the trace must outlive the
    // engine. It does: the trace belongs to the fixture, while the engines are locals of the test
    // bodies.
    Trace& trace_;
};

// Fixture with three scenes that differ in what a switch has to handle: alpha has entities but no
// music, beta names the cue Hum, and gamma has neither. Drum belongs to no scene and is begun by
// hand.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        // Bell's animation has zero length and does not loop, so it ends in the first scene
        // update. That makes it a marker for when entities are updated.
        dir.write("scenes/alpha.json", R"({"entities": [
            {"name": "Bell", "kind": "sprite", "animation": "ring", "animations": {"ring": {"duration": 0, "loop": false}}},
            {"name": "Lamp", "kind": "sprite"}
        ]})");
        dir.write("scenes/beta.json", R"({"entities": [{"name": "Bed", "kind": "sprite"}], "music": "Hum"})");
        dir.write("scenes/gamma.json", R"({"entities": []})");
        dir.write("packages/Sky.json", R"({"entities": [{"name": "Cloud", "kind": "sprite"}]})");
        dir.write("music/cues.json", R"({"Hum": {"beatsPerBar": 4, "tempo": 60, "bars": 8, "loop": true, "segments": []},
                                         "Drum": {"beatsPerBar": 4, "tempo": 60, "bars": 8, "loop": true, "segments": []}})");
        savePath = dir.file("save.json");
    }
    // At 20 fps a frame lasts 0.05 s. Without a save path the engines of a test share no state
    // through a file. The script factory must be set before the first loadScene(), or that scene
    // would run without a TestScript.
    std::unique_ptr<Engine> make(bool withSave = true) {
        EngineOptions o;
        o.dataDir = dir.path().string();
        o.fps = 20;
        if (withSave) o.savePath = savePath;
        auto e = std::make_unique<Engine>(o);
        e->setScriptFactory([this](Engine& engine, Scene& scene) {
            return std::make_unique<TestScript>(engine, scene.name(), trace);
        });
        return e;
    }
    // Marks the entity updates of the running scene in the trace, through the
    // alpha scene's one-shot animation.
    void traceSceneUpdate(Engine& e) {
        // The callback sits on the entity and goes with its scene, so a test sets it again for
        // every scene it wants traced. In scenes without a Bell this does nothing.
        if (Entity* bell = e.scene()->find("Bell"))
            bell->onAnimationEnd = [this](const std::string&) { trace.lines.push_back("scene update"); };
    }

    testutil::TempDir dir;
    std::string savePath;
    Trace trace;
};

TEST_F(EngineFixture, LoadSceneBuildsItAndRunsStart) {
    auto e = make();
    e->loadScene("alpha");
    EXPECT_EQ(e->sceneName(), "alpha");
    ASSERT_NE(e->scene(), nullptr);
    EXPECT_NE(e->scene()->find("Bell"), nullptr);
    EXPECT_EQ(e->persistence().currentScene(), "alpha");
    EXPECT_EQ(trace.lines, std::vector<std::string>{"start alpha"});
    EXPECT_TRUE(e->log().contains("scene", "load alpha"));
}

TEST_F(EngineFixture, UnknownOrBrokenSceneLeavesTheRunningOne) {
    auto e = make();
    e->loadScene("alpha");
    try {
        e->loadScene("nowhere");
        FAIL() << "an unknown scene was loaded";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find("nowhere"), std::string::npos) << err.what();
    }
    // write() hands back the path of the file, which the error message must contain along with the
    // name of the faulty entity.
    const std::string broken = dir.write("scenes/broken.json", R"({"entities": [{"name": "X", "kind": "nope"}]})");
    // Without the rescan the scene would be refused as unknown, and its contents would never be
    // read.
    e->dataIndex().rescan();
    try {
        e->loadScene("broken");
        FAIL() << "a broken scene was loaded";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find(broken), std::string::npos) << err.what();
        EXPECT_NE(std::string(err.what()).find("entity 'X'"), std::string::npos) << err.what();
    }
    // Both loads failed before the running scene was given up, so alpha and its entities are still
    // in place.
    EXPECT_EQ(e->sceneName(), "alpha");
    EXPECT_NE(e->scene()->find("Lamp"), nullptr);
    // switchScene() checks the name when it is called. A bad name therefore throws at the caller
    // and leaves no request behind for the end of the frame.
    EXPECT_THROW(e->switchScene("nowhere"), DataError);
    EXPECT_FALSE(e->hasPendingSwitch());
}

TEST_F(EngineFixture, SceneRunsWithoutAScript) {
    EngineOptions o;
    o.dataDir = dir.path().string();
    Engine e(o);
    e.loadScene("alpha");
    e.runFor(0.5);
    // No frame rate is set here, so the default applies: 15 frames in 0.5 s, which is 30 per
    // second.
    EXPECT_EQ(e.frameNumber(), 15u);
}

// The timer pass comes before the frame's input and music, so whatever their
// handlers set on the timer waits for the next frame's pass.
TEST_F(EngineFixture, FrameRunsTimerThenInputThenScene) {
    auto e = make();
    e->loadScene("alpha");
    traceSceneUpdate(*e);
    InputDriver::ScreenListener l;
    l.press = [this](int) { trace.lines.push_back("input"); };
    e->input().addScreenListener(l);
    // Due at 0.05 s, the end of the first frame at 20 fps, so the press is delivered within that
    // one frame.
    e->input().queuePress(0.05, 0, {0, 0, 0});
    e->frame();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"start alpha", "timer alpha", "input", "scene update"}));
    EXPECT_DOUBLE_EQ(e->time().getRunningTimeInSeconds(), 0.05);
    EXPECT_EQ(e->frameNumber(), 1u);
}

TEST_F(EngineFixture, SwitchIsAppliedAfterTheFrameAndTheFirstRequestWins) {
    auto e = make();
    e->loadScene("alpha");
    traceSceneUpdate(*e);
    // Three requests in one timer pass. Only the first is kept; the later switch and the reload
    // are dropped with a log line each, and alpha is still the running scene when the routine
    // returns.
    trace.onTimer["alpha"] = [](Engine& engine) {
        engine.switchScene("beta");
        engine.switchScene("gamma");
        engine.reloadGameAndGoToScene("gamma");
        EXPECT_EQ(engine.sceneName(), "alpha");
        EXPECT_TRUE(engine.hasPendingSwitch());
    };
    e->frame();
    // The old scene finishes its frame, including the entity update, before it ends, and it ends
    // before the new one starts. Applying the switch inside the timer pass would lose the "scene
    // update" line.
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"start alpha", "timer alpha", "scene update", "end alpha", "start beta"}));
    EXPECT_EQ(e->sceneName(), "beta");
    EXPECT_FALSE(e->hasPendingSwitch());
    EXPECT_EQ(e->scene()->find("Bell"), nullptr);
    const auto scene = e->log().texts("scene");
    ASSERT_EQ(scene.size(), 5u);
    EXPECT_EQ(scene[0], "load alpha");
    EXPECT_EQ(scene[1], "switch to gamma ignored: a switch to beta was asked for first");
    EXPECT_EQ(scene[2], "reload to gamma ignored: a switch to beta was asked for first");
    EXPECT_EQ(scene[3], "switch alpha -> beta");
    EXPECT_EQ(scene[4], "load beta");
    // The next frame runs the new scene only.
    e->frame();
    EXPECT_EQ(trace.lines.back(), "timer beta");
}

TEST_F(EngineFixture, RequestDuringStartWaitsForTheNextFrame) {
    auto e = make();
    // A request made in start() does not cut the load short: alpha is up when loadScene() returns
    // and gets one full frame, with its timer pass, before gamma replaces it.
    trace.onStart["alpha"] = [](Engine& engine) { engine.switchScene("gamma"); };
    e->loadScene("alpha");
    EXPECT_EQ(e->sceneName(), "alpha");
    e->frame();
    EXPECT_EQ(e->sceneName(), "gamma");
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"start alpha", "timer alpha", "end alpha", "start gamma"}));
}

TEST_F(EngineFixture, OnlyTheSaveTreeCarriesOverASwitch) {
    auto e = make();
    e->loadScene("alpha");
    // root() is the branch of the running scene, here alpha. That is why the value is looked up
    // under sceneBranch("alpha") after the switch.
    e->persistence().root().set("visited", true);
    e->persistence().common().set("coins", 3);
    int screenPresses = 0, keys = 0;
    InputDriver::ScreenListener l;
    l.press = [&](int) { ++screenPresses; };
    e->input().addScreenListener(l);
    e->input().onKey = [&](const std::string&) { ++keys; };
    // This press reaches the listener and brings the count to 1 while alpha runs. The same press
    // after the switch must leave it at 1.
    e->input().press(0, {10, 10, 0});
    e->input().release(0);
    EXPECT_EQ(e->input().lastClickedEntityName(), "");
    e->switchScene("beta", true);
    e->frame();
    ASSERT_EQ(e->sceneName(), "beta");
    EXPECT_TRUE(e->log().contains("scene", "switch alpha -> beta (clear)"));
    // The old scene's routines are gone with it.
    EXPECT_EQ(e->input().screenListenerCount(), 0u);
    EXPECT_TRUE(e->input().onKey.empty());
    e->input().press(0, {10, 10, 0});
    e->input().key("esc");
    EXPECT_EQ(screenPresses, 1);
    EXPECT_EQ(keys, 0);
    // The save tree carries over, and the switch saved it.
    EXPECT_TRUE(e->persistence().sceneBranch("alpha").get("visited").asBool());
    EXPECT_DOUBLE_EQ(e->persistence().common().get("coins").asNumber(), 3);
    EXPECT_EQ(e->persistence().currentScene(), "beta");
    // Nothing here calls save(), so finding both values in the file shows that the switch wrote
    // it.
    const std::string saved = testutil::TempDir::read(savePath);
    EXPECT_NE(saved.find("coins"), std::string::npos);
    EXPECT_NE(saved.find("visited"), std::string::npos);
    // The new scene's music began with it.
    EXPECT_TRUE(e->audio().isCueActive("Hum"));
}

TEST_F(EngineFixture, TheMusicHandOverFlagsCarryOrStopThePlayingCueAndAreClearedOnceRead) {
    struct Case {
        const char* label;
        // A default Value() stands for a flag that is not set. The two flags sit in different
        // branches, and the volatile one decides when both are set.
        Value volatileFlag, commonFlag;
        const char* to;
        const char* cue;  // playing after the switch ("" none)
    };
    const std::vector<Case> cases = {
        {"no flag: the scene's own cue begins", Value(), Value(), "beta", "Hum"},
        {"no flag, no cue of its own: the playing cue goes on", Value(), Value(), "gamma", "Drum"},
        {"false in volatile carries the playing cue", false, Value(), "beta", "Drum"},
        {"false in common carries it too", Value(), false, "beta", "Drum"},
        {"true stops it; the scene's cue begins", true, Value(), "beta", "Hum"},
        {"true into a scene without a cue: silence", Value(), true, "gamma", ""},
        {"the volatile flag is read first", false, true, "beta", "Drum"},
        {"a flag that is not true or false counts as unset", Value("yes"), Value(), "beta", "Hum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh engine without a save file for each case, so no flag or cue is left over from
        // the case before.
        auto e = make(false);
        e->loadScene("alpha");
        // alpha has no music of its own, so Drum is what the switch finds playing. With volatile
        // false and common true it goes on into beta, because the common flag is not consulted.
        e->audio().beginMusicCue("Drum");
        e->persistence().commonVolatile().set("resetMusic", c.volatileFlag);
        e->persistence().common().set("resetMusic", c.commonFlag);
        e->switchScene(c.to);
        e->frame();
        EXPECT_EQ(e->audio().currentCue(), c.cue);
        // Both flags must be gone, also the one that did not decide; otherwise it would act on a
        // later switch.
        EXPECT_TRUE(e->persistence().commonVolatile().get("resetMusic").isNil());
        EXPECT_TRUE(e->persistence().common().get("resetMusic").isNil());
    }
}

TEST_F(EngineFixture, ReloadReadsTheSaveFileAndKeepsTheVolatileParts) {
    auto e = make();
    e->loadScene("alpha");
    e->persistence().common().set("coins", 1);
    e->persistence().save();
    e->persistence().common().set("coins", 5);           // never saved: lost by the reload
    e->persistence().root().set("unsaved", true);        // likewise
    e->persistence().commonVolatile().set("session", 7);  // lives as long as the process
    e->persistence().volatileScene().set("seen", true);
    // The order of writes matters: coins was raised to 5 before the request and falls back to the
    // saved 1, while the colour set after the request is kept across the reading of the file.
    trace.onTimer["alpha"] = [](Engine& engine) {
        engine.reloadGameAndGoToScene("gamma");
        // Written after the request: it reaches the next scene.
        engine.persistence().common().set("transitionColour", "White");
    };
    e->frame();
    ASSERT_EQ(e->sceneName(), "gamma");
    Persistence& p = e->persistence();
    EXPECT_DOUBLE_EQ(p.common().get("coins").asNumber(), 1);
    EXPECT_EQ(p.common().get("transitionColour").stringOr(""), "White");
    EXPECT_TRUE(p.sceneBranch("alpha").get("unsaved").isNil());
    EXPECT_DOUBLE_EQ(p.commonVolatile().get("session").asNumber(), 7);
    // What volatileScene() wrote is found under "volatile" in the branch of alpha. It survives,
    // although the "unsaved" value beside it in the same branch is dropped.
    EXPECT_TRUE(p.sceneBranch("alpha").get("volatile").get("seen").asBool());
    EXPECT_TRUE(e->log().contains("scene", "reload gamma"));
    // No save was made on the way: the file still holds the saved game.
    const std::string saved = testutil::TempDir::read(savePath);
    EXPECT_EQ(saved.find("transitionColour"), std::string::npos);
    EXPECT_NE(saved.find("coins"), std::string::npos);
}

// Every scene start records the scene the game is saved in ("theScene" of the
// engine branch); a launch resumes in the game's override "saveScene" when it
// is set, else in that scene, read when asked for, so an override written or
// cleared during a scene counts at once and across a relaunch.
TEST_F(EngineFixture, TheResumeSceneIsTheOverrideWhenSetElseTheSceneSavedIn) {
    {
        auto e = make();
        EXPECT_EQ(e->persistence().resumeScene(), "");  // a new game: nothing to resume
        e->loadScene("alpha");
        EXPECT_EQ(e->persistence().engineBranch().get("theScene").stringOr(""), "alpha");
        EXPECT_EQ(e->persistence().resumeScene(), "alpha");
        e->switchScene("beta");
        e->frame();
        EXPECT_EQ(e->persistence().resumeScene(), "beta");
        e->persistence().save();
    }
    {
        auto relaunched = make();
        EXPECT_EQ(relaunched->persistence().resumeScene(), "beta");
        relaunched->loadScene("alpha");
        relaunched->persistence().engineBranch().set("saveScene", "gamma");
        EXPECT_EQ(relaunched->persistence().resumeScene(), "gamma");  // set during the scene: at once
        relaunched->switchScene("beta");
        // The switch still records beta in theScene while the override is set. The two are kept
        // side by side, so clearing the override later has a current scene to fall back to.
        relaunched->frame();
        EXPECT_EQ(relaunched->persistence().engineBranch().get("theScene").stringOr(""), "beta");
        EXPECT_EQ(relaunched->persistence().resumeScene(), "gamma");
        relaunched->persistence().save();
    }
    {
        auto relaunched = make();
        EXPECT_EQ(relaunched->persistence().resumeScene(), "gamma");
        relaunched->loadScene("beta");
        EXPECT_EQ(relaunched->persistence().resumeScene(), "gamma");
        // Cleared in a scene entered while it was set: the scene saved in.
        relaunched->persistence().engineBranch().set("saveScene", Value());
        EXPECT_EQ(relaunched->persistence().resumeScene(), "beta");
        relaunched->switchScene("alpha");
        relaunched->frame();
        relaunched->persistence().engineBranch().set("saveScene", "beta");
        relaunched->persistence().engineBranch().set("saveScene", "");  // an empty name clears it too
        relaunched->persistence().save();
    }
    // The last launch saved with alpha as its scene and an empty override, so alpha is resumed and
    // not an empty name.
    EXPECT_EQ(make()->persistence().resumeScene(), "alpha");
}

// The scene left is remembered at every switch and reload (a reload of the
// running scene names itself); a launch's first scene has none, and a load
// that is refused leaves it as it was.
TEST_F(EngineFixture, LastSceneNameIsTheSceneLeftAtTheLastSwitchOrReload) {
    auto e = make();
    std::vector<std::string> seenAtStart;
    // The name is read inside start(), which shows that it is already up to date when the new
    // scene's script first runs.
    for (const char* s : {"alpha", "beta", "gamma"})
        trace.onStart[s] = [&seenAtStart](Engine& engine) { seenAtStart.push_back(engine.lastSceneName()); };
    EXPECT_EQ(e->lastSceneName(), "");
    e->loadScene("alpha");
    e->switchScene("beta");
    e->frame();
    e->reloadGameAndGoToScene("beta");
    e->frame();
    e->switchScene("gamma", true);
    e->frame();
    // This refused load comes between two recorded starts. Had it changed the name, the check
    // below would find gamma, the running scene, instead of beta.
    EXPECT_THROW(e->loadScene("nowhere"), DataError);
    EXPECT_EQ(e->lastSceneName(), "beta");
    e->reloadGameAndGoToScene("alpha");
    e->frame();
    // One entry per start: none for the first alpha, alpha on entering beta, beta for the reload
    // of beta into itself, beta again for gamma, and gamma for the final reload to alpha.
    EXPECT_EQ(seenAtStart, (std::vector<std::string>{"", "alpha", "beta", "beta", "gamma"}));
    // A new launch starts again from nothing, whatever the save holds.
    e->persistence().save();
    auto relaunched = make();
    relaunched->loadScene("gamma");
    EXPECT_EQ(relaunched->lastSceneName(), "");
}

// A chapter that switched automatic saving off and was left through a reload
// (the pause menu's quit) must not leave the rest of the launch unsaved: the
// reload is a relaunch and saves at switches again.
TEST_F(EngineFixture, AReloadSwitchesAutomaticSavingOnAgain) {
    auto e = make();
    e->loadScene("alpha");
    // Puts a file on disk before coins is set, so the check below reads a real save without coins
    // and not merely a missing file.
    e->persistence().save();
    e->persistence().setAutoSave(false);
    e->persistence().common().set("coins", 1);
    e->switchScene("beta");
    e->frame();
    // A second engine on the same path serves as the reader of the file; the first one goes on
    // running.
    EXPECT_TRUE(make()->persistence().common().get("coins").isNil()) << "no save while it is off";
    e->reloadGameAndGoToScene("alpha");
    e->frame();
    EXPECT_TRUE(e->persistence().autoSave());
    e->persistence().common().set("coins", 2);
    e->switchScene("gamma");
    e->frame();
    EXPECT_EQ(make()->persistence().common().get("coins").asNumber(), 2) << "the switch after the reload saved";
}

TEST_F(EngineFixture, ReloadWithoutASaveFileStartsFromAnEmptyTree) {
    auto e = make();
    e->loadScene("alpha");
    e->persistence().common().set("coins", 5);
    // No save was ever written, so the reload has no file to read. It drops the unsaved coins and
    // must not create a file on the way.
    e->reloadGameAndGoToScene("beta");
    e->frame();
    EXPECT_EQ(e->sceneName(), "beta");
    EXPECT_TRUE(e->persistence().common().get("coins").isNil());
    EXPECT_FALSE(std::filesystem::exists(savePath));
}

TEST_F(EngineFixture, BrokenSaveFileStopsTheLaunchAndStaysAsItWas) {
    // JSON cut off in the middle. Construction must fail with the path of the file in the message,
    // and the text must stay as it was, so that a player's damaged save is not overwritten.
    const std::string text = "{\"version\": 1, \"scenes\": {";
    dir.write("save.json", text);
    try {
        make();
        FAIL() << "a broken save file was accepted";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find(savePath), std::string::npos) << err.what();
    }
    EXPECT_EQ(testutil::TempDir::read(savePath), text);
}

TEST_F(EngineFixture, PauseStopsTimerUpdateButNotInputOrTheEngine) {
    auto e = make();
    e->loadScene("alpha");
    Entity& lamp = e->scene()->get("Lamp");
    int presses = 0;
    InputDriver::ScreenListener l;
    l.press = [&](int) { ++presses; };
    e->input().addScreenListener(l);
    e->setLuaGamePaused(true);
    EXPECT_TRUE(e->isLuaGamePaused());
    // The fade of 0.2 s and the press due at 0.1 s both fall within the five frames run below, so
    // they show that the entities and the input go on during the pause.
    lamp.doFade(0, 0.2);
    e->input().queuePress(0.1, 0, {1, 1, 0});
    e->runFor(0.25);
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "timer alpha"), 0);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(lamp.getAlpha(), 0);
    e->setLuaGamePaused(false);
    e->frame();
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "timer alpha"), 1);
}

TEST_F(EngineFixture, RunForEndsEvenWhenTimeIsFrozen) {
    auto e = make();
    e->loadScene("alpha");
    e->time().setTimeScale(0);
    // One second at 20 fps is 20 frames, counted before scaling. Waiting for the game clock
    // instead would never end, since it stands at 0.
    e->runFor(1);
    EXPECT_EQ(e->frameNumber(), 20u);
    EXPECT_DOUBLE_EQ(e->time().getRunningTimeInSeconds(), 0);
}

TEST(RunLength, FramesAreCountedWithoutWrappingAndBoundedByTheLimit) {
    struct Case {
        double seconds, fps;
        // nullopt means that the run is refused. The limit itself is still allowed, and one second
        // more, 30 frames at this rate, is not. A part of a frame counts as a whole one: 0.01 s at
        // 30 fps is 0.3 of a frame and gives 1.
        std::optional<std::uint64_t> frames;
    };
    const std::vector<Case> cases = {
        {10, 30, 300},
        {0, 30, 0},
        {0.01, 30, 1},
        {static_cast<double>(kMaxRunFrames) / 30, 30, kMaxRunFrames},
        {static_cast<double>(kMaxRunFrames) / 30 + 1, 30, std::nullopt},
        {1e20, 30, std::nullopt},   // more frames than 64 bits hold: was 0 frames
        {6e17, 30, std::nullopt},   // fits 64 bits: was a run without end
        {10, 1e308, std::nullopt},  // a frame length that rounds the count to infinity
        {1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.fps));
        // A rate of 0 is passed on as a frame length of 0, which avoids the division here and
        // tests that framesToRun() refuses such a length.
        EXPECT_EQ(framesToRun(c.seconds, c.fps > 0 ? 1.0 / c.fps : 0), c.frames);
    }
}

TEST_F(EngineFixture, ARunBeyondTheFrameLimitIsRefusedBeforeAnyFrame) {
    auto e = make();
    e->loadScene("alpha");
    // The last value is the limit taken as seconds: at 20 fps it asks for twenty times the frames
    // allowed. frameNumber() staying at 0 shows that the length is checked before the run begins.
    for (double seconds : {1e20, 6e17, static_cast<double>(kMaxRunFrames)}) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(e->runFor(seconds), GameError);
        EXPECT_EQ(e->frameNumber(), 0u);
    }
}

TEST_F(EngineFixture, CommonPackageMergesOnce) {
    auto e = make();
    // A package is merged into the running scene, so asking for one before any scene is loaded is
    // an error.
    EXPECT_THROW(e->loadCommonPackage("Sky"), GameError);
    e->loadScene("alpha");
    e->loadCommonPackage("Sky");
    // The repeated call is accepted but does nothing, as the single "package Sky" line in the log
    // shows.
    e->loadCommonPackage("Sky");
    EXPECT_NE(e->scene()->find("Cloud"), nullptr);
    EXPECT_EQ(e->log().texts("scene"), (std::vector<std::string>{"load alpha", "package Sky"}));
    EXPECT_THROW(e->loadCommonPackage("Nope"), DataError);
}

// A package is read once per launch and merged into every scene that asks for
// it; a broken one is refused each time it is asked for.
TEST_F(EngineFixture, APackageReadOnceServesEveryScene) {
    auto e = make();
    e->loadScene("alpha");
    e->loadCommonPackage("Sky");
    // Changes the merged entity, not the package. If the stored data were shared with it, the
    // Cloud in gamma would come up half transparent and marked as touched.
    e->scene()->get("Cloud").setAlpha(0.5);
    e->scene()->get("Cloud").data.set("touched", true);
    e->loadScene("gamma");
    e->loadCommonPackage("Sky");
    ASSERT_NE(e->scene()->find("Cloud"), nullptr);
    EXPECT_EQ(e->scene()->get("Cloud").getAlpha(), 1.0);  // a fresh entity from the same data
    EXPECT_TRUE(e->scene()->get("Cloud").data.get("touched").isNil());
    dir.write("packages/Rain.json", "{\"entities\": [");
    // Makes the name Rain known to the index. The later rewrite of the same file needs no rescan,
    // since the name is already listed.
    e->dataIndex().rescan();
    EXPECT_THROW(e->loadCommonPackage("Rain"), DataError);
    // Asked for twice to show that the failed read is not remembered as loaded, which would let
    // the second call pass without an error.
    EXPECT_THROW(e->loadCommonPackage("Rain"), DataError);
    // With the file mended, the same launch can load the package, so a failed read is not kept as
    // a lasting refusal either.
    dir.write("packages/Rain.json", R"({"entities": [{"name": "Drop", "kind": "sprite"}]})");
    e->loadCommonPackage("Rain");
    EXPECT_NE(e->scene()->find("Drop"), nullptr);
}

TEST_F(EngineFixture, EngineStateAndLogClock) {
    auto e = make();
    e->loadScene("alpha");
    e->setMoonSegment(4);
    EXPECT_EQ(e->moonSegment(), 4);
    // Segment 4 is accepted and 8 is not; the refusal is an assertion and not a DataError, as the
    // value comes from a caller and not from a data file.
    EXPECT_THROW(e->setMoonSegment(8), AssertionFailure);
    e->runFor(0.5);
    e->takeScreenshotForSave();
    EXPECT_EQ(e->screenshotsTaken(), 1);
    ASSERT_FALSE(e->log().lines().empty());
    // The screenshot is the last thing done, so its line must be the last in the log, stamped with
    // the 0.5 s that have run.
    const auto& last = e->log().lines().back();
    EXPECT_EQ(last.channel, "save");
    EXPECT_EQ(last.text, "save screenshot");
    EXPECT_NEAR(last.time, 0.5, 1e-9);
}

}  // namespace
}  // namespace zorv
