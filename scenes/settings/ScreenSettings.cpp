#include "scenes/settings/ScreenSettings.h"

#include <cmath>
#include <iterator>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/GamesService.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Value.h"
#include "game/adventure/TouchShadow.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

using zorv::Value;
using zorv::Vector3;

namespace {

constexpr const char* kTitleScene = "titlescreen";
constexpr const char* kAndroid = "Android";
constexpr const char* kFont = "conduit_itc";
constexpr const char* kJapaneseFont = "MotoyaLMaru";
constexpr const char* kSignInButton = "GooglePlayButton";
constexpr const char* kAchievementsButton = "GooglePlayAchievements";
constexpr const char* kSavedGamesButton = "GooglePlaySavedGames";
constexpr const char* kVolumeField = "volume";
constexpr int kLanguageCount = static_cast<int>(std::size(zorv::kLanguages));

// The rows, top to bottom, with the locale key of their label; the volume
// rows also name their save key (the language row has none).
struct Row {
    const char* name;
    const char* label;
    const char* saveKey;
};
constexpr Row kRows[] = {
    {"language", "SETTINGS_LANGUAGE", nullptr},
    {"music", "SETTINGS_MUSIC", zorv::kUserMusicVolumeKey},
    {"ambiance", "SETTINGS_AMBIANCE", zorv::kUserAmbianceVolumeKey},
    {"sfx", "SETTINGS_SFX", zorv::kUserSFXVolumeKey},
};
constexpr int kVolumeRows = 3;  // kRows[1..3]
const Row& volumeRow(int row) { return kRows[1 + row]; }

// The entities of a row, after the prefix and the row's name.
constexpr const char* kBackground = "Background";
constexpr const char* kPlus = "PlusIcon";
constexpr const char* kMinus = "MinusIcon";
constexpr const char* kValue = "Value";
constexpr const char* kRoot = "bg";
constexpr const char* kBack = "backToPreviousScreen";
constexpr const char* kBackButton = "backToPreviousScreenbackground";

std::string percent(int v) { return std::to_string(v) + "%"; }

}  // namespace

ScreenSettings::ScreenSettings(Runtime& rt) : rt_(rt) {
    zorv::Engine& engine = rt_.engine();
    engine.audio().loadSounds(kBank);
    for (int i = 0; i < kLanguageCount; ++i)
        if (engine.getLanguage() == zorv::kLanguages[i].name) langIndex_ = i + 1;
    part(std::string(kRows[0].name) + kMinus).onClick = lifeline_.bind([this] { pressLanguage(-1); });
    part(std::string(kRows[0].name) + kPlus).onClick = lifeline_.bind([this] { pressLanguage(1); });
    for (int row = 0; row < kVolumeRows; ++row) {
        part(std::string(volumeRow(row).name) + kMinus).onClick = lifeline_.bind([this, row] { pressVolume(row, -1); });
        part(std::string(volumeRow(row).name) + kPlus).onClick = lifeline_.bind([this, row] { pressVolume(row, 1); });
    }
    part(kBackButton).onClickUp = lifeline_.bind([this] { pressBack(); });
    signInPoll_ = lifeline_.bind([this] {
        if (!rt_.engine().games().isAccountSignedIn()) return;
        rt_.timer().clearTimer(signInPoll_);
        initPlayGamesUI();
    });
    escListener_ = lifeline_.bind<void(const std::string&)>([this](const std::string& key) {
        if (key == "esc") goBackToTitle();
    });
}

ScreenSettings::~ScreenSettings() {
    rt_.timer().clearTimer(signInPoll_);
    zorv::InputDriver& input = rt_.engine().input();
    input.onKey = unhookFunction(input.onKey, escListener_);
}

zorv::Entity& ScreenSettings::part(const std::string& suffix) const { return rt_.scene().get(kPrefix + suffix); }

int ScreenSettings::volume(int row) const {
    return static_cast<int>(part(std::string(volumeRow(row).name) + kValue).scriptFields().values.get(kVolumeField)
                                .numberOr(100));
}

double ScreenSettings::savedEffectsLevel() const { return rt_.engine().savedSound().effects; }

void ScreenSettings::start() {
    zorv::Engine& engine = rt_.engine();
    const zorv::SavedSound saved = engine.savedSound();
    const double levels[kVolumeRows] = {saved.music, saved.ambiance, saved.effects};
    for (int row = 0; row < kVolumeRows; ++row)
        part(std::string(volumeRow(row).name) + kValue)
            .scriptFields()
            .values.set(kVolumeField, Value(std::round(levels[row] * 100)));
    zorv::AudioDriver& audio = engine.audio();
    audio.setUserVolume(zorv::AudioDriver::Category::Music, 0);
    audio.setUserVolume(zorv::AudioDriver::Category::Ambiance, 0);
    audio.setUserVolume(zorv::AudioDriver::Category::Effects, 1);
    layout();
    initPlayGamesUI();
    writeTexts();
    zorv::Entity& root = part(kRoot);
    root.onBackButtonPressed = lifeline_.bind([this] { goBackToTitle(); });
    root.setListenerIsBlocking(true);
    zorv::InputDriver& input = engine.input();
    input.onKey = hookFunction(input.onKey, escListener_);
}

void ScreenSettings::layout() {
    const zorv::Platform& platform = rt_.engine().platform();
    const double w = platform.screenWidth();
    const double h = platform.screenHeight();
    const double r = static_cast<double>(platform.deviceHeight()) / platform.deviceWidth();
    const double a = w * r;
    const double m = (a / h) * 0.82;
    const std::string root = kPrefix + std::string(kRoot);
    for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i) {
        const std::string row = kRows[i].name;
        const std::string pill = kPrefix + row + kBackground;
        zorv::Entity& background = part(row + kBackground);
        background.setFollow(root, {90.0 + 63 * i, w / 2 + 72, -70});
        background.setScale(Vector3{0.4, 0.4 * m, 1});
        part(row + kPlus).setFollow(pill, {0, 10 - 203 * m, -5});
        part(row + kMinus).setFollow(pill, {0, 10 - 60 * m, -5});
        zorv::Entity& label = part(row);
        label.setFollow(pill, {0, 117 * m + 72, -4});
        label.setAnchor({0, 0.5, 0});
        zorv::Entity& value = part(row + kValue);
        value.setFollow(pill, {0, -121 * m, -4});
        value.setAnchor({0.5, 0.5, 0});
    }
    const double d = platform.hasDynamicIsland() ? 47 : 0;
    const double y = h / 2 + a * 0.5 + 10 - d;
    part(kBackButton).setFollow(root, {w * 0.1, y, -75});
    zorv::Entity& back = part(kBack);
    back.setFollow(root, {w * 0.1, y - 90, -75});
    back.setAnchor({1, 0.5, 0});
    zorv::Scene& scene = rt_.scene();
    const Vector3 games{w * 0.1, w / 2 - a * 0.42 + 77, -70};
    scene.get(kSignInButton).setFollow(root, games);
    scene.get(kAchievementsButton).setFollow(root, games);
    scene.get(kSavedGamesButton).setFollow(root, games + Vector3{0, 50, 0});
}

void ScreenSettings::writeTexts() {
    zorv::Engine& engine = rt_.engine();
    zorv::LocaleStrings& locale = engine.locale();
    const std::string font = isJapanese(engine.getLanguage()) ? kJapaneseFont : kFont;
    auto write = [&font](zorv::Entity& e, const std::string& text) {
        e.setText(text);
        e.setFont(font);
    };
    for (const Row& row : kRows) write(part(row.name), locale.getString(row.label));
    write(part(std::string(kRows[0].name) + kValue), locale.getString("SETTINGS_LANGNAME"));
    for (int row = 0; row < kVolumeRows; ++row)
        write(part(std::string(volumeRow(row).name) + kValue), percent(volume(row)));
    write(part(kBack), locale.getString("BACK"));
}

bool ScreenSettings::acceptPress() {
    const double now = rt_.engine().getAbsoluteTimeInSeconds();
    if (now - lastClick_ < kClickDebounce) return false;
    lastClick_ = now;
    return true;
}

void ScreenSettings::pressLanguage(int step) {
    if (!acceptPress()) return;
    langIndex_ = (((langIndex_ - 1 + step) % kLanguageCount) + kLanguageCount) % kLanguageCount + 1;
    zorv::Engine& engine = rt_.engine();
    const std::string name = zorv::kLanguages[langIndex_ - 1].name;
    engine.changeLanguage(name);
    engine.persistence().common().set(zorv::kUserLanguageKey, Value(name));
    playBellWithVolume(savedEffectsLevel());
    writeTexts();
}

void ScreenSettings::pressVolume(int row, int step) {
    if (!acceptPress()) return;
    int v = volume(row);
    if ((step > 0 && v < 100) || (step < 0 && v > 0)) {
        v += 10 * step;
        zorv::Entity& value = part(std::string(volumeRow(row).name) + kValue);
        value.scriptFields().values.set(kVolumeField, Value(static_cast<double>(v)));
        value.setText(percent(v));
        rt_.engine().persistence().common().set(volumeRow(row).saveKey, Value(static_cast<double>(v)));
    }
    playBellWithVolume(v / 100.0);
}

void ScreenSettings::playBellWithVolume(double level) {
    zorv::AudioDriver& audio = rt_.engine().audio();
    if (previousBell_ != 0) audio.stopEvent(previousBell_);
    audio.setUserVolume(zorv::AudioDriver::Category::Effects, level);
    previousBell_ = audio.playEvent(kBell);
}

void ScreenSettings::pressBack() {
    if (leaving_) return;
    playBellWithVolume(savedEffectsLevel());
    goBackToTitle();
}

void ScreenSettings::goBackToTitle() {
    if (leaving_) return;
    leaving_ = true;
    fadeToScene(rt_, kTitleScene, "Black");
}

void ScreenSettings::showButton(const char* name, bool shown) const {
    zorv::Entity& button = rt_.scene().get(name);
    button.setAlpha(shown ? 1 : 0);
    button.setVisible(shown);
    if (shown) button.enableFollowAlpha();
    else button.disableFollowAlpha();
}

void ScreenSettings::initPlayGamesUI() {
    rt_.timer().clearTimer(signInPoll_);
    zorv::Scene& scene = rt_.scene();
    zorv::Entity& signIn = scene.get(kSignInButton);
    zorv::Entity& achievements = scene.get(kAchievementsButton);
    if (rt_.engine().platform().platformName() != kAndroid) {
        for (const char* name : {kSignInButton, kAchievementsButton, kSavedGamesButton}) showButton(name, false);
        signIn.onClickUp.clear();
        achievements.onClickUp.clear();
        return;
    }
    lastAchievements_ = rt_.currentTime();
    const bool signedIn = rt_.engine().games().isAccountSignedIn();
    if (signedIn) signIn.onClickUp.clear();
    else signIn.onClickUp = lifeline_.bind([this] { rt_.engine().games().triggerAccountSignIn(); });
    achievements.onClickUp = lifeline_.bind([this] {
        zorv::GamesService& games = rt_.engine().games();
        const double now = rt_.currentTime();
        if (!games.isAccountSignedIn() || now - lastAchievements_ <= kAchievementsGuard) return;
        lastAchievements_ = now;
        games.triggerAccountAchievements();
    });
    showButton(kSignInButton, !signedIn);
    showButton(kAchievementsButton, signedIn);
    if (!signedIn) rt_.timer().setTimer(signInPoll_, kSignInPoll);
}

namespace {

void startSettings(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    scene.getAs<zorv::Camera>("MainCamera").setCurrentCamera();
    rt.engine().audio().stopMusic();
    rt.loadPackage(kFadesPackage);
    Fades_quickFromBlack(rt, scene.cutscenes().createThread("fade"));
    rt.setupObject<TouchShadow>(kTouchShadowPackage);
    rt.sceneObject<ScreenSettings>([&rt] { return rt.loadObject<ScreenSettings>(kScreenSettingsPackage); })->start();
}

}  // namespace

void registerSettings(GameRegistry& registry) {
    registry.addPackage<ScreenSettings>(kScreenSettingsPackage,
                                        [](Runtime& rt) { return std::make_shared<ScreenSettings>(rt); });
    registry.addScene(kSettingsScene, startSettings);
}

}  // namespace lyrecast
