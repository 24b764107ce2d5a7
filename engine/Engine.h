// The headless engine: owns the platform services, the save tree and the
// running scene, and drives the game through a SceneScript, one frame at a time.
//
// One frame (Engine::frame):
//   1. the time manager advances by the frame's duration (1/fps times the time scale);
//   2. the script's timerUpdate() runs (skipped while the game logic is paused),
//      before anything of the frame raises an event, so a timer set by an event
//      handler (a zero-second timeout included) waits for the next frame's pass;
//   3. input due by the frames played is delivered (touches, keys, tilt, shake;
//      TimeManager's played clock, so a paused game still gets them), then the
//      games service's answer that has fallen due;
//   4. the music clock (unscaled: a song keeps its pace whatever the time
//      scale) raises the beats and segment events that are due;
//   5. the scene advances what the engine moves itself (Scene::update);
//   6. a scene switch or reload asked for during the frame is applied (the first
//      request of the frame wins): the old scene and its script are destroyed,
//      the new scene is loaded and its script's start() runs.
// Nothing of the game outlives a scene except the save tree and the engine's
// own state kept here.
//
// Construction reads the save file when there is one (a launch resumes the
// saved game; a broken file is a DataError naming it, and the file is left as
// it was). The log's clock is the time manager's running time.
//
// Scene switches. switchScene and reloadGameAndGoToScene are requests: the
// first one of a frame is applied at step 6, later ones of the same frame are
// ignored (and logged on "scene"). A scene name is checked against the data
// index when it is asked for (DataError naming an unknown one). Applying a
// switch saves the game when automatic saving is on (a refused save is logged
// on "save" and the switch goes on), then the old script and scene are
// destroyed (the input driver and the audio driver drop the old scene's
// routines), and the new scene is loaded and started.
// reloadGameAndGoToScene is a relaunch of the game at that scene: the save
// tree is read again from the save file at once, when it is asked for, so
// that what the game writes after the request (the fade colour of the next
// scene) lands in the reloaded tree; the volatile parts are kept, as the
// process lives on. With no save file the tree starts empty. No save is made.
// Being a relaunch, it switches automatic saving on again.
// Loading a scene: the scene that was running becomes lastSceneName() ("" at a
// launch's first load), the save tree's current scene becomes it, the scene is
// built, "load <name>" is logged on "scene", the music hand-over is applied,
// its music cue begins unless that cue is already playing (or the hand-over
// carries the playing one), and the script made by the factory (none when no
// factory is installed) runs start().
// Scenes marked in their data `"data": {"resumable": false}` (the front end,
// the developer scenes) are never recorded as engine.theScene, and
// resumeScene() never names one. A scene whose data says `"startUp": true`
// only chooses where a launch goes: the scene after it still finds
// lastSceneName() "" (the launch's first scene the player sees).
// A switch with a minimum load time (switchScene's third argument) leaves the
// old scene at the end of the frame as any switch does ("switch a -> b" on
// "scene"), then logs "loading <b> for at least <s> s" and loads the new scene
// only once that much running time has passed since the request; until then
// there is no scene and no script: only the music and the input run.
// Sound on the next scene: setRestoreSoundOnNextScene(true) makes the next
// load apply the player's saved language and user volumes (applySavedSound)
// before the new scene's script starts; the flag is then cleared.
// Music hand-over: the game may leave the flag "resetMusic" in
// persistence.common.volatile and in persistence.common before a switch. At
// the next load both are read and cleared; the volatile one decides when it
// is set, else the common one (a value other than true or false counts as
// unset). false carries the playing cue into the new scene (the scene's own
// cue does not begin while it plays); true stops the playing cue at the load
// (the scene's own cue then begins as usual); no flag keeps the rule above.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Errors.h"
#include "Log.h"
#include "Random.h"

namespace zorv {

class Engine;
class Scene;
struct SceneData;
class DataIndex;
class Persistence;
class ConfigFile;
class LocaleStrings;
class TimeManager;
class Platform;
class AudioDriver;
class InputDriver;
class SocialService;
class GamesService;

// The game's code for one scene. The engine makes one per scene load through
// the factory the game installs, calls start() once the scene is loaded and
// timerUpdate() once per frame, and destroys it at the next switch.
class SceneScript {
public:
    virtual ~SceneScript() = default;
    virtual void start() = 0;
    virtual void timerUpdate() = 0;
};
using ScriptFactory = std::function<std::unique_ptr<SceneScript>(Engine&, Scene&)>;

// The moon's phase at a calendar time (seconds since the epoch): its age in
// days into the synodic month (kSynodicDays, counted from the dark moon of
// kDarkMoonEpoch) and its segment, the age in eighths of the month, rounded
// (0 dark, 4 bright).
inline constexpr double kSynodicDays = 29.530588853;
inline constexpr std::int64_t kDarkMoonEpoch = 947182440;  // 2000-01-06 18:14 UTC
inline constexpr std::int64_t kDefaultDeviceTime = 1796816518;  // a dark moon, 2026-12-09
struct MoonPhase {
    double ageDays = 0;
    int segment = 0;
};
MoonPhase moonAt(std::int64_t seconds);

// The most frames one runFor may run: 1,000,000 (over nine hours of game
// time at 30 frames a second). Longer runs are refused.
inline constexpr std::uint64_t kMaxRunFrames = 1'000'000;
// The frames a run of `seconds` takes at the frame length given (rounded up);
// nothing when that is more than kMaxRunFrames or cannot be counted (a frame
// length of 0, a time that is not finite).
std::optional<std::uint64_t> framesToRun(double seconds, double frameLength);

struct EngineOptions {
    std::string dataDir = "data";
    std::string savePath;      // empty: the save tree is kept in memory only
    std::string configPath;    // empty: defaults only
    std::string platform = "PC";
    std::uint64_t seed = 1;
    double fps = 30;
};

// The key of the music hand-over flags (see the top of this file).
inline constexpr const char* kResetMusicKey = "resetMusic";

// The player's sound settings in persistence.common, written by the settings
// screen: the language by name and three whole percentages from 0 to 100.
inline constexpr const char* kUserLanguageKey = "userLanguage";
inline constexpr const char* kUserMusicVolumeKey = "userMusicVolume";
inline constexpr const char* kUserSFXVolumeKey = "userSFXVolume";
inline constexpr const char* kUserAmbianceVolumeKey = "userAmbianceVolume";

// The languages the game knows by name, with the code of their text file
// (data/text/<code>.json), in the settings screen's cycling order.
struct LanguageName {
    const char* name;
    const char* code;
};
inline constexpr LanguageName kLanguages[] = {
    {"English", "en"}, {"Japanese", "ja"}, {"French", "fr"}, {"Italian", "it"}, {"German", "de"}, {"Spanish", "es"},
};

// What the save holds of the player's sound settings, read as the title reads
// them: an unset language stays unset; a volume is the saved percentage over
// 100, 1 when unset, and 1 for a value that is not a whole number from 0 to
// 100 (named once a launch on the log, never rewritten).
struct SavedSound {
    std::optional<std::string> language;
    double music = 1, effects = 1, ambiance = 1;
};

// The build number shown on the title when the configuration gives none.
inline constexpr const char* kProjectVersion = "1.0";

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineOptions& options() const { return options_; }

    // Services.
    EventLog& log() { return log_; }
    Random& random() { return random_; }
    DataIndex& dataIndex() { return *index_; }
    Persistence& persistence() { return *persistence_; }
    ConfigFile& config() { return *config_; }
    LocaleStrings& locale() { return *locale_; }
    TimeManager& time() { return *time_; }
    Platform& platform() { return *platform_; }
    AudioDriver& audio() { return *audio_; }
    InputDriver& input() { return *input_; }
    SocialService& social() { return *social_; }
    GamesService& games() { return *games_; }

    // The running scene (nullptr before the first load).
    Scene* scene() { return scene_.get(); }
    const std::string& sceneName() const { return sceneName_; }
    // The scene left when the running one was loaded: the scene before the
    // last switch or reload (a reload of the same scene names that scene), ""
    // in a launch's first scene. Kept by the engine for the launch only.
    const std::string& lastSceneName() const { return lastSceneName_; }
    std::uint64_t frameNumber() const { return frame_; }
    // The absolute clock: unscaled seconds since the launch began. Neither the
    // time scale nor the paused game logic holds it, and no scene switch or
    // reload resets it (it is the time manager's played time).
    double getAbsoluteTimeInSeconds() const;

    void setScriptFactory(ScriptFactory f) { factory_ = std::move(f); }

    // Loads a scene at once (used to start a launch; inside a frame use switchScene).
    // An unknown scene name is a DataError naming it.
    void loadScene(const std::string& name);
    // Requests, applied after the current frame's work; the first request wins.
    // minLoadTime: seconds of running time from the request before the new
    // scene starts (see the top of this file).
    void switchScene(const std::string& name, bool clear = false, double minLoadTime = 0);
    void reloadGameAndGoToScene(const std::string& name);
    bool hasPendingSwitch() const { return pending_.has_value() || waiting_.has_value(); }
    // True while a switch waits out its minimum load time (no scene runs).
    bool isLoading() const { return waiting_.has_value(); }

    // The scene a resumed game opens (Persistence::resumeScene), "" when there
    // is none or when it names a scene marked not resumable. A name the data
    // does not know is returned as it is (the caller decides).
    std::string resumeScene();
    // Whether the scene may be recorded as the one to resume (its data's
    // "resumable", true when absent). An unknown scene is a DataError.
    bool isResumable(const std::string& name);

    // The next scene load applies the saved sound settings (see the top).
    void setRestoreSoundOnNextScene(bool on) { restoreSound_ = on; }
    bool restoreSoundOnNextScene() const { return restoreSound_; }
    SavedSound savedSound();
    // Applies the saved language (when set) and the three user volumes.
    void applySavedSound();

    // Removes the save: the in-memory tree is emptied and the save file (when
    // there is one) holds an empty tree; "save deleted" on "save".
    void deleteSave();

    // The language by name ("English", "Japanese", ...). A name of kLanguages
    // switches the texts to its file; one without a file reads the English
    // texts (said once on the log) and is still the language named; a name
    // the game does not know reads English and is named English (said once).
    void changeLanguage(const std::string& name);
    const std::string& getLanguage() const { return languageName_; }

    // The build number: the configuration key "buildnumber" (text, or a whole
    // number written in digits), else kProjectVersion. Any other value is a
    // DataError naming the key, raised at construction.
    const std::string& buildNumber() const { return buildNumber_; }
    // Merges a package's data into the running scene, once.
    void loadCommonPackage(const std::string& name);

    // Runs one frame (see the top of this file).
    void frame();
    // Runs as many frames as the seconds give at the frame length (rounded up),
    // so a game that set the time scale to 0 still ends the run. A GameError,
    // before any frame runs, for more than kMaxRunFrames frames. afterFrame,
    // when given, is called after each frame, before the next one begins (the
    // runner writes the frame's log lines out there).
    void runFor(double seconds, const std::function<void()>& afterFrame = {});

    // Pause of the game logic: timerUpdate() is not called; input still arrives.
    void setLuaGamePaused(bool paused) { gamePaused_ = paused; }
    bool isLuaGamePaused() const { return gamePaused_; }

    // The moon. At construction the segment is the one of the device's date
    // (moonAt of Platform::deviceTime). The device time is pinned by the
    // configuration key "deviceTime": a whole number of seconds since the
    // epoch, or "system" for the system clock; without the key it is pinned
    // to kDefaultDeviceTime, so that runs repeat. Any other value is a
    // DataError naming the key.
    // The segment, 0 (dark) to 7, is writable; moonSynced() is true while it
    // is still the segment of the date found at launch. syncMoonSegment sets
    // the segment back to the real moon, the one of the device time now,
    // undoing any override.
    int moonSegment() const { return moonSegment_; }
    void setMoonSegment(int segment);
    bool moonSynced() const { return moonSegment_ == dateSegment_; }
    void syncMoonSegment();
    // Whole days (counted down, at least 1) from the device time now to the
    // next dark (segment 0) or bright (segment 4) moon.
    int getMoonDaysUntilDark() const;
    int getMoonDaysUntilBright() const;

    // Saves the game now (the save tree's "saved" line on "save"); a refused
    // save (a save file that could not be read) is logged on "save" and the
    // game goes on.
    void saveGame();

    // Takes the save's picture (recorded in the log).
    void takeScreenshotForSave();
    int screenshotsTaken() const { return screenshots_; }
    // Asks for a sprite sheet to be loaded ahead of its first use; only recorded.
    void preloadSprite(const std::string& sheet) { preloaded_.insert(sheet); }
    bool isSpritePreloaded(const std::string& sheet) const { return preloaded_.count(sheet) != 0; }

    // The script of the running scene (nullptr when none).
    SceneScript* script() { return script_.get(); }

private:
    struct Pending {
        std::string scene;
        bool clear = false;
        bool reload = false;
        double readyAt = 0;  // running time from which the new scene may load
    };
    // Logs a fault of a saved setting once a launch.
    void reportOnce(const std::string& key, const std::string& message);
    void applyPending();
    void requestSwitch(Pending p);
    void leaveScene();
    void reloadSaveTree();
    // Reads and clears the music hand-over flags (see the top of this file).
    std::optional<bool> takeResetMusic();

    EngineOptions options_;
    EventLog log_;
    Random random_;
    std::unique_ptr<DataIndex> index_;
    // Package data parsed once per launch and shared by every scene that
    // merges it (read-only: entities and actions copy what they change).
    std::map<std::string, std::shared_ptr<const SceneData>> packageData_;
    // Scene files the same way: a scene loaded again shares what was read.
    // A scene file's data by the scene's name, with the text it was read from.
    struct SceneText {
        std::string text;
        std::shared_ptr<const SceneData> data;
    };
    std::map<std::string, SceneText> sceneData_;
    std::unique_ptr<Persistence> persistence_;
    std::unique_ptr<ConfigFile> config_;
    std::unique_ptr<LocaleStrings> locale_;
    std::unique_ptr<TimeManager> time_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<AudioDriver> audio_;
    std::unique_ptr<InputDriver> input_;
    std::unique_ptr<SocialService> social_;
    std::unique_ptr<GamesService> games_;
    ScriptFactory factory_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SceneScript> script_;
    std::string sceneName_;
    std::string lastSceneName_;
    std::optional<Pending> pending_;
    std::optional<Pending> waiting_;  // a switch waiting out its minimum load time
    bool restoreSound_ = false;
    bool startUpScene_ = false;  // the running scene only chooses where the launch goes
    std::map<std::string, bool> resumable_;
    std::set<std::string> reported_;
    std::string languageName_ = "English";
    std::string buildNumber_ = kProjectVersion;
    std::uint64_t frame_ = 0;
    bool gamePaused_ = false;
    int moonSegment_ = 0;
    int dateSegment_ = 0;
    int screenshots_ = 0;
    std::set<std::string> preloaded_;
};

}  // namespace zorv
