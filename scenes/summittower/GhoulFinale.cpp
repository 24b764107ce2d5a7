/*
 * Plays the last fight and the ending that follows it. The constructor ties cutscene points and
 * sword events to the methods here; after that the player drives it: strikes wake three stones, a
 * sheathe shows the pedestal, a charge on the pedestal node arms the sword, and the next sheathe
 * starts the ending. Flags that are set and never cleared keep these steps in order and stop them
 * repeating. The ending itself runs on timers and on the ends of cutscene actions, until a
 * cutscene point raises onKilledGhoul and fades to the next scene.
 */
#include "scenes/summittower/GhoulFinale.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/ShapedRaySpawners.h"
#include "game/particles/BattleMagicEffects.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/ChasingGhoul.h"
#include "scenes/shared/LyrecastStone.h"

namespace lyrecast {

namespace {

const zorv::Vector3 kFlightForeground{280, -500, -25}, kFlightBackground{280, -300, 25}, kFlightRay{500, 0, 0};
constexpr double kStrikeShake = 1.5, kChargeShake = 6;
constexpr double kRecordSlow = 100, kRecordFast = 500;

}  // namespace

// Row i belongs to stones_[i], so the order here must match the array. The first number is the
// node she must strike from, the second the close distance of the stone's walk-to.
const std::array<GhoulFinale::StoneRow, 3>& GhoulFinale::stoneRows() {
    static const std::array<StoneRow, 3> rows = {{
        {"triangle1", 45, 15, "gourdsFlightUpForegroundBlue", "gourdsFlightUpBlue"},
        {"triangle2", 37, 40, "gourdsFlightUpForegroundYellow", "gourdsFlightUpYellow"},
        {"triangle3", 29, 40, "gourdsFlightUpForegroundPink", "gourdsFlightUpPink"},
    }};
    return rows;
}

// Length of the ending's zoom, chosen by the node the ghoul stands on. Node 33 gives 5 s; a node
// that is not listed gives 8 s. startEnding also derives its first delay from it.
double GhoulFinale::zoomSeconds(int ghoulNode) {
    struct Zoom {
        int node;
        double seconds;
    };
    static constexpr Zoom kZooms[] = {{23, 2}, {51, 2}, {12, 3}, {27, 4}, {33, 5}, {24, 6}, {26, 7}};
    for (const Zoom& z : kZooms)
        if (z.node == ghoulNode) return z.seconds;
    return 8;
}

// The ghoul and the sword are dereferenced at once, so both must already be in the manager.
GhoulFinale::GhoulFinale(Runtime& rt, QuestManager& manager)
    : rt_(rt),
      hero_(*manager.getRezuze()),
      camera_(*manager.getCamera()),
      ghoul_(*manager.get<TravellerGhoul>(chasing::kGhoul)),
      sword_(*manager.get<AdventureSword>("AdvSword")),
      thread_(rt.scene().cutscenes().createThread(kThread)),
      callbacks_(makeStarterCallbacks(rt.scene().name(), "startGhoulFinale")) {
    allowCameraControl(rt, thread_, manager.cameraCommands);
    allowCropBars(rt, thread_);
    zorv::AudioDriver& audio = rt.engine().audio();
    for (const char* bank : {"QOV/envStorm", "QOV/moonGrotto", "QOV/trigonGrove"}) audio.loadSounds(bank);
    zorv::Scene& scene = rt.scene();
    ParticleEmitters& fx = sceneEmitters(rt);
    // Only made here; the "activatePedestal" point starts it and startEnding stops it.
    pedestal_ = fx.make("PowerActivated", {scene.position("hintNode"), zorv::Vector3{32, 0, 0}});
    if (auto* power = dynamic_cast<ShapedRayEmitter*>(pedestal_.get())) power->setIntensity(1);

    thread_.point("fadeAndExit") = lifeline_.bind([this] { exit(); });
    thread_.point("onLockRezuze") = lifeline_.bind([this] { sword_.stop(); });
    thread_.point("activatePedestal") = lifeline_.bind([this] {
        pedestal_->start();
        thread_.addCurrent("lightSummitGlow");
    });
    thread_.point("onTransmission") = lifeline_.bind([this] {
        zorv::Scene& s = rt_.scene();
        zorv::Spinner& record = s.getAs<zorv::Spinner>("Record");
        record.setBaseSpeed(kRecordSlow);
        sceneEmitters(rt_).setup("TriangleFlare", {s.position("recordGlow"), 3.0});
        // Without a chasing ghoul no soul stream is made and suck_ stays empty, which
        // afterRecordRise allows for.
        if (auto* chase = ghoul_.chaseState()) {
            chase->stopSuckParticles();
            const zorv::Vector3 at = record.worldPosition();
            // The source box is asked for through a callback, so it can follow the ghoul and
            // becomes an empty box once he leaves the chase. The target is fixed: a point without
            // size, where the record is now.
            suck_ = sceneEmitters(rt_).setup(
                "SoulSuck", {lifeline_.bind<zorv::Rect()>([this] {
                                 auto* c = ghoul_.chaseState();
                                 return c ? c->getGhoulBox() : zorv::Rect();
                             }),
                             zorv::Rect(at.x, at.y, 0, 0)});
        }
    });
    thread_.point("onZoomedOutOfRecord") = lifeline_.bind([this] {
        sceneEmitters(rt_).setup("FinaleCyclone", {rt_.scene().position("TrigonCyclone"), zorv::Vector3{120, -30, 0}});
    });
    thread_.point("onZoomIntoRecord") =
        lifeline_.bind([this] { rt_.engine().audio().playEvent("QOV/moonGrotto/transmissionB"); });
    thread_.point("onBeamEnd") = lifeline_.bind([this] {
        if (beamEnded_) return;
        beamEnded_ = true;
        camera_.doIncreasedShake(45, 0.3);
    });
    thread_.onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& action) {
        // charge stopped the sword. It has to run again after the boom, because the ending begins
        // only when she sheathes it.
        if (action == "swordBoom") {
            sword_.start();
            sword_.quickStart(false);
            sword_.ownerWasActive = true;
        } else if (action == "RecordRise") {
            afterRecordRise();
        }
    });
    // beamPlaying_ marks the pedestal beam, the one cutscene for which showPedestal took her
    // control away; the thread ending at other times must not hand control back.
    thread_.onDead = lifeline_.bind([this] {
        if (!beamPlaying_) return;
        beamPlaying_ = false;
        hero_.startUserInteraction();
    });

    for (std::size_t i = 0; i < stones_.size(); ++i) {
        stones_[i] = std::make_shared<LyrecastStone>(rt, stoneRows()[i].triangle);
        stones_[i]->start();
        stones_[i]->setStateWithName("StoneState");
    }
    audio.fadeOutMusicLong();

    // Each stone gets a walk-to whose single talk node is the same node that strike compares with.
    for (const StoneRow& row : stoneRows()) {
        DialogStarterSetup setup;
        setup.talker = row.triangle;
        setup.camera = &camera_;
        setup.hero = &hero_;
        setup.defaultDirection = "N";
        setup.talkNodes = {row.node};
        auto walkTo = rt.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
        walkTo->closeDistance = row.closeDistance;
        walkTo->lineSettings = DialogStarter::LineSettings{};
        walkTo->lineSettings->scale = 0.5;
        walkTo->start();
    }

    // These two are members rather than passing lambdas so that each strike can time the same
    // routine, and the third can cancel turnSolid_ by it.
    restoreShake_ = lifeline_.bind([this] { camera_.restoreShakeSettings(); });
    turnSolid_ = lifeline_.bind([this] {
        if (auto* chase = ghoul_.chaseState()) chase->turnToSolid();
    });
    sword_.swordCallback = lifeline_.bind<bool()>([this] {
        strike();
        return true;
    });
    // Only the closing of the sword matters here; opening it is ignored.
    hookFunction(&sword_, &AdventureSword::callback, lifeline_.bind<void(bool)>([this](bool opened) {
                     if (!opened) sheathed();
                 }));
    hookFunction(&sword_, &AdventureSword::onSwordCharge, lifeline_.bind([this] { charge(); }));
}

GhoulFinale::~GhoulFinale() {
    for (auto& stone : stones_)
        if (stone) stone->stop();
}

// Looks the finale up without creating it: the check comes first, so the empty factory is not used
// to build one. Null until the starter has run.
GhoulFinale* GhoulFinale::of(Runtime& rt) {
    if (!rt.hasSceneObject<GhoulFinale>()) return nullptr;
    return rt.sceneObject<GhoulFinale>([] { return std::shared_ptr<GhoulFinale>(); }).get();
}

int GhoulFinale::awakeStones() const {
    int n = 0;
    for (const auto& stone : stones_) n += stone->awake() ? 1 : 0;
    return n;
}

// Seconds count from this call, not from the step before. The bound step is stored in steps_ so
// that it outlives the call.
void GhoulFinale::at(double seconds, zorv::Fn<void()> step) {
    steps_.push_back(lifeline_.bind(std::move(step)));
    rt_.timer().setTimeout(steps_.back(), seconds);
}

// A blow counts only from a stone's own node and only while that stone sleeps. At node 37 the
// search stops at i = 1, so "triangle2" wakes with the yellow flights; at a node outside the table
// nothing happens.
void GhoulFinale::strike() {
    std::size_t i = 0;
    while (i < stones_.size() && stoneRows()[i].node != hero_.currentNode) ++i;
    if (i == stones_.size() || stones_[i]->awake()) return;
    const StoneRow& row = stoneRows()[i];
    ParticleEmitters& fx = sceneEmitters(rt_);
    fx.setup(row.foreground, {kFlightForeground, kFlightRay});
    // The background flight is kept because startEnding has to stop it.
    background_.push_back(fx.setup(row.background, {kFlightBackground, kFlightRay}));
    camera_.setShakeSpeed(kStrikeShake);
    rt_.timer().setTimeout(restoreShake_, kShakeSeconds);
    // The state changes before the count below, so the stone just struck is included and the first
    // success gives 1.
    stones_[i]->setStateWithName("ActiveState");

    const int awake = awakeStones();
    zorv::AudioDriver& audio = rt_.engine().audio();
    audio.setMusicParam("trigonState", awake);
    if (awake == 1) {
        audio.setMusicVolume(1);
        audio.beginMusicCue("Trifecta");
    }
    // The third stone drops any pending return to solid and skips the scream. The pedestal is not
    // shown yet; that waits for the sheathe.
    if (awake == 3) {
        if (blocksDone_) return;
        rt_.timer().clearTimer(turnSolid_);
        blocksDone_ = true;
        return;
    }
    ghoul_.scream();
    if (auto* chase = ghoul_.chaseState()) chase->turnToMist();
    rt_.timer().setTimeout(turnSolid_, kSolidSeconds);
}

// One sheathe does one job. The first after the third stone shows the pedestal; the ending needs a
// charge, which is refused until the pedestal has been shown, so it always takes a later sheathe.
void GhoulFinale::sheathed() {
    if (blocksDone_ && !pedestalShown_) {
        pedestalShown_ = true;
        showPedestal();
    } else if (swordCharged_ && !ending_) {
        startEnding();
    }
}

void GhoulFinale::showPedestal() {
    hero_.stopUserInteraction();
    // A ghoul still on its way in is left to come; the chasing one stops.
    if (ghoul_.chaseState()) ghoul_.setStateWithName("PausedState");
    // The cutscene's way back ends at her present position, so it is written in after she has been
    // stopped and before the thread starts.
    zorv::actionElement(rt_.scene().cutscenes().action("returnFromBeam"), "move")
        .params.set("destination", zorv::vectorValue(hero_.getFocusPosition()));
    beamPlaying_ = true;
    thread_.setCurrent("pedestalBeam");
}

// Ignored unless the pedestal has been shown, she stands on its node and all three stones are
// awake; a second charge does nothing.
void GhoulFinale::charge() {
    if (!pedestalShown_ || hero_.currentNode != kPedestalNode || awakeStones() < 3 || swordCharged_) return;
    swordCharged_ = true;
    sword_.stop();
    // From here on the ghoul's onKill does nothing, so it cannot cut into the ending.
    ghoul_.onKill = zorv::Fn<void()>([] {});
    TravellerRezuze_Effects::of(rt_, hero_)->chargedSwordGlow();
    camera_.setShakeSpeed(kChargeShake);
    at(kBoomDelay, [this] {
        camera_.restoreShakeSettings();
        thread_.setCurrent("swordBoom");
        zorv::AudioDriver& audio = rt_.engine().audio();
        audio.playEvent("QOV/trigonGrove/trifectaBoom");
        audio.stopMusic();
        if (audio.ambianceIsPlaying()) audio.stopEvent(audio.getAmbiance());
    });
}

void GhoulFinale::startEnding() {
    ending_ = true;
    pedestal_->stop();
    hero_.stop();
    for (const auto& emitter : background_) emitter->stop();
    auto* chase = ghoul_.chaseState();
    if (chase) chase->disableGhoulCamera();
    // Read once, from where the ghoul stands at the sheathe. The duration must be in the second
    // zoom action before the thread is set going.
    zoom_ = zoomSeconds(ghoul_.currentNode);
    zorv::Scene& scene = rt_.scene();
    camera_.startCinemaMode(&scene.get("TU_Rezuze"), false, false);
    zorv::actionElement(scene.cutscenes().action("zoomIntoRezuze2"), "zoom").duration = zoom_;
    thread_.setCurrent("zoomIntoRezuze1");
    if (chase) chase->turnToMist();

    // With a zoom of 8 s, shown is 2: the megatome appears at 2 s, flashes from 4.8 s, trifecta
    // runs at 6 s, and the later flashes come at 50.6 s and 54.4 s. With a zoom of 2 s everything
    // falls 1.5 s earlier.
    const double shown = zoom_ / 4;
    zorv::Entity* body = &hero_.getEntity();
    at(shown, [this, body] {
        rt_.engine().audio().playEvent("QOV/moonGrotto/transmission");
        body->setAnimation("showMegatome");
    });
    at(shown + 2.8, [body] {
        body->setAnimation("showMegatomeflashing");
        body->setAnimationLoop(true);
    });
    at(shown + 4, [this] { trifecta(); });
    at(shown + 48.6, [body] { body->setAnimation("showMegatomeflashing2"); });
    at(shown + 52.4, [body] { body->setAnimation("showMegatomeflashing3"); });
}

void GhoulFinale::trifecta() {
    zorv::Scene& scene = rt_.scene();
    ParticleEmitters& fx = sceneEmitters(rt_);
    // This local hides the member function at() for the rest of the method.
    const zorv::Vector3 at = scene.position("Trifecta");
    thread_.addCurrent("trifectaIn");
    fx.setup("LyrecastRipple", {at, 0.5, 1.0, zorv::Colour(255, 255, 255, 52), 6.0});
    fx.setup("TriangleFlare", {at});
    camera_.stopBoundaries();
    // No timer follows: when this action ends, the thread's onActionEnd calls afterRecordRise.
    thread_.addCurrent("RecordRise");
}

// Its delays count from the end of "RecordRise". The camera's transition of 15 matches the wait
// before supernova.
void GhoulFinale::afterRecordRise() {
    zorv::Scene& scene = rt_.scene();
    scene.getAs<zorv::Spinner>("Record").setBaseSpeed(kRecordFast);
    thread_.addCurrent("ghoulHeadGlowIn");
    sceneEmitters(rt_).setup("TriangleFlare", {scene.position("ghoulHeadGlow"), 0.5});
    camera_.setTransitionDuration(15);
    camera_.setShakeSpeed(20);
    camera_.setShakeRange(20);
    at(4, [this] {
        if (auto* suck = dynamic_cast<SoulSuck*>(suck_.get())) suck->setIntensity(4);
    });
    at(7, [this] { thread_.addCurrent("colourOverlayIn"); });
    at(13, [this] {
        zorv::Entity& body = hero_.getEntity();
        // startEnding left the body's animation looping; the loop is switched off so that this one
        // plays once.
        body.setAnimation("showMegatomeflashing3killed");
        body.setAnimationLoop(false);
    });
    at(15, [this] { supernova(); });
}

// The kill is recorded for everyone. A player without cheats gets the platform achievement and a
// second progress entry; a cheater gets only a platform achievement of another name.
void GhoulFinale::supernova() {
    zorv::Scene& scene = rt_.scene();
    rt_.engine().audio().playEvent("QOV/moonGrotto/Explosion");
    sceneEmitters(rt_).setup("SuperNova", {scene.position("RecordRise"), scene.position("summitSupernova")});
    auto progress = ProgressAchievements::of(rt_);
    progress->unlock("KILLED_GHOUL");
    if (!getStats(rt_)->isCheater()) {
        rt_.engine().platform().unlockAchievement("ACHIEVEMENT_NO_CHEATING");
        progress->unlock("KILLED_GHOUL_NO_CHEATS");
    } else {
        rt_.engine().platform().unlockAchievement("ACHIEVEMENT_CHEATING_CHEATER");
    }
    thread_.addCurrent("outro");
}

// Runs once, however often the point is reached. Listeners hear onKilledGhoul before the fade to
// the next scene is asked for.
void GhoulFinale::exit() {
    if (exited_) return;
    exited_ = true;
    callbacks_->raise("onKilledGhoul");
    rt_.engine().audio().fadeOutMusic();
    fadeToScene(rt_, kNextScene, "Black");
}

namespace {

std::shared_ptr<StarterCallbacks> startGhoulFinale(Runtime& rt, QuestManager& manager) {
    // Every object first, so a retried slot repeats nothing.
    manager.get<TravellerGhoul>(chasing::kGhoul);
    manager.get<AdventureSword>("AdvSword");
    // The finale is a scene object, so a repeated call gets the callbacks of the existing one and
    // hooks nothing twice.
    return rt.sceneObject<GhoulFinale>([&] { return std::make_shared<GhoulFinale>(rt, manager); })->callbacks();
}

}  // namespace

void registerGhoulFinale(GameRegistry& registry, const std::string& scene) {
    registry.addStarter<std::shared_ptr<StarterCallbacks>>(scene, "startGhoulFinale", startGhoulFinale);
}

}  // namespace lyrecast
