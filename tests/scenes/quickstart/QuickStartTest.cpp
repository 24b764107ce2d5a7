// The start-up scene: where a launch goes, from the save it finds.
#include <gtest/gtest.h>

#include <string>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "scenes/quickstart/QuickStart.h"

namespace {

using zorv::Value;

struct QuickStart : scenerig::SceneRig {
    // The load only starts the launch; the frames after it let quickstart switch to the scene it
    // picks, so the tests can check the destination.
    void launch() {
        engine->loadScene(lyrecast::kQuickStartScene);
        frames(3);
    }
    void saveScene(Value scene) { engine->persistence().engineBranch().set("theScene", scene); }
};

// The empty last scene name shows that quickstart does not count as a scene the player came from.
// Opening the title also leaves theScene unset.
TEST_F(QuickStart, WithNoSavedSceneTheTitleOpensAsTheLaunchsFirstScene) {
    launch();
    EXPECT_TRUE(engine->log().contains("scene", "switch quickstart -> titlescreen"));
    EXPECT_EQ(engine->sceneName(), "titlescreen");
    EXPECT_EQ(engine->lastSceneName(), "");
    EXPECT_TRUE(engine->persistence().engineBranch().get("theScene").isNil());
}

// The saved volume is a percentage and the audio driver's is a fraction, so 40 is expected back as
// 0.4.
TEST_F(QuickStart, ASavedSceneIsResumedWithThePlayersSound) {
    saveScene(Value(std::string("fixtureexita")));
    engine->persistence().common().set("userMusicVolume", Value(40.0));
    engine->persistence().common().set("userLanguage", Value(std::string("Japanese")));
    launch();
    EXPECT_TRUE(engine->log().contains("scene", "switch quickstart -> fixtureexita"));
    EXPECT_EQ(engine->sceneName(), "fixtureexita");
    EXPECT_EQ(engine->lastSceneName(), "");
    EXPECT_DOUBLE_EQ(engine->audio().userVolume(zorv::AudioDriver::Category::Music), 0.4);
    EXPECT_EQ(engine->getLanguage(), "Japanese");
}

// The stars stand for the rest of the save: falling back to the title must not wipe them, nor
// leave a sound restore pending.
TEST_F(QuickStart, ASavedSceneTheDataDoesNotKnowOpensTheTitleAndKeepsTheSave) {
    saveScene(Value(std::string("oldvalley")));
    engine->persistence().common().set("stars", Value(5.0));
    launch();
    EXPECT_TRUE(engine->log().contains("log", "unknown saved scene 'oldvalley': opening the title"));
    EXPECT_EQ(engine->sceneName(), "titlescreen");
    EXPECT_EQ(engine->persistence().common().get("stars").numberOr(0), 5);
    EXPECT_FALSE(engine->restoreSoundOnNextScene());
}

TEST_F(QuickStart, ASavedFrontEndSceneOrAMalformedOneCountsAsNone) {
    // One value is a real scene name that is not resumed, the other a number where a name belongs.
    for (Value saved : {Value(std::string("titlescreen")), Value(12.0)}) {
        SCOPED_TRACE(saved.toString());
        // Each round gets its own launch, set up before the save is written, so the second does
        // not begin from the title the first opened.
        relaunch();
        saveScene(saved);
        launch();
        EXPECT_EQ(engine->sceneName(), "titlescreen");
    }
}

}  // namespace
