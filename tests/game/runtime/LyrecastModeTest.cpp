/*
 * Checks the per-scene LyrecastMode object: its on/off state, the hooks it raises and its unlock
 * flag. Setting up the object repeatedly within a scene gives the same instance, and a scene
 * switch brings a new one, so the active state ends with the scene. The unlock flag lives in the
 * common part of the save instead and outlasts both scene switches and relaunches.
 */
#include "game/runtime/LyrecastMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "game/runtime/Callbacks.h"
#include "ScenePairRig.h"

using namespace lyrecast;

namespace {

// The registry comes from the base fixture, so the mode is registered after its SetUp and before a
// test loads a scene.
struct LyrecastModeTest : scenetest::ScenePairRig {
    void SetUp() override {
        ScenePairRig::SetUp();
        registerLyrecastMode(registry);
    }
};

TEST_F(LyrecastModeTest, OneObjectPerSceneRaisingEachChangeOnce) {
    Runtime& meadow = load("fixturemeadow");
    auto mode = meadow.setupObject<LyrecastMode>("LyrecastMode");
    EXPECT_FALSE(mode->active());
    EXPECT_FALSE(mode->canActivateMode()) << "a new game has the mode locked";
    EXPECT_FALSE(mode->getStartTime().has_value());

    std::vector<std::string> heard;
    hookFunction(mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([&] { heard.push_back("start 1"); }));
    // A second hook on the same event is added to the first and does not replace it; they run in
    // the order they were hooked.
    hookFunction(mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([&] { heard.push_back("start 2"); }));
    hookFunction(mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([&] { heard.push_back("stop"); }));
    hookFunction(mode.get(), &LyrecastMode::onRabbitKilled, zorv::Fn<void(int)>([&](int n) {
                     heard.push_back("rabbits " + std::to_string(n));
                 }));
    hookFunction(mode.get(), &LyrecastMode::onPuzzleAdvanced, zorv::Fn<void()>([&] { heard.push_back("advanced"); }));
    hookFunction(mode.get(), &LyrecastMode::onPuzzleResetted, zorv::Fn<void()>([&] { heard.push_back("resetted"); }));

    // Moves the clock on, so that the start time is not simply that of a freshly loaded scene.
    engine->runFor(0.5);
    mode->setIsInLyrecastMode(true);
    // Setting the state it already has raises nothing: "start 1" and "start 2" appear once each in
    // the list below.
    mode->setIsInLyrecastMode(true);
    EXPECT_TRUE(mode->active());
    ASSERT_TRUE(mode->getStartTime().has_value());
    // No frame runs between the start and this check, so the two times are equal.
    EXPECT_DOUBLE_EQ(*mode->getStartTime(), meadow.currentTime());

    // A further request of the scene: the same object, still in the mode.
    auto again = meadow.setupObject<LyrecastMode>("LyrecastMode");
    EXPECT_EQ(again, mode);
    EXPECT_TRUE(again->active());
    EXPECT_EQ(LyrecastMode::of(meadow), mode);

    mode->advancePuzzle();
    mode->resetPuzzle();
    mode->rabbitKilled(3);
    mode->setIsInLyrecastMode(false);
    mode->setIsInLyrecastMode(false);
    EXPECT_FALSE(mode->getStartTime().has_value());
    EXPECT_EQ(heard, (std::vector<std::string>{"start 1", "start 2", "advanced", "resetted", "rabbits 3", "stop"}));

    // Scripted callers: only true or false.
    EXPECT_THROW(mode->setIsInLyrecastMode(zorv::Value(1)), zorv::AssertionFailure);
    EXPECT_THROW(mode->setIsInLyrecastMode(zorv::Value("true")), zorv::AssertionFailure);
    EXPECT_THROW(mode->setIsInLyrecastMode(zorv::Value()), zorv::AssertionFailure);
    mode->setIsInLyrecastMode(zorv::Value(true));
    EXPECT_TRUE(mode->active());

    // A scene switch ends the mode: the next scene has its own object.
    std::weak_ptr<LyrecastMode> old = mode;
    // Both shared pointers have to go, or the test itself would keep the old object alive and the
    // expiry check would fail.
    mode.reset();
    again.reset();
    Runtime& cabin = switchTo("fixturecabin");
    EXPECT_TRUE(old.expired());
    auto fresh = cabin.setupObject<LyrecastMode>("LyrecastMode");
    EXPECT_FALSE(fresh->active());
    EXPECT_FALSE(fresh->getStartTime().has_value());
}

TEST_F(LyrecastModeTest, UnlockIsSavedAcrossScenesAndLaunches) {
    Runtime& meadow = load("fixturemeadow");
    auto mode = LyrecastMode::of(meadow);
    mode->start();
    // Starting the mode object does not unlock it; that takes the explicit call below.
    EXPECT_FALSE(mode->canActivateMode());
    mode->unlockLyrecastMode();
    EXPECT_TRUE(mode->canActivateMode());
    EXPECT_EQ(save().common().get(LyrecastMode::kUnlockedKey), zorv::Value(true));
    EXPECT_NE(save().serialise().find("\"LyrecastMode_unlocked\""), std::string::npos) << "written to the save file";

    Runtime& cabin = switchTo("fixturecabin");
    EXPECT_TRUE(cabin.setupObject<LyrecastMode>("LyrecastMode")->canActivateMode());

    save().relaunch();
    Runtime& meadowAgain = switchTo("fixturemeadow");
    EXPECT_TRUE(meadowAgain.setupObject<LyrecastMode>("LyrecastMode")->canActivateMode());

    // A damaged flag is named, and left as it is.
    save().common().set(LyrecastMode::kUnlockedKey, "yes");
    try {
        // start() reads the stored flag and accepts no text in place of a boolean. The error gives
        // the full key, and the bad value is not overwritten.
        LyrecastMode::of(meadowAgain)->start();
        ADD_FAILURE() << "no error";
    } catch (const zorv::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("common.LyrecastMode_unlocked"), std::string::npos) << e.what();
    }
    EXPECT_EQ(save().common().get(LyrecastMode::kUnlockedKey), zorv::Value("yes"));
}

}  // namespace
