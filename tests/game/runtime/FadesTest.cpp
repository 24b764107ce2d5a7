/*
 * Follows a scene change through its two halves: fadeToScene covers the old scene and requests the
 * switch, and transitionScene uncovers the new one. The halves share the colour name stored in the
 * save under kTransitionColourKey, so the tests read that value, the alpha of the Fade_ entities
 * and the cutscene threads between frames. The "north" scene calls transitionScene in its start
 * routine and records when things happened. Error cases check that a refused call leaves the save
 * and the scene as they were.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Time.h"
#include "game/runtime/Fades.h"
#include "game/runtime/ScreenRig.h"

using namespace lyrecast;

namespace {

struct FadesFixture : ::testing::Test, screentest::ScreenRig {
    std::vector<std::string> journal;
    // Empty until the moment in question has come, so a test can tell "did not happen" from a time
    // of zero.
    std::optional<double> loadedAt, routineAt, fadeInAt;
    // Lies outside the alpha range of 0 to 1, so a routine that never ran cannot be taken for a
    // measured value.
    double alphaAtRoutine = -1;

    FadesFixture() {
        writeScene("south", R"({"entities": [{"name": "Door", "kind": "sprite"}]})");
        writeScene("north", R"({"entities": [{"name": "Well", "kind": "sprite"}]})");
        writeScene("east", R"({"entities": [{"name": "Gate", "kind": "sprite"}]})");
        registry.replaceScene("south", [this](Runtime&) { journal.push_back("south start"); });
        registry.replaceScene("east", [this](Runtime&) { journal.push_back("east start"); });
        // The incoming scene ends its start with the fade-in and records its timing.
        registry.replaceScene("north", [this](Runtime& rt) {
            journal.push_back("north start");
            loadedAt = rt.currentTime();
            Runtime* r = &rt;
            // This runs about 0.1 s after the scene's start function has returned, so it takes the
            // runtime's address by value and reads the clock and the alpha at that later time.
            transitionScene(rt, zorv::Fn<void()>([this, r] {
                routineAt = r->currentTime();
                alphaAtRoutine = r->scene().get("Fade_White").getAlpha();
            }));
        });
    }

    zorv::Value storedColour() { return engine->persistence().common().get(kTransitionColourKey); }

    // Runs frames until the scene is the named one (at most the seconds given).
    void runUntilScene(const std::string& name, double seconds = 2) {
        // The engine runs at 20 frames a second, so the default of 2 seconds allows 40 frames. The
        // ASSERT below leaves this helper alone; the calling test carries on after a failure.
        for (int i = 0; i < seconds * 20 && engine->sceneName() != name; ++i) engine->frame();
        ASSERT_EQ(engine->sceneName(), name);
    }
};

}  // namespace

TEST_F(FadesFixture, SwitchHalvesCarryTheColourThroughTheSave) {
    makeEngine(20);
    engine->loadScene("south");
    std::string sceneAtBeforeSwitch;
    double coverAtBeforeSwitch = -1;
    int beforeCalls = 0;
    fadeToScene(rt(), "north", "White", zorv::Fn<void()>([&] {
                    ++beforeCalls;
                    sceneAtBeforeSwitch = engine->sceneName();
                    coverAtBeforeSwitch = alpha("Fade_White");
                }));

    // The outgoing half: screenshot first, colour stored, the fade plays, no switch yet.
    EXPECT_EQ(engine->screenshotsTaken(), 1);
    EXPECT_EQ(storedColour(), zorv::Value("White"));
    ASSERT_NE(scene().cutscenes().thread(kFadeToSceneThread), nullptr);
    // The fade is already playing when fadeToScene returns, before any frame has been stepped.
    EXPECT_EQ(scene().cutscenes().thread(kFadeToSceneThread)->playing(), std::vector<std::string>{"Fade_WhiteOut"});
    EXPECT_FALSE(engine->hasPendingSwitch());
    engine->runFor(0.25);
    EXPECT_EQ(engine->sceneName(), "south");
    EXPECT_GT(alpha("Fade_White"), 0.3);
    EXPECT_LT(alpha("Fade_White"), 1.0);
    EXPECT_EQ(beforeCalls, 0);

    runUntilScene("north");
    EXPECT_EQ(beforeCalls, 1);
    EXPECT_EQ(sceneAtBeforeSwitch, "south") << "the before-switch routine runs in the old scene";
    EXPECT_DOUBLE_EQ(coverAtBeforeSwitch, 1.0) << "and only once the screen is covered";

    // The incoming half: covered from the first frame by the stored colour.
    EXPECT_DOUBLE_EQ(alpha("Fade_White"), 1.0);
    EXPECT_DOUBLE_EQ(alpha("Fade_Black"), 0.0);
    zorv::CutsceneThread* in = scene().cutscenes().thread(kTransitionSceneThread);
    ASSERT_NE(in, nullptr);
    // The thread waits out the delays while paused, and the cover stays opaque during that time.
    EXPECT_TRUE(in->isPaused());
    // Read after the new scene has loaded, so that the difference taken below counts just the
    // reset made at the fade-in.
    const int resetsBefore = engine->time().resets();

    const double dt = 1.0 / 20;
    // Steps one frame at a time to catch the first frame on which the cover is no longer opaque.
    // Twenty frames are one second, well over the two delays of 0.1 s.
    for (int i = 0; i < 20 && !fadeInAt; ++i) {
        engine->frame();
        if (alpha("Fade_White") < 1.0) fadeInAt = rt().currentTime();
    }
    ASSERT_TRUE(routineAt && fadeInAt && loadedAt);
    // Timers run on frame boundaries, so the routine may be up to one frame of 0.05 s away from
    // the exact 0.1 s.
    EXPECT_NEAR(*routineAt - *loadedAt, 0.1, dt + 1e-9) << "the routine runs 0.1 s after the call";
    EXPECT_DOUBLE_EQ(alphaAtRoutine, 1.0) << "the routine runs under the cover, before the fade-in";
    // Just a lower bound: the drop in alpha can be seen only after the fade-in has had a frame to
    // act.
    EXPECT_GT(*fadeInAt - *routineAt, 0.1 - 1e-9) << "the fade-in starts a further 0.1 s later";
    EXPECT_EQ(engine->time().resets(), resetsBefore + 1) << "the frame timing is reset as the fade-in starts";
    EXPECT_EQ(scene().cutscenes().thread(kTransitionSceneThread), nullptr) << "the thread is destroyed at once";

    engine->runFor(0.6);
    EXPECT_DOUBLE_EQ(alpha("Fade_White"), 0.0) << "the destroyed thread's fade-in still finishes";
    EXPECT_EQ(storedColour(), zorv::Value("White")) << "the colour is never cleared";
    EXPECT_TRUE(engine->log().contains("fade", "fade to north through White"));
    EXPECT_TRUE(engine->log().contains("fade", "fade in from White"));
}

TEST_F(FadesFixture, WithoutAColourTheSwitchIsAtOnceAndTheStoredColourStays) {
    makeEngine(20);
    engine->loadScene("south");
    // Stored beforehand to show that a call without a colour neither clears nor replaces it.
    engine->persistence().common().set(kTransitionColourKey, "Death");
    fadeToScene(rt(), "north");
    EXPECT_EQ(engine->screenshotsTaken(), 1);
    EXPECT_TRUE(engine->hasPendingSwitch()) << "switched in the same call";
    EXPECT_EQ(scene().cutscenes().thread(kFadeToSceneThread), nullptr);
    // The request made inside fadeToScene is carried out by the next frame.
    engine->frame();
    EXPECT_EQ(engine->sceneName(), "north");
    EXPECT_EQ(storedColour(), zorv::Value("Death"));
    EXPECT_DOUBLE_EQ(alpha("Fade_Death"), 1.0) << "the next scene fades in from the colour stored before";
}

TEST_F(FadesFixture, TheFirstSceneAfterARelaunchFadesInFromTheStoredColour) {
    const std::string save = dir.file("save.json");
    makeEngine(20, save);
    engine->loadScene("south");
    fadeToScene(rt(), "north", "White");
    runUntilScene("north");  // the switch saves the game
    // The first engine is destroyed before another opens the same save file, as in a real
    // relaunch. The colour can then reach the second engine through the file alone.
    engine.reset();

    makeEngine(20, save);
    engine->loadScene("north");
    EXPECT_EQ(storedColour(), zorv::Value("White"));
    EXPECT_DOUBLE_EQ(alpha("Fade_White"), 1.0);
    EXPECT_DOUBLE_EQ(alpha("Fade_Black"), 0.0);
    engine->runFor(1.0);
    EXPECT_DOUBLE_EQ(alpha("Fade_White"), 0.0);
    EXPECT_TRUE(routineAt.has_value());
}

TEST_F(FadesFixture, ASecondCallBeforeTheSwitchWins) {
    makeEngine(20);
    engine->loadScene("south");
    int firstCalls = 0;
    fadeToScene(rt(), "north", "White", zorv::Fn<void()>([&] { ++firstCalls; }));
    // 0.2 s is too short for the white fade to cover the screen, so the first call has not yet
    // reached its before-switch routine.
    engine->runFor(0.2);
    fadeToScene(rt(), "east", "Black");
    EXPECT_EQ(storedColour(), zorv::Value("Black"));
    runUntilScene("east");
    // The second call replaces the pending one as a whole: its routine is dropped, and the journal
    // shows that "north" never started.
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"south start", "east start"}));
}

TEST_F(FadesFixture, BadColoursAndScenesAreRefusedBeforeAnythingHappens) {
    makeEngine(20);
    engine->loadScene("south");
    try {
        fadeToScene(rt(), "north", "Purple");
        ADD_FAILURE() << "no error for an unknown colour";
    } catch (const zorv::MissingRoutineError& e) {
        // The error names the routine that was looked up, "Fades_quickTo" followed by the colour.
        EXPECT_EQ(e.name(), "Fades_quickToPurple");
    }
    // Here the colour is valid and the scene is not. The checks below cover both refusals: no
    // screenshot, no stored colour and no pending switch.
    EXPECT_THROW(fadeToScene(rt(), "atlantis", "Black"), zorv::DataError);
    EXPECT_EQ(engine->screenshotsTaken(), 0);
    EXPECT_TRUE(storedColour().isNil());
    EXPECT_FALSE(engine->hasPendingSwitch());
    EXPECT_THROW(fadeInRoutine("black"), zorv::MissingRoutineError) << "colour names are exact";
}

TEST_F(FadesFixture, AStoredValueThatIsNoColourIsADataErrorAndStaysInTheSave) {
    makeEngine(20);
    engine->loadScene("south");
    // An unknown name, a number and a boolean: a wrong type is refused in the same way as a wrong
    // name.
    for (const zorv::Value& bad : {zorv::Value("Purple"), zorv::Value(3), zorv::Value(true)}) {
        SCOPED_TRACE(bad.toString());
        engine->persistence().common().set(kTransitionColourKey, bad);
        try {
            transitionScene(rt());
            ADD_FAILURE() << "no error";
        } catch (const zorv::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("transitionColour"), std::string::npos) << e.what();
        }
        EXPECT_EQ(storedColour(), bad);
    }
}

TEST_F(FadesFixture, DefaultColourNamedThreadAndNoColourAtAll) {
    makeEngine(20);
    engine->loadScene("south");
    // Nothing stored: the default colour covers the screen on the named thread.
    transitionScene(rt(), {}, "MyFade", "Black");
    EXPECT_DOUBLE_EQ(alpha("Fade_Black"), 1.0);
    ASSERT_NE(scene().cutscenes().thread("MyFade"), nullptr);
    engine->runFor(1.0);
    EXPECT_DOUBLE_EQ(alpha("Fade_Black"), 0.0);

    // No colour at all: nothing shows, the routine still runs on time.
    int calls = 0;
    transitionScene(rt(), zorv::Fn<void()>([&] { ++calls; }));
    for (const char* cover : {"Fade_Black", "Fade_White", "Fade_Death"}) EXPECT_DOUBLE_EQ(alpha(cover), 0.0);
    // One frame of 0.05 s is short of the 0.1 s delay; the 0.1 s after it brings the total to 0.15
    // s.
    engine->runFor(0.05);
    EXPECT_EQ(calls, 0);
    engine->runFor(0.1);
    EXPECT_EQ(calls, 1);
}

TEST_F(FadesFixture, FadeRoutinesPlayTheirActions) {
    makeEngine(20);
    engine->loadScene("south");
    struct Case {
        FadeRoutine routine;
        const char* action;
        const char* coverSetOpaque;  // empty for the fades to a colour
    };
    const Case cases[] = {
        {&Fades_quickToBlack, "Fade_BlackOut", ""},         {&Fades_quickFromBlack, "Fade_BlackIn", "Fade_Black"},
        {&Fades_quickToWhite, "Fade_WhiteOut", ""},         {&Fades_quickFromWhite, "Fade_WhiteIn", "Fade_White"},
        {&Fades_quickToDeath, "Fade_DeathOut", ""},         {&Fades_quickFromDeath, "Fade_DeathIn", "Fade_Death"},
        {&Fades_slowToBlack, "Fade_BlackOutLong", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        zorv::CutsceneThread& t = scene().cutscenes().createThread(std::string("t_") + c.action);
        // Called directly and checked before any frame: the action has to be playing at once, and
        // a fade from a colour must already have made its cover opaque.
        c.routine(rt(), t);
        EXPECT_EQ(t.playing(), std::vector<std::string>{c.action});
        if (*c.coverSetOpaque) {
            EXPECT_DOUBLE_EQ(alpha(c.coverSetOpaque), 1.0);
        }
        // Stops the action, so that it does not go on changing its cover during the long fade at
        // the end of this test.
        t.clear();
    }
    EXPECT_EQ(fadeOutRoutine("White"), &Fades_quickToWhite);
    EXPECT_EQ(fadeInRoutine("Death"), &Fades_quickFromDeath);

    // The long fade to black raises onOpaque once, when the cover is opaque.
    scene().get("Fade_Black").setAlpha(0);
    zorv::CutsceneThread& t = scene().cutscenes().createThread("long");
    int opaque = 0;
    t.onOpaque = zorv::Fn<void()>([&] {
        ++opaque;
        EXPECT_DOUBLE_EQ(alpha("Fade_Black"), 1.0);
    });
    Fades_slowToBlack(rt(), t);
    // Still not opaque after 1.0 s, but it is by 2.2 s, and the callback has come exactly once by
    // then.
    engine->runFor(1.0);
    EXPECT_EQ(opaque, 0);
    engine->runFor(1.2);
    EXPECT_EQ(opaque, 1);
}
