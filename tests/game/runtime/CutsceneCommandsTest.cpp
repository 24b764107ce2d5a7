/*
 * Runs cutscene commands through an engine and checks what reaches a fake camera and the crop
 * bars. The scene file holds the actions, the tests put them on a thread called "cine", and
 * allowCameraControl or allowCropBars registers the commands on that thread before frames are
 * stepped. RecordingCamera then shows which calls came and in what order. The second half drives
 * CropBars through loadCropBars, setLevel and setMode and reads the positions of the bar entities
 * back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/ScreenRig.h"

using namespace lyrecast;

namespace {

// A camera that writes down every call.
struct RecordingCamera : CameraControl {
    std::vector<std::string> calls;
    // Differs from the Focus entity's place (5, 5), so a move of the focus to the camera can be
    // seen.
    zorv::Vector3 position{70, 80, 0};
    double shakeSpeed = 0.3, shakeRange = 6.0;

    zorv::Vector3 getPosition() const override { return position; }
    // std::to_string prints a double with six decimals, which is why an intensity of 2 is expected
    // as "2.000000".
    void doIncreasedShake(double i, double s) override {
        calls.push_back("shake " + std::to_string(i) + " " + std::to_string(s));
    }
    void setShakeSpeed(double s) override {
        shakeSpeed = s;
        calls.push_back("speed");
    }
    void setShakeRange(double r) override {
        shakeRange = r;
        calls.push_back("range");
    }
    // The focus position is written down at the moment of the call, so the text shows whether the
    // focus was moved before cinema mode began. The flags print as digits in parameter order:
    // interactive false, leading false, trailing true gives "001".
    void startCinemaMode(zorv::Entity* focus, bool interactive, bool leading, bool trailing) override {
        calls.push_back("cinema " + (focus ? focus->name() : std::string("-")) + " " + std::to_string(interactive) +
                        std::to_string(leading) + std::to_string(trailing) + " at " + focus->getPosition().toString());
    }
    void startUserMode() override { calls.push_back("user"); }
    void reinitZoom() override { calls.push_back("reinitZoom"); }
    void startUserZoom() override { calls.push_back("zoomOn"); }
    void stopUserZoom() override { calls.push_back("zoomOff"); }
    void setZoom(int level) override { calls.push_back("zoom " + std::to_string(level)); }
    void restoreShakeSettings() override { calls.push_back("restoreShake"); }
};

// An action calling one command with an argument record.
std::string commandAction(const std::string& name, const std::string& command, const std::string& args) {
    // The args text is pasted in unquoted and has to be a JSON object already. The result is one
    // "name": {...} member without a comma, so the caller joins several of them with commas.
    return "\"" + name + R"(": {"elements": [{"type": "command", "params": {"command": ")" + command +
           R"(", "args": )" + args + "}}]}";
}

// Loads a scene whose actions are named after the test cases. The scene has to be written before
// the engine loads it. The camera is held here by shared pointer so that a test can drop it.
struct CommandsFixture : ::testing::Test, screentest::ScreenRig {
    std::shared_ptr<RecordingCamera> camera = std::make_shared<RecordingCamera>();

    CommandsFixture() {
        writeScene("set", R"({"entities": [{"name": "Focus", "kind": "sprite", "position": [5, 5]}],
          "actions": {)" + commandAction("shake", "shortShakeCamera", R"({"intensity": 2, "duration": 0.5})") + "," +
                              commandAction("shakeNoDuration", "shortShakeCamera", R"({"intensity": 2})") + "," +
                              commandAction("rangeOnly", "setCameraSettings", R"({"shakeRange": 9})") + "," +
                              commandAction("both", "setCameraSettings", R"({"shakeRange": 1, "shakeSpeed": 2})") + "," +
                              commandAction("cinema", "startCinemaCamera", R"({"focus": "Focus"})") + "," +
                              commandAction("cinemaFull", "startCinemaCamera",
                                            R"({"focus": "Focus", "interactive": true, "leading": true, "trailing": false, "initFocus": false})") +
                              "," + commandAction("cinemaNoFocus", "startCinemaCamera", "{}") + "," +
                              commandAction("cinemaMissing", "startCinemaCamera", R"({"focus": "Ghost"})") + "," +
                              commandAction("user", "restoreUserCamera", "{}") + "," +
                              commandAction("zoomOn", "enableCameraZoom", "{}") + "," +
                              commandAction("zoomOff", "disableCameraZoom", "{}") + "," +
                              commandAction("zoom", "setCameraZoom", R"({"level": 3})") + "," +
                              commandAction("zoomBad", "setCameraZoom", R"({"level": "close"})") + "," +
                              commandAction("restore", "restoreCameraShake", "{}") + "," +
                              commandAction("crop", "setCropLevel", R"({"level": 1})") + "," +
                              commandAction("cropNoLevel", "setCropLevel", "{}") + "}}");
        makeEngine(20);
        engine->loadScene("set");
    }

    // Commands may be registered after this returns: setCurrent only queues the action, and its
    // command element runs in a later frame. That is what lets callers pass play(...) straight
    // into allowCameraControl.
    zorv::CutsceneThread& play(const std::string& action) {
        zorv::CutsceneThread& t = scene().cutscenes().createThread("cine");
        t.setCurrent(action);
        return t;
    }
};

}  // namespace

TEST_F(CommandsFixture, CameraCommandsReachTheCameraGiven) {
    zorv::CutsceneThread& t = scene().cutscenes().createThread("cine");
    allowCameraControl(rt(), t, camera);
    for (const char* name : {"shortShakeCamera", "setCameraSettings", "startCinemaCamera", "restoreUserCamera",
                             "enableCameraZoom", "disableCameraZoom", "setCameraZoom", "restoreCameraShake"})
        EXPECT_TRUE(t.hasCommand(name)) << name;

    // Expected calls for each action. "both" lists shakeRange first in its JSON, yet the speed is
    // set before the range, so the order comes from the command and not from the record.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"shake", {"shake 2.000000 0.500000"}},
        {"rangeOnly", {"range"}},
        {"both", {"speed", "range"}},
        {"cinema", {"cinema Focus 001 at (70, 80, 0)"}},    // moved to the camera first, defaults
        {"cinemaFull", {"cinema Focus 110 at (70, 80, 0)"}},  // not moved again: initFocus false
        {"user", {"user", "reinitZoom"}},
        {"zoomOn", {"zoomOn"}},
        {"zoomOff", {"zoomOff"}},
        {"zoom", {"zoom 3"}},
        {"restore", {"restoreShake"}},
    };
    // The order of the cases matters: "cinema" leaves Focus at (70, 80, 0), and "cinemaFull" finds
    // it still there. The log is cleared on each pass, while the position and the shake values
    // carry over.
    for (const auto& [action, calls] : cases) {
        SCOPED_TRACE(action);
        camera->calls.clear();
        t.setCurrent(action);
        engine->runFor(0.1);
        EXPECT_EQ(camera->calls, calls);
    }
    // Left by "both", the last case to set them; it replaced the range of 9 from "rangeOnly". The
    // fake's restoreShakeSettings logs a line and does not touch the numbers.
    EXPECT_DOUBLE_EQ(camera->shakeSpeed, 2);
    EXPECT_DOUBLE_EQ(camera->shakeRange, 1);
}

TEST_F(CommandsFixture, OnlyTheGivenShakeSettingChanges) {
    allowCameraControl(rt(), play("rangeOnly"), camera);
    engine->runFor(0.1);
    EXPECT_DOUBLE_EQ(camera->shakeRange, 9);
    EXPECT_DOUBLE_EQ(camera->shakeSpeed, 0.3);
}

TEST_F(CommandsFixture, FocusMovesToTheCameraOnlyWithInitFocus) {
    // The action with initFocus false has to go first, while Focus is still at (5, 5). After
    // "cinema" it would already stand at the camera and the check would prove nothing.
    allowCameraControl(rt(), play("cinemaFull"), camera);
    engine->runFor(0.1);
    EXPECT_EQ(scene().get("Focus").getPosition(), zorv::Vector3(5, 5)) << "initFocus false leaves it";
    // No second registration here: the "cine" thread still has the commands from the call above.
    play("cinema");
    engine->runFor(0.1);
    EXPECT_EQ(scene().get("Focus").getPosition(), zorv::Vector3(70, 80));
}

TEST_F(CommandsFixture, MissingOrWrongArgumentsStopTheGame) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"shakeNoDuration", "'duration' is required"},
        {"cinemaNoFocus", "'focus' is required"},
        {"zoomBad", "'level' must be a number"},
        {"cropNoLevel", "'level' is required"},
    };
    for (const auto& [action, text] : cases) {
        SCOPED_TRACE(action);
        zorv::CutsceneThread& t = play(action);
        // Both command sets are registered because the cases mix camera actions with a crop
        // action.
        allowCameraControl(rt(), t, camera);
        allowCropBars(rt(), t);
        try {
            engine->runFor(0.1);
            // Reached only if the frames ran without throwing. It marks the test as failed but
            // lets the remaining cases go on.
            ADD_FAILURE() << "no assertion";
        } catch (const zorv::AssertionFailure& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
        // Drops the action that threw, so that it is not still on the thread when the next case
        // steps frames.
        t.clear();
    }
    EXPECT_TRUE(camera->calls.empty()) << "nothing reached the camera";

    // A focus entity the scene does not have.
    allowCameraControl(rt(), play("cinemaMissing"), camera);
    EXPECT_THROW(engine->runFor(0.1), zorv::GameError);
}

TEST_F(CommandsFixture, ACommandAfterTheCameraIsGoneIsAnError) {
    allowCameraControl(rt(), play("zoom"), camera);
    // The fixture holds the last owning pointer, so this destroys the camera. The registered
    // commands must not keep it alive, and have to notice its absence when they run.
    camera.reset();
    EXPECT_THROW(engine->runFor(0.1), zorv::GameError);
}

TEST_F(CommandsFixture, CropLevelCommandSlidesTheBars) {
    zorv::CutsceneThread& t = play("crop");
    std::shared_ptr<CropBars> bars = allowCropBars(rt(), t);
    ASSERT_TRUE(t.hasCommand("setCropLevel"));
    // The default initial level -1 is placed at once: a tenth of the width further out.
    EXPECT_NEAR(scene().get("CropBars_bar1").getPosition().x, -1024 - 102.4, 1e-9);
    EXPECT_NEAR(scene().get("CropBars_bar2").getPosition().x, 1024 + 102.4, 1e-9);
    EXPECT_FALSE(bars->thread().isPlaying());
    engine->runFor(1.0);
    EXPECT_DOUBLE_EQ(bars->level(), 1);
    // The top bar's x is -1024 + level * 102.4, and the bottom bar mirrors it. Level -1 gives
    // -1126.4 and level 1 gives -921.6, so the slide covers 204.8 units within the second.
    EXPECT_NEAR(scene().get("CropBars_bar1").getPosition().x, -1024 + 102.4, 1e-9);
    EXPECT_NEAR(scene().get("CropBars_bar2").getPosition().x, 1024 - 102.4, 1e-9);
}

// ------------------------------------------------------------------ CropBars

namespace {

// The scene itself holds no bars: topX and bottomX work only once loadCropBars has added them.
struct CropBarsFixture : ::testing::Test, screentest::ScreenRig {
    CropBarsFixture() { writeScene("stage", R"({"entities": [{"name": "Rock", "kind": "sprite"}]})"); }
    double topX() const { return scene().get("CropBars_bar1").getPosition().x; }
    double bottomX() const { return scene().get("CropBars_bar2").getPosition().x; }
};

}  // namespace

TEST_F(CropBarsFixture, AnInitialModeJumpsThenLaterLevelsSlide) {
    makeEngine(20);
    engine->loadScene("stage");
    auto bars = loadCropBars(rt(), CropMode{std::string("RezuzeCamera")});
    EXPECT_NEAR(topX(), 102.4 - 1024, 1e-9) << "placed at level 1 without sliding";
    EXPECT_NEAR(bottomX(), 1024 - 102.4, 1e-9);
    EXPECT_FALSE(bars->thread().isPlaying());
    EXPECT_EQ(bars->thread().name(), "CropBars");

    // Both moves are on the thread as soon as setLevel returns, before any frame has run.
    bars->setLevel(0);
    EXPECT_EQ(bars->thread().playing(), (std::vector<std::string>{"CropBars_MoveTop", "CropBars_MoveBottom"}));
    // 0.3 s falls in the middle of the slide, so the positions lie strictly between level 1 and
    // level 0. The further 0.5 s below is enough to finish it.
    engine->runFor(0.3);
    EXPECT_GT(topX(), -1024);
    EXPECT_LT(topX(), 102.4 - 1024) << "both bars slide together";
    EXPECT_LT(bottomX(), 1024);
    engine->runFor(0.5);
    EXPECT_NEAR(topX(), -1024, 1e-9);
    EXPECT_NEAR(bottomX(), 1024, 1e-9);
    EXPECT_DOUBLE_EQ(scene().get("CropBars_bar1").getPosition().z, -120) << "the depth stays";
}

TEST_F(CropBarsFixture, ModesLevelsAndTheWidthAdjustment) {
    // Either name alone gives 0.4 and the two joined give 1.0. "disable" and the empty name both
    // end at -1, the level out of view.
    EXPECT_DOUBLE_EQ(CropBars::levelOfMode("Rezuze"), 0.4);
    EXPECT_DOUBLE_EQ(CropBars::levelOfMode("Camera"), 0.4);
    EXPECT_DOUBLE_EQ(CropBars::levelOfMode("RezuzeCamera"), 1.0);
    EXPECT_DOUBLE_EQ(CropBars::levelOfMode("disable"), -1);
    EXPECT_DOUBLE_EQ(CropBars::levelOfMode(""), -1);

    makeEngine(20, "", "Android");  // width adjustment -64
    engine->loadScene("stage");
    // A number is no mode name: the bars are placed at once at level -1.
    auto bars = loadCropBars(rt(), CropMode{0.4});
    EXPECT_DOUBLE_EQ(bars->level(), -1);
    // The adjustment shortens the base distance from 1024 to 960. With level -1 the top bar stands
    // at -960 - 102.4 = -1062.4 and the bottom bar at the same distance on the other side.
    EXPECT_NEAR(topX(), -102.4 - (1024 - 64), 1e-9);
    EXPECT_NEAR(bottomX(), (1024 - 64) + 102.4, 1e-9);
    EXPECT_FALSE(bars->thread().isPlaying());
    bars->setMode("Camera");
    EXPECT_TRUE(bars->thread().isPlaying()) << "a later mode slides";
    // level() gives the target as soon as the mode is set, while the bars are still on their way.
    EXPECT_DOUBLE_EQ(bars->level(), 0.4);
}

TEST_F(CropBarsFixture, WithoutAModeTheBarsSlideOutOfView) {
    makeEngine(20);
    engine->loadScene("stage");
    zorv::CutsceneThread& own = scene().cutscenes().createThread("mine");
    auto bars = loadCropBars(rt(), {}, &own);
    // A thread handed in by the caller is used in place of one named "CropBars".
    EXPECT_EQ(&bars->thread(), &own);
    EXPECT_TRUE(own.isPlaying()) << "no jump without an initial mode";
    engine->runFor(1.0);
    EXPECT_NEAR(topX(), -1024 - 102.4, 1e-9);
    EXPECT_NEAR(bottomX(), 1024 + 102.4, 1e-9);
}
