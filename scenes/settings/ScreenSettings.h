// The settings screen "settings", reached from the title's Settings button and
// left only back to the title. Four rows, each with a minus and a plus button
// acting on press: the language (cycling both ways through kLanguages) and
// the volumes of music, ambiance and sound effects (steps of 10 from 0 to
// 100); a Back button acting on release; and, on Android, the buttons of the
// platform's games service.
//
// Every accepted press saves its setting at once in persistence.common
// (userLanguage, userMusicVolume, userAmbianceVolume, userSFXVolume) and plays
// the preview bell "QOV/UI/playButtonDown" at the level it stands for; the
// preview sets the user effects volume, so effects on this screen follow the
// last preview, while music and ambiance stay muted. Nothing is applied to
// music or ambiance here: the title restores all three volumes and the
// language from the save when it starts.
//
// Press guard: a language or volume press within kClickDebounce seconds of the
// last accepted one (any row; the engine's absolute clock, the last accepted
// time 0 at first) is ignored.
//
// Language: langIndex is the position (from 1) of the engine's language in
// kLanguages, 1 for a language outside it; a press moves it one step with
// wrap-around, switches the engine's language, saves its name and writes
// every text again in the new language and its font. A saved language the
// list does not know is only replaced by the player's press.
// Volumes: a row's value entity holds its level in its field "volume" (whole
// percent), read from the save at start (a value that is no whole number from
// 0 to 100 reads as 100, as the title reads it). A plus at 100 or a minus at 0
// changes and saves nothing but still replays the current level.
//
// Back (button release, the back key or Esc): the bell at the saved effects
// level, then goBackToTitle, which acts once: fadeToScene("titlescreen",
// "Black").
//
// Games service (initPlayGamesUI): off Android its three buttons are hidden.
// On Android, signed out: the sign-in button shows (its release asks for a
// sign-in) and a 1 s poll waits for the sign-in, then sets the buttons up again;
// signed in: the achievements button shows, and its release opens the
// achievements page when more than kAchievementsGuard seconds of the game
// clock have passed since its last accepted press (at first: since the set-up).
// A hidden button takes no touches, so it never hides the one under it.
//
// Scene content (data/scenes/settings.json): "MainCamera", the entities named
// from kPrefix and the row names (see the table in ScreenSettings.cpp),
// "GooglePlayButton", "GooglePlayAchievements", "GooglePlaySavedGames".
#pragma once

#include <string>

#include "engine/Callback.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class GameRegistry;
class Runtime;

inline constexpr const char* kSettingsScene = "settings";
inline constexpr const char* kScreenSettingsPackage = "ScreenSettings";

class ScreenSettings {
public:
    static constexpr const char* kPrefix = "screenSettings_";
    static constexpr const char* kBell = "QOV/UI/playButtonDown";
    static constexpr const char* kBank = "QOV/UI";
    static constexpr double kClickDebounce = 0.3;
    static constexpr double kAchievementsGuard = 2;
    static constexpr double kSignInPoll = 1;

    explicit ScreenSettings(Runtime& rt);
    ~ScreenSettings();
    ScreenSettings(const ScreenSettings&) = delete;
    ScreenSettings& operator=(const ScreenSettings&) = delete;

    void start();
    void stop() {}

    // The preview: stops the last one, sets the user effects volume to the
    // level (0 to 1) and plays the bell.
    void playBellWithVolume(double level);
    void goBackToTitle();
    void initPlayGamesUI();

    // The rows' buttons (step -1 or +1), as their press slots call them.
    void pressLanguage(int step);
    void pressVolume(int row, int step);
    void pressBack();

    int langIndex() const { return langIndex_; }
    // A volume row's level (0 music, 1 ambiance, 2 effects), in percent.
    int volume(int row) const;

private:
    zorv::Entity& part(const std::string& suffix) const;
    bool acceptPress();
    void layout();
    void writeTexts();
    double savedEffectsLevel() const;
    void showButton(const char* name, bool shown) const;

    Runtime& rt_;
    int langIndex_ = 1;
    double lastClick_ = 0;
    double lastAchievements_ = 0;
    int previousBell_ = 0;
    bool leaving_ = false;
    zorv::Fn<void()> signInPoll_;
    zorv::Fn<void(const std::string&)> escListener_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The scene "settings" and the package "ScreenSettings".
void registerSettings(GameRegistry& registry);

}  // namespace lyrecast
