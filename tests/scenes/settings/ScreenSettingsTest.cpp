// The settings screen as the game plays it: the language cycle both ways and
// from a saved language outside the list, the volume rows and their bounds,
// the one press guard shared by the rows, the way back to the title, and the
// games-service buttons on Android and elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Entity.h"
#include "engine/GamesService.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/TempDir.h"
#include "engine/Text.h"
#include "game/SceneRig.h"
#include "scenes/settings/ScreenSettings.h"

namespace {

using lyrecast::ScreenSettings;
using zorv::AudioDriver;
using zorv::Value;

// Presses the screen's buttons by touching the places where their entities stand, then reads the
// result back from the saved values, the labels, the log and the audio driver. Saved values have
// to be written before open(), which applies the sound and builds the screen from them. Each tap
// lasts only two frames, so a test that wants two row presses in succession to count must let the
// guard run out between them. Tests that loop relaunch for each case, which also starts the log
// counts again.
struct Settings : scenerig::SceneRig {
    // Opens the screen as the title leaves it: the saved sound applied first.
    void open() {
        engine->applySavedSound();
        engine->loadScene(lyrecast::kSettingsScene);
        run(1);  // past the press guard's first 0.3 s
    }
    ScreenSettings& screen() {
        // The factory yields null, so this relies on the scene having made the screen already:
        // call it only after open().
        return *rt().sceneObject<ScreenSettings>([]() -> std::shared_ptr<ScreenSettings> { return nullptr; });
    }
    // Returned by value, yet what is set through it is seen by the screen and by later reads, so
    // the copy refers to the same stored table.
    Value common() { return engine->persistence().common(); }
    zorv::Vector3 screenOf(const std::string& name) {
        const zorv::Vector3 p = scene().get(name).worldPosition();
        const zorv::Platform& pf = engine->platform();
        // World positions have their origin at the centre with y upwards, touches at the top left
        // with y downwards. On a screen of 1000 by 600, an entity at (100, 50) is touched at (600,
        // 250).
        return {p.x + pf.screenWidth() / 2.0, pf.screenHeight() / 2.0 - p.y, 0};
    }
    // A press and its release a frame later, then one more frame.
    void tapUi(const std::string& name) {
        engine->input().press(0, screenOf(name));
        frames(1);
        engine->input().release(0, screenOf(name));
        frames(1);
    }
    void press(const std::string& row, bool plus) {
        // The row name is the stem of the icon's name: music with plus false taps the prefix
        // followed by musicMinusIcon.
        tapUi(std::string(ScreenSettings::kPrefix) + row + (plus ? "PlusIcon" : "MinusIcon"));
    }
    // An accepted press rings once and an ignored one not at all, so this counts the accepted
    // presses.
    int bells() { return static_cast<int>(logTexts("sound", std::string("play ") + ScreenSettings::kBell).size()); }
    double effects() { return engine->audio().userVolume(AudioDriver::Category::Effects); }
    std::string text(const std::string& suffix) {
        return scene().get(std::string(ScreenSettings::kPrefix) + suffix).getText();
    }
    void waitGuard() { run(0.4); }
};

struct LanguageCase {
    // Empty means that nothing is saved, which is not the same as a saved name the list lacks.
    std::optional<std::string> saved;
    std::vector<int> steps;
    const char* expected;
};

TEST_F(Settings, TheLanguageCyclesBothWaysAndFromASavedLanguageOutsideTheList) {
    // The list runs from 1 to 6: English, Japanese, French, Italian, German, Spanish. An unset or
    // unknown language counts as 1, so a step back wraps to 6, Spanish, and a step on gives 2,
    // Japanese. From Spanish, a step on wraps to English.
    const LanguageCase cases[] = {
        {std::nullopt, {-1}, "Spanish"},  {std::string("Spanish"), {1}, "English"},
        {std::string("English"), {1, 1}, "French"}, {std::string("German"), {-1}, "Italian"},
        {std::string("Klingon"), {1}, "Japanese"},   {std::string("Klingon"), {-1}, "Spanish"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.saved.value_or("(unset)") + " " + c.expected);
        relaunch("PC");
        if (c.saved) common().set(zorv::kUserLanguageKey, Value(*c.saved));
        open();
        // An empty optional equals no string, so the unset case falls through to 1 together with
        // English and the unknown name.
        EXPECT_EQ(screen().langIndex(), c.saved == std::string("Spanish") ? 6 : c.saved == std::string("German") ? 5 : 1);
        // Nothing but a press replaces the saved value.
        EXPECT_EQ(common().get(zorv::kUserLanguageKey).stringOr("(unset)"), c.saved.value_or("(unset)"));
        for (int step : c.steps) {
            press("language", step > 0);
            // Without the wait the second of two steps would be ignored, and English with two
            // steps on would stop at Japanese instead of French.
            waitGuard();
        }
        EXPECT_EQ(common().get(zorv::kUserLanguageKey).stringOr(""), c.expected);
        EXPECT_EQ(engine->getLanguage(), c.expected);
        // The label comes from the locale now loaded, so it also shows that the strings were
        // switched and not just the saved name.
        EXPECT_EQ(text("languageValue"), engine->locale().getString("SETTINGS_LANGNAME"));
        EXPECT_EQ(bells(), static_cast<int>(c.steps.size()));
    }
}

TEST_F(Settings, JapaneseIsWrittenInItsOwnFontAndItsOwnName) {
    open();
    // Read before the press, to show that the font checked below comes from the change of
    // language.
    EXPECT_EQ(scene().get("screenSettings_music").getFont(), "conduit_itc");
    press("language", true);
    EXPECT_EQ(text("languageValue"), "日本語");
    // The volume figure and the way back are in the list too: one press on the language row has to
    // change the font across the screen.
    for (const char* row : {"language", "music", "ambiance", "sfx", "musicValue", "backToPreviousScreen"})
        EXPECT_EQ(scene().get(std::string(ScreenSettings::kPrefix) + row).getFont(), "MotoyaLMaru") << row;
    EXPECT_EQ(text("music"), "Music");  // what the Japanese file lacks reads in English
}

struct VolumeCase {
    const char* row;
    const char* key;
    Value saved;
    bool plus;
    int shown;          // the level after the press
    Value savedAfter;   // nil: left unset
};

TEST_F(Settings, AVolumePressStepsWithinItsBoundsAndAlwaysReplaysTheLevel) {
    // A step is 10 within 0 to 100, and the saved value is written only when the level moves.
    // Unset reads as 100, so plus leaves it unset while minus saves 90; 250 also reads as 100, and
    // plus leaves 250 as it was.
    const VolumeCase cases[] = {
        {"music", zorv::kUserMusicVolumeKey, Value(), true, 100, Value()},
        {"music", zorv::kUserMusicVolumeKey, Value(), false, 90, Value(90.0)},
        {"ambiance", zorv::kUserAmbianceVolumeKey, Value(0.0), false, 0, Value(0.0)},
        {"ambiance", zorv::kUserAmbianceVolumeKey, Value(40.0), true, 50, Value(50.0)},
        {"sfx", zorv::kUserSFXVolumeKey, Value(100.0), true, 100, Value(100.0)},
        {"sfx", zorv::kUserSFXVolumeKey, Value(std::string("loud")), false, 90, Value(90.0)},  // reads as 100
        {"sfx", zorv::kUserSFXVolumeKey, Value(250.0), true, 100, Value(250.0)},             // reads as 100
    };
    // Gives the volume index for each case above, 0 music, 1 ambiance, 2 sfx; a new case needs its
    // entry here at the same position.
    const int rowOf[] = {0, 0, 1, 1, 2, 2, 2};
    int i = 0;
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " case " + std::to_string(i));
        relaunch("PC");
        // Nil stands for no saved value, so the key is left alone and not set to nil.
        if (!c.saved.isNil()) common().set(c.key, c.saved);
        open();
        press(c.row, c.plus);
        EXPECT_EQ(screen().volume(rowOf[i]), c.shown);
        EXPECT_EQ(text(std::string(c.row) + "Value"), std::to_string(c.shown) + "%");
        // Compared as text, so that one check serves numbers and the unset case alike.
        EXPECT_EQ(common().get(c.key).toString(), c.savedAfter.toString());
        EXPECT_EQ(bells(), 1);
        // The preview sounds through the effects volume whichever row was pressed: ambiance going
        // from 40 to 50 leaves effects at 0.5.
        EXPECT_DOUBLE_EQ(effects(), c.shown / 100.0);  // the preview at the level, silent at 0
        ++i;
    }
}

TEST_F(Settings, TheScreenMutesMusicAndAmbianceAndShowsTheSavedLevels) {
    common().set(zorv::kUserMusicVolumeKey, Value(70.0));
    common().set(zorv::kUserSFXVolumeKey, Value(30.0));
    open();
    zorv::AudioDriver& audio = engine->audio();
    // Silent on this screen in spite of the 70 saved; the label below still shows the saved level.
    EXPECT_EQ(audio.userVolume(AudioDriver::Category::Music), 0);
    EXPECT_EQ(audio.userVolume(AudioDriver::Category::Ambiance), 0);
    // Opening leaves effects at full although 30 is saved; it is the first press that brings the
    // level down.
    EXPECT_EQ(effects(), 1);
    EXPECT_EQ(text("musicValue"), "70%");
    EXPECT_EQ(text("ambianceValue"), "100%");
    EXPECT_EQ(text("sfxValue"), "30%");
    // A language press previews at the saved effects level.
    press("language", true);
    EXPECT_DOUBLE_EQ(effects(), 0.3);
}

TEST_F(Settings, OnePressGuardServesEveryRow) {
    open();
    press("music", false);     // accepted: 90
    press("sfx", false);       // a frame or two later, on another row: ignored
    press("language", true);   // ignored
    // An ignored press must leave no trace: the level, the language and the bell count all stay as
    // the one accepted press left them.
    EXPECT_EQ(screen().volume(0), 90);
    EXPECT_EQ(screen().volume(2), 100);
    EXPECT_EQ(engine->getLanguage(), "English");
    EXPECT_EQ(bells(), 1);
    run(0.2);                  // now past 0.3 s since the accepted press
    press("sfx", false);
    EXPECT_EQ(screen().volume(2), 90);
    EXPECT_EQ(bells(), 2);
}

TEST_F(Settings, BackLeavesForTheTitleOnceAndTheTitleRestoresTheSavedSound) {
    open();
    press("music", false);
    press("language", true);  // ignored by the guard
    waitGuard();
    press("language", true);
    // The button and both keys come before the fade has run, and together they may start only one.
    tapUi("screenSettings_backToPreviousScreenbackground");
    engine->input().key("back");
    engine->input().key("esc");
    frames(1);
    EXPECT_EQ(logTexts("fade", "fade to titlescreen").size(), 1u);
    run(3);
    // An assertion that stops the test, because the volumes below mean nothing unless the title is
    // the scene that set them.
    ASSERT_EQ(engine->sceneName(), "titlescreen");
    zorv::AudioDriver& audio = engine->audio();
    // Music was muted on the settings screen, so 0.9 can only come from the 90 saved by the press
    // there.
    EXPECT_DOUBLE_EQ(audio.userVolume(AudioDriver::Category::Music), 0.9);
    EXPECT_DOUBLE_EQ(audio.userVolume(AudioDriver::Category::Ambiance), 1);
    EXPECT_DOUBLE_EQ(audio.userVolume(AudioDriver::Category::Effects), 1);
    // English plus one step is Japanese; had the press inside the guard counted as well, this
    // would be French.
    EXPECT_EQ(engine->getLanguage(), "Japanese");
}

TEST_F(Settings, TheBackKeyAndEscLeaveAsTheButtonDoes) {
    for (const char* key : {"back", "esc"}) {
        SCOPED_TRACE(key);
        relaunch("PC");
        open();
        engine->input().key(key);
        frames(1);
        EXPECT_EQ(logTexts("fade", "fade to titlescreen").size(), 1u);
    }
}

TEST_F(Settings, TheGamesButtonsAreHiddenOffAndroid) {
    for (const char* platform : {"PC", "iPad", "iPhone4"}) {
        SCOPED_TRACE(platform);
        relaunch(platform);
        open();
        for (const char* name : {"GooglePlayButton", "GooglePlayAchievements", "GooglePlaySavedGames"}) {
            const zorv::Entity& e = scene().get(name);
            EXPECT_EQ(e.getAlpha(), 0) << name;
            EXPECT_FALSE(e.followsAlpha()) << name;
            EXPECT_FALSE(e.isVisible()) << name;
        }
        // Touches the place where the hidden button stands: being unseen is not enough, it must
        // not take the press either.
        tapUi("GooglePlayButton");
        EXPECT_FALSE(engine->log().contains("platform", "games sign-in requested"));
    }
}

TEST_F(Settings, OnAndroidTheSignInPollTurnsTheButtonsAndTheAchievementsWaitTwoSeconds) {
    relaunch("Android");
    open();
    // These references are kept across the polls below, which holds because the scene is not
    // loaded again in this test.
    const zorv::Entity& signIn = scene().get("GooglePlayButton");
    const zorv::Entity& achievements = scene().get("GooglePlayAchievements");
    EXPECT_EQ(signIn.getAlpha(), 1);
    EXPECT_EQ(achievements.getAlpha(), 0);
    tapUi("GooglePlayAchievements");  // hidden: the sign-in button takes the touch
    EXPECT_EQ(logTexts("platform", "games sign-in requested").size(), 1u);
    run(2.5);  // answered after 1 s, seen by the next poll
    // The rest depends on the sign-in having been answered, so the test stops here if it was not.
    ASSERT_TRUE(engine->games().isAccountSignedIn());
    EXPECT_EQ(signIn.getAlpha(), 0);
    EXPECT_EQ(achievements.getAlpha(), 1);
    EXPECT_TRUE(achievements.followsAlpha());
    tapUi("GooglePlayAchievements");  // within 2 s of the new set-up: ignored
    EXPECT_EQ(engine->games().achievementsShown(), 0);
    run(2.5);
    tapUi("GooglePlayAchievements");
    EXPECT_EQ(engine->games().achievementsShown(), 1);
    tapUi("GooglePlayAchievements");  // within 2 s of the accepted one
    run(1);
    tapUi("GooglePlayAchievements");
    EXPECT_EQ(engine->games().achievementsShown(), 1);
    // This makes 2.5 s since the accepted tap but only 1.5 s since the ignored one, so the next
    // tap counts only if ignored taps do not restart the wait.
    run(1.5);
    tapUi("GooglePlayAchievements");
    EXPECT_EQ(engine->games().achievementsShown(), 2);
    tapUi("GooglePlayButton");  // hidden now; nothing asks for a sign-in again
    EXPECT_EQ(logTexts("platform", "games sign-in requested").size(), 1u);
}

TEST_F(Settings, AFailedSignInKeepsThePollWaiting) {
    // Declared before the relaunch and kept to the end of the test, so that the config file is
    // there while the engine runs with it.
    testutil::TempDir dir;
    relaunch("Android", dir.write("config.json", R"({"gamesSignInFails": true})"));
    open();
    tapUi("GooglePlayButton");
    // Longer than the second an answer takes, so the failure has arrived and the polls after it
    // have had time to act.
    run(3);
    EXPECT_TRUE(engine->log().contains("platform", "games sign-in failed"));
    // Still shown after the failure; the second request below needs it to be there to take the
    // touch.
    EXPECT_EQ(scene().get("GooglePlayButton").getAlpha(), 1);
    tapUi("GooglePlayButton");  // the player may ask again
    EXPECT_EQ(logTexts("platform", "games sign-in requested").size(), 2u);
}

}  // namespace
