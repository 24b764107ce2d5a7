/*
 * Runs the two flooded halls around one song whose clock outlives a single hall. The registered
 * starters put the hero under water, start or keep the music, and plan the loss of oxygen from how
 * far the song has already played. SongSchedule turns points of the song into timer waits at the
 * current time scale, so wellHallBeforeQuests has to set that scale before the drowning starter
 * plans. Differences between the halls come from a static row, and objects that callbacks use
 * after a starter returns are handed to the runtime to keep.
 */
#include "scenes/shared/WellHalls.h"

#include <algorithm>
#include <sstream>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Walker.h"
#include "game/adventure/AdventureSetup.h"
#include "game/adventure/TouchShadow.h"
#include "game/hero/RezuzeDrowner.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/PersistentTimer.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

namespace wellhalls {

// The clamp doubles as the test: a result of exactly kMinimumWait means the mark is past or too
// near. At scale 0.75 and elapsed 60, mark 128.4 gives 68.4 x 0.75 = 51.3, while mark 64.2 gives
// 3.15, is raised to 5 and returns nothing.
std::optional<double> songMarkWait(double mark, double elapsed, double timeScale) {
    const double wait = std::max(kMinimumWait, (mark - elapsed) * timeScale);
    if (wait > kMinimumWait) return wait;
    return std::nullopt;
}

// The table is static, so references to its rows stay valid for the whole run. An unknown scene
// throws instead of falling back to a default row.
const Row& rowOf(const std::string& scene) {
    static const Row rows[] = {
        {.scene = kLandingHall, .stopsMusicFirst = true, .songModeOffInDrowning = true},
        {.scene = kStagHall, .drownerGated = true, .cameraPosition = "triangle1"},
    };
    for (const Row& r : rows)
        if (scene == r.scene) return r;
    throw zorv::GameError("no well hall is called '" + scene + "'");
}

}  // namespace wellhalls

using HallRow = wellhalls::Row;

void SignList::stop() {
    for (auto& sign : signs) sign->stop();
}

void EmitterList::start() {
    for (auto& e : emitters) e->start();
}

void EmitterList::stop() {
    for (auto& e : emitters) e->stop();
}

// Throws when the hero has no health. The switch is made once, so later calls just return the
// gauge.
RezuzeHealth& breathe(TravellerRezuze& hero) {
    zorv::check(hero.health != nullptr, "the hero has no health to breathe with");
    if (!hero.health->oxygen) hero.health->setOxygen(true);
    return *hero.health;
}

std::shared_ptr<DialogStarter> wellSign(Runtime& rt, AdventureScene& s, const std::string& entity,
                                        std::vector<int> nodes) {
    DialogStarterSetup sign;
    sign.dialogId = wellhalls::kSignDialog;
    sign.talker = entity;
    sign.camera = s.camera.get();
    sign.hero = s.hero.get();
    sign.defaultDirection = "N";
    sign.talkNodes = std::move(nodes);
    return rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
}

void wellHallBeforeQuests(Runtime& rt, AdventureScene& s) {
    s.hero->setSoundFolderSuffix("_well");
    rt.engine().time().setTimeScale(wellhalls::kTimeScale);
}

// The splash is made even without a touch shadow; the click hook needs both the shadow and a
// "WaterBox" entity.
void wellHallAfterSetup(Runtime& rt, AdventureScene& s) {
    TouchShadow* shadow = s.setup ? s.setup->shadow.get() : nullptr;
    if (shadow) shadow->setUnderwaterInfo({"QOV/theWell/HWGONote"});
    makeSplash(rt, {"WaterBox"}, "UnderwaterSplash");
    if (zorv::Entity* water = rt.scene().find("WaterBox"); water && shadow)
        hookFunction(water, &zorv::Entity::onClickUp, zorv::Fn<void()>([shadow] { shadow->doUnderwaterTouch(); }));
}

namespace {

constexpr const char* kWalkBubbles = "QOV/theWell/WalkBubbles";
const zorv::Vector3 kAirBubblesAbove{0, 25, 0};

// The walking bubbles' sound of the running hall.
struct WalkBubbles {
    // Zero means no sound has been started since the last stop; a sound that ended by itself
    // leaves its old handle here.
    int handle = 0;
};

// The song schedule of one visit: the oxygen marks and the drowning.
class SongSchedule {
public:
    SongSchedule(Runtime& rt, TravellerRezuze& hero, RezuzeDrowner& drowner, bool gated)
        : rt_(rt), hero_(hero), drowner_(drowner), gated_(gated) {}
    // The functions are stored because clearTimer needs the same ones that setTimeout was given.
    // Inside a timer pass nothing is cleared here.
    ~SongSchedule() {
        if (rt_.timer().inPass()) return;
        for (auto& m : marks_) rt_.timer().clearTimer(m);
        rt_.timer().clearTimer(drowning_);
    }
    SongSchedule(const SongSchedule&) = delete;
    SongSchedule& operator=(const SongSchedule&) = delete;

    // Marks already behind cost their oxygen at once, so arriving late does not refill the gauge.
    // With elapsed 130 at scale 0.75, marks 64.2 and 128.4 take two points immediately, 192.6
    // waits 46.95 s and 256.8 waits 95.1 s. The scale is read once, so a later change does not
    // move these waits. The immediate losses ignore the gate.
    void plan(double elapsed) {
        const double scale = rt_.engine().time().getTimeScale();
        for (double mark : wellhalls::kSongMarks) {
            const std::optional<double> wait = wellhalls::songMarkWait(mark, elapsed, scale);
            if (!wait) {
                breathe(hero_).hurt(1);
                continue;
            }
            marks_.push_back(lifeline_.bind([this] { markReached(); }));
            rt_.timer().setTimeout(marks_.back(), *wait);
        }
        drowning_ = lifeline_.bind([this] { drownWhenShe(); });
        // Unlike a mark, the drowning is never taken at once: past or near its point it still
        // waits 5 s.
        const double drownWait = std::max(wellhalls::kMinimumWait, (wellhalls::kDrowningMark - elapsed) * scale);
        rt_.timer().setTimeout(drowning_, drownWait);
    }

private:
    // Asked when a timer fires, not when it is planned, so a drowner that turns inactive silences
    // the pending steps without any timer being cleared.
    bool applies() const { return !gated_ || drowner_.active; }
    void markReached() {
        if (!applies()) return;
        breathe(hero_).hurt(1);
        if (hero_.onWoozyOrVomit) hero_.onWoozyOrVomit(std::optional<std::string>("woozy"));
    }
    // Both conditions are read at the moment of firing, and the timeout is not set again if they
    // fail.
    void drownWhenShe() {
        if (applies() && hero_.canDrown) drowner_.drown();
    }

    Runtime& rt_;
    TravellerRezuze& hero_;
    RezuzeDrowner& drowner_;
    bool gated_;
    std::vector<zorv::Fn<void()>> marks_;
    zorv::Fn<void()> drowning_;
    // Declared last, so it is destroyed first, before the functions bound through it.
    zorv::Lifeline lifeline_;
};

bool songPlaying(Runtime& rt) { return rt.engine().audio().isCueActive(wellhalls::kSongCue); }

void startWellMusic(Runtime& rt, const HallRow& row) {
    PersistentTimer song(rt, wellhalls::kSongTimer, PersistentTimer::Clock::Absolute);
    song.start();
    // Leaving here keeps the clock running with the song. Past this point a new song begins, and
    // the restart makes elapsed time count from its beginning.
    if (songPlaying(rt)) return;
    zorv::AudioDriver& audio = rt.engine().audio();
    if (row.stopsMusicFirst) audio.stopMusic();
    song.restart();
    audio.setMusicVolume(wellhalls::kSongVolume);
    audio.beginMusicCue(wellhalls::kSongCue);
}

void startDrownLogic(Runtime& rt, QuestManager& manager, const HallRow& row) {
    TravellerRezuze* hero = manager.getRezuze();
    auto drowner = rt.setupObject<RezuzeDrowner>(RezuzeDrowner::kPackage, hero, &manager);
    PersistentTimer song(rt, wellhalls::kSongTimer, PersistentTimer::Clock::Absolute);
    song.start();
    // The well music restarts the song when its cue is not playing, at this
    // same moment, whichever of the two slots runs first.
    const double elapsed = songPlaying(rt) ? song.getElapsed() : 0;

    RezuzeHealth& oxygen = breathe(*hero);
    // Filling the gauge must come before plan(), which may take points at once; filling it
    // afterwards would erase those losses.
    oxygen.setHealth(wellhalls::kFullOxygen);
    oxygen.updateScreenHealth();
    if (row.songModeOffInDrowning) hero->disableLyrecast = true;

    auto schedule = std::make_shared<SongSchedule>(rt, *hero, *drowner, row.drownerGated);
    // Without this the schedule would die when the function returns, and its destructor would
    // clear the timers just set.
    rt.keep(schedule);
    if (row.drownerGated) manager.set("RezuzeDrowner", drowner);
    schedule->plan(elapsed);
}

}  // namespace

// The position is a function, not a value, so it can be asked again as she moves. It holds a bare
// pointer, so the hero must outlive the emitter.
void startAirBubbles(Runtime& rt, TravellerRezuze& hero) {
    TravellerRezuze* h = &hero;
    sceneEmitters(rt).setup("AirBubbles", {PositionFn([h] { return h->getPosition() + kAirBubblesAbove; })});
}

// "Signs" must be registered with the manager before this runs, since the list is walked below to
// hook each sign.
void goUnderwater(Runtime& rt, QuestManager& manager) {
    manager.get<SignList>("Signs");  // asked for before anything is built
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    const HallRow& row = wellhalls::rowOf(rt.scene().name());

    zorv::Walker* body = &hero->getEntity();
    camera->startCinemaMode(body, true, true);
    for (auto& sign : manager.get<SignList>("Signs")->signs)
        hookFunction(sign.get(), &DialogStarter::onStoryDone,
                     zorv::Fn<void()>([camera, body] { camera->startCinemaMode(body, true, true); }));

    auto bubbles = std::make_shared<WalkBubbles>();
    // The speed hook holds a bare pointer to this state, so the runtime has to own it beyond this
    // call.
    rt.keep(bubbles);
    WalkBubbles* b = bubbles.get();
    zorv::AudioDriver* audio = &rt.engine().audio();
    hookFunction(hero, &TravellerRezuze::onSpeed, zorv::Fn<void(double)>([b, audio](double speed) {
                     // A positive speed starts the sound when none is playing, which also renews
                     // one that ran out during a long walk. While it still plays, further positive
                     // speeds change nothing; zero or less stops it and clears the handle.
                     if (speed > 0 && !(b->handle && audio->isPlaying(b->handle))) {
                         b->handle = audio->playEvent(kWalkBubbles);
                     } else if (speed <= 0 && b->handle) {
                         audio->stopEvent(b->handle);
                         b->handle = 0;
                     }
                 }));

    startAirBubbles(rt, *hero);

    if (row.cameraPosition) {
        camera->setPosition(rt.scene().position(row.cameraPosition));
        hero->disableLyrecast = true;
    }
}

void registerWellHallStarters(GameRegistry& registry, const std::string& scene) {
    // An unknown scene throws here, at registration. The lambdas may keep this pointer because the
    // row is static.
    const HallRow* row = &wellhalls::rowOf(scene);
    registry.addStarter<void>(scene, "startUnderwaterRezuze",
                              [](Runtime& rt, QuestManager& m) { goUnderwater(rt, m); });
    registry.addStarter<void>(scene, "startWellMusic", [row](Runtime& rt, QuestManager&) { startWellMusic(rt, *row); });
    registry.addStarter<void>(scene, "startDrownLogic",
                              [row](Runtime& rt, QuestManager& m) { startDrownLogic(rt, m, *row); });
}

}  // namespace lyrecast
