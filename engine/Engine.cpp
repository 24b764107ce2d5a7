/*
 * Builds the game's services and drives them one frame at a time. A scene change asked for during
 * a frame is only stored by requestSwitch; applyPending carries it out as the frame's last step,
 * either at once or after the old scene has gone and a minimum load time has passed. loadScene
 * then reads the data, swaps the scenes, settles the music and starts the script. The save tree in
 * persistence_ is shared by all of this: it supplies the music flag, the saved language and
 * volumes, and the scene to resume.
 */
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Audio.h"
#include "Config.h"
#include "DataIndex.h"
#include "Files.h"
#include "GamesService.h"
#include "Input.h"
#include "Persistence.h"
#include "Platform.h"
#include "Scene.h"
#include "SceneData.h"
#include "Social.h"
#include "Text.h"
#include "Time.h"

namespace zorv {

Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(options_.seed) {
    // The order matters: services are handed the ones built above them. The log's clock needs
    // time_, the locale and platform need index_, and social_ needs persistence_ and platform_.
    time_ = std::make_unique<TimeManager>(options_.fps);
    log_.setClock([this] { return time_->getRunningTimeInSeconds(); });
    index_ = std::make_unique<DataIndex>(options_.dataDir);
    persistence_ = std::make_unique<Persistence>(log_, options_.savePath);
    config_ = std::make_unique<ConfigFile>(options_.configPath);
    locale_ = std::make_unique<LocaleStrings>(*index_, &log_);
    platform_ = std::make_unique<Platform>(options_.platform, log_, index_.get());
    audio_ = std::make_unique<AudioDriver>(*this);
    input_ = std::make_unique<InputDriver>(*this);
    social_ = std::make_unique<SocialService>(log_, *persistence_, *platform_);
    games_ = std::make_unique<GamesService>(log_, *config_, [this] { return getAbsoluteTimeInSeconds(); });
    // With no setting the default time is pinned, a whole number pins that time, and "system"
    // leaves the platform's own setting alone. Anything else, such as 12.5, stops construction.
    const Value pinned = config_->get("deviceTime");
    if (pinned.isNil()) {
        platform_->setDeviceTime(kDefaultDeviceTime);
    } else if (pinned.isNumber() && std::floor(pinned.asNumber()) == pinned.asNumber()) {
        platform_->setDeviceTime(static_cast<std::int64_t>(pinned.asNumber()));
    } else if (!(pinned.isString() && pinned.asString() == "system")) {
        throw DataError(config_->path() + ": \"deviceTime\" must be a whole number of seconds or \"system\"");
    }
    const Value build = config_->get("buildnumber");
    // Text is kept as written, while a number loses its decimal form: 1204.0 becomes "1204". Below
    // 1e15 a double holds whole numbers exactly, so the conversion changes no digit.
    if (build.isString()) {
        buildNumber_ = build.asString();
    } else if (build.isNumber() && std::floor(build.asNumber()) == build.asNumber() &&
               std::fabs(build.asNumber()) < 1e15) {
        buildNumber_ = std::to_string(static_cast<std::int64_t>(build.asNumber()));
    } else if (!build.isNil()) {
        throw DataError(config_->path() + ": \"buildnumber\" must be text or a whole number");
    }
    // Has to follow the deviceTime setting above, because the segment is worked out from that
    // time.
    syncMoonSegment();
    persistence_->load();
}

// The age is the number of days since a reference dark moon, wrapped into one cycle. The cycle has
// eight segments, each centred on its point, so the age is rounded to the nearest one. At 0.95 of
// a cycle, 7.6 + 0.5 floors to 8, and % 8 brings it back to 0, the dark moon.
MoonPhase moonAt(std::int64_t seconds) {
    const double day = 86400;
    double age = std::fmod(static_cast<double>(seconds - kDarkMoonEpoch) / day, kSynodicDays);
    // fmod keeps the sign of its first operand, so times before the reference moon come out
    // negative.
    if (age < 0) age += kSynodicDays;
    MoonPhase m;
    m.ageDays = age;
    m.segment = static_cast<int>(std::floor(age / (kSynodicDays / 8) + 0.5)) % 8;
    return m;
}

// Puts both values back on the date, dropping a segment chosen through setMoonSegment.
void Engine::syncMoonSegment() {
    dateSegment_ = moonAt(platform_->deviceTime()).segment;
    moonSegment_ = dateSegment_;
}

namespace {
// Counts whole days and gives at least 1: from age 10 to 12.5 is 2 days, from 12 to 12.5 is 1. A
// target already reached counts as one full cycle ahead.
int daysUntil(double ageNow, double ageTarget) {
    double left = ageTarget - ageNow;
    while (left <= 0) left += kSynodicDays;
    return std::max(1, static_cast<int>(std::floor(left)));
}
}  // namespace

// The target is the end of the cycle, not 0; the age stays below it, so the difference is already
// positive.
int Engine::getMoonDaysUntilDark() const { return daysUntil(moonAt(platform_->deviceTime()).ageDays, kSynodicDays); }

int Engine::getMoonDaysUntilBright() const {
    return daysUntil(moonAt(platform_->deviceTime()).ageDays, kSynodicDays / 2);
}

Engine::~Engine() {
    // The game's code first, then what it ran on.
    script_.reset();
    scene_.reset();
}

// Does nothing without a scene, so loadScene can call it again after applyPending has let the old
// scene go. The script goes first because it was made with a reference to the scene, and the
// drivers hear of the switch while the scene still exists. sceneName_ is left for loadScene to
// read.
void Engine::leaveScene() {
    if (!scene_) return;
    script_.reset();
    input_->onSceneSwitch();
    audio_->onSceneSwitch();
    social_->onSceneSwitch();
    scene_.reset();
}

// Three answers are possible: true, false, or nothing when no usable flag was set. The volatile
// branch wins over the common one, yet both are cleared, so a flag affects one scene load only.
std::optional<bool> Engine::takeResetMusic() {
    std::optional<bool> out;
    for (Value branch : {persistence_->commonVolatile(), persistence_->common()}) {
        const Value flag = branch.get(kResetMusicKey);
        if (flag.isNil()) continue;
        // A flag that is not a boolean gives no answer but is still cleared below.
        if (!out && flag.isBool()) out = flag.asBool();
        branch.set(kResetMusicKey, Value());
    }
    return out;
}

namespace {
// The data of a scene file, parsed and checked once for each text it holds:
// `cache` keeps it under the scene's name with the file's text, so a scene
// loaded again shares it and a file written anew (as tests do) is read again.
// Only a scene's latest text is kept; a broken file is not kept at all.
template <class Cache>
std::shared_ptr<const SceneData> sharedSceneData(Cache& cache, const std::string& name, const std::string& path) {
    // The file is read on every call, since its text decides whether the parsed data can be
    // reused.
    std::string text = readRegularFile(path);
    if (auto it = cache.find(name); it != cache.end() && it->second.text == text) return it->second.data;
    auto data = std::make_shared<const SceneData>(loadSceneFile(path, name));
    // Reached only after a successful parse, so a broken file leaves an earlier entry in place. A
    // scene still holding the replaced data keeps it alive through its shared pointer.
    cache.insert_or_assign(name, typename Cache::mapped_type{std::move(text), data});
    return data;
}

// A missing key and a value of another type both give the fallback: "startUp": 1 reads as false.
bool dataFlag(const SceneData& data, const char* key, bool fallback) {
    const Value v = data.extra.isTable() ? data.extra.get(key) : Value();
    return v.isBool() ? v.asBool() : fallback;
}
}  // namespace

void Engine::loadScene(const std::string& name) {
    // Read the new scene before the old one goes, so a broken file leaves the
    // running scene in place.
    std::shared_ptr<const SceneData> data = sharedSceneData(sceneData_, name, index_->scenePath(name));
    const bool resumable = dataFlag(*data, "resumable", true);
    resumable_[name] = resumable;
    leaveScene();
    // startUpScene_ still describes the old scene here, so this has to come before the next line.
    // A start-up scene is not remembered as the last scene.
    lastSceneName_ = startUpScene_ ? std::string() : sceneName_;
    startUpScene_ = dataFlag(*data, "startUp", false);
    // The name stays empty until the new Scene has been built; if that throws, no scene name is
    // left claiming to be loaded.
    sceneName_.clear();
    persistence_->enterScene(name, resumable);
    log_.write("scene", "load " + name);
    scene_ = std::make_unique<Scene>(*this, std::move(data));
    sceneName_ = name;
    const std::optional<bool> reset = takeResetMusic();
    if (reset && *reset && audio_->isMusicPlaying()) audio_->stopMusic();
    // A flag of false carries the playing music over, in place of the new scene's cue. If nothing
    // is playing, there is nothing to carry and the cue starts as usual.
    const bool carried = reset && !*reset && audio_->isMusicPlaying();
    const std::string& music = scene_->data().music;
    if (!music.empty() && !carried && !audio_->isCueActive(music)) audio_->beginMusicCue(music);
    // Cleared first, so the saved sound is applied by one load and not by those after it.
    if (restoreSound_) {
        restoreSound_ = false;
        applySavedSound();
    }
    // The script comes last, when the scene, its name and its music are in place. Both the factory
    // and the script it returns may be absent.
    if (factory_) script_ = factory_(*this, *scene_);
    if (script_) script_->start();
}

// The answer is remembered by name, so the scene file is read here at most once; loadScene
// refreshes it from the data it reads.
bool Engine::isResumable(const std::string& name) {
    const auto it = resumable_.find(name);
    if (it != resumable_.end()) return it->second;
    const bool resumable = dataFlag(*sharedSceneData(sceneData_, name, index_->scenePath(name)), "resumable", true);
    resumable_[name] = resumable;
    return resumable;
}

std::string Engine::resumeScene() {
    std::string scene = persistence_->resumeScene();
    // hasScene guards isResumable, which throws for an unknown scene. A saved name that is not in
    // the index is therefore returned unchanged.
    if (!scene.empty() && index_->hasScene(scene) && !isResumable(scene)) scene.clear();
    return scene;
}

void Engine::reportOnce(const std::string& key, const std::string& message) {
    // insert reports true only for a new key, so later messages under the same key are dropped
    // even if their text differs.
    if (reported_.insert(key).second) log_.write("log", message);
}

SavedSound Engine::savedSound() {
    SavedSound out;
    Value common = persistence_->common();
    const Value language = common.get(kUserLanguageKey);
    // A missing language stays unset, and applySavedSound then leaves the current one alone. Any
    // non-empty text is accepted here; changeLanguage decides whether it is known.
    if (language.isString() && !language.asString().empty()) {
        out.language = language.asString();
    } else if (!language.isNil()) {
        reportOnce(kUserLanguageKey, std::string("saved ") + kUserLanguageKey + " " + language.toString() +
                                         " is not a language: reading English");
        out.language = "English";
    }
    // Turns a saved percentage into a factor: 40 gives 0.4. A missing value gives 1.0 silently,
    // while 120 or 40.5 gives 1.0 with a report.
    auto volume = [&](const char* key) {
        const Value v = common.get(key);
        if (v.isNil()) return 1.0;
        if (v.isNumber() && std::floor(v.asNumber()) == v.asNumber() && v.asNumber() >= 0 && v.asNumber() <= 100)
            return v.asNumber() / 100;
        reportOnce(key, std::string("saved ") + key + " " + v.toString() +
                            " is not a whole number from 0 to 100: reading 100");
        return 1.0;
    };
    out.music = volume(kUserMusicVolumeKey);
    out.effects = volume(kUserSFXVolumeKey);
    out.ambiance = volume(kUserAmbianceVolumeKey);
    return out;
}

void Engine::applySavedSound() {
    const SavedSound saved = savedSound();
    if (saved.language) changeLanguage(*saved.language);
    audio_->setUserVolume(AudioDriver::Category::Music, saved.music);
    audio_->setUserVolume(AudioDriver::Category::Effects, saved.effects);
    audio_->setUserVolume(AudioDriver::Category::Ambiance, saved.ambiance);
}

void Engine::changeLanguage(const std::string& name) {
    const LanguageName* known = nullptr;
    for (const LanguageName& l : kLanguages)
        if (name == l.name) known = &l;
    if (!known) {
        reportOnce("language " + name, "unknown language '" + name + "': reading English");
        // The first entry of kLanguages serves as the fallback, so it must remain English for the
        // messages to be true.
        known = &kLanguages[0];
    }
    // The name follows the language chosen even when its texts are missing and the English ones
    // are used.
    languageName_ = known->name;
    if (index_->hasLanguage(known->code)) {
        locale_->setLanguage(known->code);
        return;
    }
    // Shares its key with the report above, so an unknown name is logged once even if the English
    // texts are missing too.
    reportOnce("language " + name, std::string("no texts for ") + known->name + ": reading English");
    if (index_->hasLanguage(kLanguages[0].code)) locale_->setLanguage(kLanguages[0].code);
}

void Engine::deleteSave() {
    persistence_->reset();
    // Writes the emptied tree to the save path; with no path, only the tree in memory is reset.
    if (!persistence_->savePath().empty()) saveGame();
    log_.write("save", "save deleted");
}

void Engine::requestSwitch(Pending p) {
    // The first request wins until applyPending takes it. One made while another scene is waiting
    // to load is kept and carried out on a frame after that load.
    if (pending_) {
        log_.write("scene", std::string(p.reload ? "reload" : "switch") + " to " + p.scene + " ignored: " +
                                (pending_->reload ? "a reload to " : "a switch to ") + pending_->scene +
                                " was asked for first");
        return;
    }
    index_->scenePath(p.scene);  // an unknown scene is refused now, naming it
    // The tree is reloaded at once, not at the end of the frame, and before pending_ is set, so a
    // throw here leaves no request behind.
    if (p.reload) reloadSaveTree();
    pending_ = std::move(p);
}

void Engine::switchScene(const std::string& name, bool clear, double minLoadTime) {
    check(std::isfinite(minLoadTime) && minLoadTime >= 0, "a minimum load time must be a finite number of seconds >= 0");
    // The minimum counts from the request, so time spent before the switch is applied is part of
    // it.
    requestSwitch(Pending{name, clear, false, time_->getRunningTimeInSeconds() + minLoadTime});
}

void Engine::reloadGameAndGoToScene(const std::string& name) { requestSwitch(Pending{name, false, true}); }

void Engine::reloadSaveTree() {
    // The launch-only parts live on with the process.
    Value commonVolatile = persistence_->commonVolatile();
    std::map<std::string, Value> sceneVolatile;
    // The volatile parts are collected before the load and put back after it. Only scenes in the
    // index are covered, and only where the part is a table.
    for (const std::string& s : index_->scenes()) {
        Value branch = persistence_->sceneBranch(s);
        if (branch.isTable() && branch.get("volatile").isTable()) sceneVolatile[s] = branch.get("volatile");
    }
    if (!persistence_->load()) persistence_->reset();
    // A relaunch saves automatically again, whatever the last launch switched off.
    persistence_->setAutoSave(true);
    persistence_->common().set("volatile", commonVolatile);
    for (const auto& [s, v] : sceneVolatile) persistence_->setScene(s).set("volatile", v);
}

void Engine::applyPending() {
    if (waiting_) {
        // The tolerance keeps a clock that lands a hair below readyAt from costing one more frame.
        if (time_->getRunningTimeInSeconds() + kTimeTolerance < waiting_->readyAt) return;
        const std::string scene = waiting_->scene;
        // Cleared before the load, so a load that throws is not tried again on the next frame.
        waiting_.reset();
        loadScene(scene);
        return;
    }
    if (!pending_) return;
    Pending p = std::move(*pending_);
    // Emptied before loadScene runs, because the new script's start may already ask for the next
    // switch.
    pending_.reset();
    // A reload skips both the autosave, which would write the tree just read back, and the minimum
    // load time.
    if (p.reload) {
        log_.write("scene", "reload " + p.scene);
    } else {
        log_.write("scene", "switch " + (sceneName_.empty() ? std::string("(none)") : sceneName_) + " -> " + p.scene +
                                (p.clear ? " (clear)" : ""));
        // A refused autosave is logged and the switch goes on.
        try {
            persistence_->autoSaveIfEnabled();
        } catch (const DataError& e) {
            log_.write("save", std::string("autosave refused: ") + e.what());
        }
        // Asked for at 10.0 s with a minimum of 2 s, readyAt is 12.0. Applied at 10.0 s, 2 s
        // remain, so the engine runs on without a scene until about 12.0 s.
        const double wait = p.readyAt - time_->getRunningTimeInSeconds();
        if (wait > kTimeTolerance) {
            log_.write("scene", "loading " + p.scene + " for at least " + logNumber(wait) + " s");
            // The old scene goes now; its name stays the one the new scene finds
            // as lastSceneName.
            leaveScene();
            waiting_ = std::move(p);
            return;
        }
    }
    loadScene(p.scene);
}

// A DataError ends in the log, so callers are not told that the save was refused.
void Engine::saveGame() {
    try {
        persistence_->save();
    } catch (const DataError& e) {
        log_.write("save", std::string("save refused: ") + e.what());
    }
}

void Engine::loadCommonPackage(const std::string& name) {
    if (!scene_) throw GameError("package '" + name + "' asked for with no scene loaded");
    if (scene_->hasPackage(name)) return;
    // Packages are parsed once and shared between scenes; unlike scene files, a loaded one is not
    // compared with its file again. A null slot means not loaded yet, so a failed name lookup can
    // be retried.
    std::shared_ptr<const SceneData>& package = packageData_[name];
    if (!package) {
        const std::string& path = index_->packagePath(name);
        try {
            package = std::make_shared<const SceneData>(loadPackageFile(path, name));
        } catch (...) {
            packageData_.erase(name);  // a broken file is read again when asked for again
            throw;
        }
    }
    scene_->mergePackage(package);
    log_.write("scene", "package " + name);
}

void Engine::frame() {
    ++frame_;
    time_->advance();                               // 1
    const double dt = time_->getFrameTimeInSeconds();
    const double musicDt = time_->getUnscaledFrameTimeInSeconds();  // the music keeps its pace
    // A pause stops only the script's timers; input, audio, the scene and pending switches go on.
    if (!gamePaused_ && script_) script_->timerUpdate();  // 2
    input_->deliver();                              // 3
    games_->update();
    audio_->update(musicDt);                        // 4
    if (scene_) scene_->update(dt);                 // 5
    // Last, so no earlier step of the frame has its scene replaced under it.
    applyPending();                                 // 6
}

// Rounds up, so the run covers at least the time asked for, within the tolerance: 1.1 s at 0.25 s
// a frame is 4.4, hence 5 frames. The tolerance stops a quotient a hair above 4 from becoming 5.
// Nothing is returned for bad input or too many frames.
std::optional<std::uint64_t> framesToRun(double seconds, double frameLength) {
    if (!std::isfinite(seconds) || seconds < 0 || !(frameLength > 0)) return std::nullopt;
    const double frames = std::max(0.0, std::ceil(seconds / frameLength - kTimeTolerance));
    // Compared as a double, before any conversion: a count beyond the limit never wraps.
    if (!(frames <= static_cast<double>(kMaxRunFrames))) return std::nullopt;
    return static_cast<std::uint64_t>(frames);
}

double Engine::getAbsoluteTimeInSeconds() const { return time_->getPlayedTimeInSeconds(); }

void Engine::runFor(double seconds, const std::function<void()>& afterFrame) {
    check(std::isfinite(seconds) && seconds >= 0, "run time must be a finite number of seconds >= 0");
    const double length = time_->frameLength();
    // Tested apart from framesToRun, whose empty result would otherwise be reported as too many
    // frames.
    if (!(length > 0)) throw GameError("cannot run for a time with a frame length of 0");
    const std::optional<std::uint64_t> frames = framesToRun(seconds, length);
    if (!frames)
        throw GameError("a run of " + std::to_string(seconds) + " s takes more than " + std::to_string(kMaxRunFrames) +
                        " frames");
    // The count is fixed beforehand, so a frame length changed during the run does not alter it.
    for (std::uint64_t i = 0; i < *frames; ++i) {
        frame();
        if (afterFrame) afterFrame();
    }
}

// Overrides moonSegment_ alone; dateSegment_ keeps the date's value, and the day counts still
// follow the device time.
void Engine::setMoonSegment(int segment) {
    check(segment >= 0 && segment <= 7, "moon segment must be 0 to 7, got " + std::to_string(segment));
    moonSegment_ = segment;
}

void Engine::takeScreenshotForSave() {
    ++screenshots_;
    log_.write("save", "save screenshot");
}

}  // namespace zorv
