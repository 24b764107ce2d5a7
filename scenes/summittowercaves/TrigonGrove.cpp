/*
 * Runs the grove's puzzle from load to departure. The constructor builds one stone and one
 * interest for each row of the pedestal table, sets them from the saved keys and the trigons won,
 * and hooks the sword, the hero and the cutscene thread. After that the sword drives everything: a
 * swing strikes a pedestal or the charged warp, a charge arms the warp, and closing the sword
 * plays a due highlight or the departure. The lit stones are counted into a stage number that lets
 * the warp steps happen only in order, while cutscene points and ended actions carry out the
 * effects that must fall in time with the pictures.
 */
#include "scenes/summittowercaves/TrigonGrove.h"

#include <optional>
#include <string>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/characters/GraveGhost.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/RabbitAI.h"
#include "game/story/DialogStarter.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/LyrecastStone.h"

namespace lyrecast {

namespace {
namespace pedestals {

constexpr const char* kGroveScene = "summittowercaves";

// One pedestal's fixed data. The row's index is also the index into the stones, the interests and
// the warning flags, so a row cannot move without the colour constants below moving with it.
struct PedestalRow {
    const char* colour;
    const char* triangle;
    const char* dark;
    const char* illumination;
    zorv::Vector3 spume;
    int node;
    const char* interest;
    const char* vision;  // none: no vision
    const char* key;
};

// By index: pink, gold, blue.
constexpr PedestalRow kPedestals[3] = {
    {"pink", "triangle1", "triangle1dark", "groveLeft", {125, -350, 11}, 5, "INFO_BRIGHTTRIGONALTAR", "vision1",
     "pinkActive"},
    {"gold", "triangle2", "triangle2dark", "groveBottom", {472, -385, 11}, 27, "INFO_GOLDTRIGONALTAR", nullptr,
     "goldActive"},
    {"blue", "triangle3", "triangle3dark", "groveRight", {873, -369, 11}, 21, "INFO_DARKTRIGONALTAR", "vision2",
     "blueActive"},
};
// These must match the row order of kPedestals, since the rules for gold first and for the pink
// and blue pair are written with them.
constexpr int kPink = 0, kGold = 1, kBlue = 2;

// It is not the node of a pedestal row, so a swing here finds no pedestal and can only concern the
// warp.
constexpr int kWarpNode = 31;
const zorv::Vector3 kOpenWarp{505, -295, 21}, kOpenWarpRay{45, 0, 0}, kSparksAbove{4.5, 12, 0};
// The delays are in seconds. The reach is a distance in scene units, measured flat.
constexpr double kVisionDelay = 0.4, kVisionReach = 60, kStrikeDelay = 3.5, kChargeShake = 6;
constexpr double kRainbowAlpha = 0.588;

// The stage only ever rises, one step at a time: count, charge, strikeWarp and warpOut each test
// for the stage just before their own, so a repeated or early event falls through without effect.
enum WarpStage { kWaiting = 0, kAllLit = 1, kCharged = 2, kStruck = 3, kWarpingOut = 4 };

class TrigonGrove {
public:
    // The grave, the sword, the hero and the camera are bound as references straight from the
    // manager, so all four must be available when this starter runs. The order of the numbered
    // steps matters: stones exist before they are restored, and are restored before they are
    // counted.
    TrigonGrove(Runtime& rt, QuestManager& manager)
        : rt_(rt),
          grave_(*manager.get<GraveGhost>("Grave")),
          sword_(*manager.get<AdventureSword>("AdvSword")),
          hero_(*manager.getRezuze()),
          camera_(*manager.getCamera()),
          thread_(rt.scene().cutscenes().createThread("vision")),
          warp_(makeEventObject("WarpEvents")),
          stones_(std::make_shared<Stones>()),
          callbacks_(makeStarterCallbacks(kGroveScene, "startLyrecastBlocks")) {
        // 1. The grove's thread and what the highlights and the warp load.
        allowCameraControl(rt, thread_, manager.cameraCommands);
        allowCropBars(rt, thread_);
        rt.loadPackage(RabbitAI::kPackage);
        rt.loadPackage(TravellerGhoul::kPackage);
        rt.engine().audio().loadSounds("QOV/Finale");
        // 2. The stones, their spume and their interests.
        ParticleEmitters& fx = sceneEmitters(rt);
        for (int i = 0; i < 3; ++i) {
            const PedestalRow& row = kPedestals[i];
            LyrecastStone::Pedestal parts{&hero_, row.dark, row.illumination,
                                          fx.make("trigonSpumeUp", {row.spume, zorv::Vector3{1, 0, 0}})};
            stones_->byIndex[i] = std::make_shared<LyrecastStone>(rt, row.triangle, std::move(parts));
            // Gold has no vision in its row, so its optional stays empty and strikePedestal never
            // shows one for it.
            if (row.vision) stones_->byIndex[i]->vision = row.vision;
            DialogStarterSetup talk;
            talk.dialogId = row.interest;
            talk.talker = row.triangle;
            talk.camera = &camera_;
            talk.hero = &hero_;
            talk.talkNodes = {row.node};
            interests_[i] = rt.loadObject<DialogStarter>(DialogStarter::kPackage, talk);
        }
        // 3. Gold first; it gates the other two.
        restore(kGold);
        if (lit(kGold)) {
            // Reached only with gold lit. Otherwise both are forced inactive below, whatever their
            // own keys or trigons say.
            restore(kPink);
            restore(kBlue);
        } else {
            for (int i : {kPink, kBlue}) inactive(i);
        }
        // 4.
        count(false);
        // 5. The sword: the highlights, the strikes, the charge, the warp-out.
        hookFunction(&sword_, &AdventureSword::callback, lifeline_.bind<void(bool)>([this](bool opened) {
                         if (!opened) highlight();
                     }));
        // Both strikes are tried on each swing. They do not get in each other's way, because one
        // needs a pedestal node and the other the charged stage.
        sword_.swordCallback = lifeline_.bind<bool()>([this] {
            strikePedestal();
            strikeWarp();
            return true;
        });
        hookFunction(&sword_, &AdventureSword::onSwordCharge, lifeline_.bind([this] { charge(); }));
        // A second hook on the same sword callback as the highlights. Each looks at its own state,
        // so the closing that ends the warp strike is told apart by the stage alone.
        hookFunction(&sword_, &AdventureSword::callback, lifeline_.bind<void(bool)>([this](bool opened) {
                         if (!opened) warpOut();
                     }));
        // A vision is tested for its end only when the hero arrives at a node, not while she walks
        // between two.
        hookFunction(&hero_, &TravellerRezuze::onNode,
                     lifeline_.bind<void(int, int)>([this](int, int) { visionEnd(); }));
        thread_.onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) { ended(a); });
        // The slot is read when the cutscene reaches this point, so whoever takes "Stones" from
        // the manager can fill it after the grove is built.
        thread_.point("onDogGlow") = lifeline_.bind([this] { safeCall(stones_->showDogGlow); });
        thread_.point("doWarpActivate") = lifeline_.bind([this] {
            openWarp();
            thread_.addCurrent("warpActive");
        });
        thread_.point("showMegatomeFlashing") = lifeline_.bind([this] {
            zorv::Entity& body = rt_.scene().get("TU_Rezuze");
            body.setAnimation("showMegatomeflashing");
            body.setAnimationLoop(true);
        });
        // The flare was made by warpOut but not started; it begins here, in time with the sound
        // and the ripple.
        thread_.point("onTrifectaStart") = lifeline_.bind([this] {
            rt_.engine().audio().playEvent("QOV/Finale/TeleportOut-Finale");
            const zorv::Vector3 at = rt_.scene().position("trifecta");
            sceneEmitters(rt_).setup("LyrecastRipple", {at, 0.5, 1.0, zorv::Colour(255, 255, 255, 255), 6.0});
            if (flare_) flare_->start();
        });
        thread_.point("onHideRezuze") = lifeline_.bind([this] {
            if (flare_) flare_->stop();
            if (hero_.damageTrail) hero_.damageTrail->stop();
        });
        // Bound once as a member, so that charge can hand the same routine to the timer.
        restoreShake_ = lifeline_.bind([this] { camera_.restoreShakeSettings(); });
        // 6. All lit at the load: the warp stands open (nobody listens yet).
        if (stage_ == kAllLit) {
            // The due flags are not saved, so no warp highlight will play after this load to open
            // the spume; it has to be opened here.
            openWarp();
            warp_->raise("onActivated");
        }
        // 7.
        zorv::AudioDriver& audio = rt.engine().audio();
        audio.setMusicVolume(1);
        // A cue that is already active is left running, so that entering the grove does not begin
        // its music again.
        if (!audio.isCueActive("Trifecta_Fade")) audio.beginMusicCue("Trifecta_Fade");
        // 8.
        manager.set("WarpEvents", warp_);
        manager.set("Stones", stones_);
    }

    // The stones are shared with the manager under "Stones", so the end of the grove need not be
    // the end of the stones. They are stopped explicitly.
    ~TrigonGrove() {
        for (const auto& stone : stones_->byIndex)
            if (stone) stone->stop();
    }

    const std::shared_ptr<StarterCallbacks>& callbacks() const { return callbacks_; }

private:
    LyrecastStone& stone(int i) const { return *stones_->byIndex[i]; }
    // Lit is read from the stone's own state, not from the saved key, so a key counts only once
    // restore has acted on it.
    bool lit(int i) const { return stone(i).awake(); }

    // A won trigon is a share of at least 1 in the statistics; a part of one, such as 0.5, leaves
    // the pedestal inactive.
    bool collected(int i) const { return getStats(rt_)->getTrianglePercentage(kPedestals[i].colour) >= 1; }

    // The saved key: true, false or missing; anything else is unlit, said once.
    bool savedLit(int i) {
        // A missing key is the normal case before the first strike and gives false without a
        // warning. The flag keeps the warning to one for each pedestal, although restore can read
        // the same key again when gold is lit.
        const zorv::Value v = rt_.engine().persistence().scene().get(kPedestals[i].key);
        if (v.isNil() || v.isBool()) return v.isBool() && v.asBool();
        if (!warned_[i]) {
            warned_[i] = true;
            rt_.engine().log().write("log", std::string("summittowercaves: the saved ") + kPedestals[i].key +
                                                " is neither true nor false; the pedestal reads as unlit");
        }
        return false;
    }

    void graveTalkable() { grave_.setTalkable(true, "GRAVE_TRIGONGROVEGHOST", {26, 36}); }

    // Used at the load and again for pink and blue when gold is struck. The saved key is tested
    // before the trigon, so a lit pedestal never falls back to its stone state, and each state is
    // set only if the stone is not already in it.
    void restore(int i) {
        LyrecastStone& s = stone(i);
        if (!s.active) s.start();
        if (savedLit(i)) {
            if (!lit(i)) s.setStateWithName("ActiveState");
            if (i == kGold) graveTalkable();
        } else if (collected(i)) {
            if (!s.asleep()) s.setStateWithName("StoneState");
            if (i == kGold) interests_[i]->start();
        } else {
            inactive(i);
        }
    }

    void inactive(int i) {
        LyrecastStone& s = stone(i);
        if (!s.active) s.start();
        if (!s.inactive()) s.setStateWithName("InactiveState");
        interests_[i]->start();
    }

    // The lit count as "trigonState"; the third opens the warp.
    void count(bool raised = true) {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += lit(i) ? 1 : 0;
        rt_.engine().audio().setMusicParam("trigonState", n);
        if (n < 3 || stage_ != kWaiting) return;
        stage_ = kAllLit;
        rt_.scene().get("rainbow1").setAlpha(kRainbowAlpha);
        if (!raised) return;  // at the load the build raises it once the table stands
        warp_->raise("onActivated");
        callbacks_->raise("onCompleted");
    }

    // Gives the row whose node the hero is on, or -1 when she is on none of them.
    int pedestalHere() const {
        for (int i = 0; i < 3; ++i)
            if (kPedestals[i].node == hero_.currentNode) return i;
        return -1;
    }

    // Only a stone asleep with its trigon won can be lit. Striking one already lit changes nothing
    // but still throws sparks.
    void strikePedestal() {
        const int i = pedestalHere();
        if (i < 0) return;
        LyrecastStone& s = stone(i);
        if (s.asleep() && collected(i)) {
            rt_.engine().persistence().scene().set(kPedestals[i].key, true);
            s.setStateWithName("ActiveState");
            if (i == kGold) {
                graveTalkable();
                // Pink and blue had their interests running while gold was unlit. All are stopped
                // first, and restore then starts again only those that stay inactive; without
                // this, a pedestal turned to its stone state would keep its interest.
                for (const auto& interest : interests_) interest->stop();
                restore(kPink);
                restore(kBlue);
                graveDue_ = true;
            } else if ((i == kPink && !lit(kBlue)) || (i == kBlue && !lit(kPink))) {
                dogDue_ = true;
            } else {
                // Left for pink or blue when the other is already lit. As neither can be asleep
                // before gold is lit, this is the third pedestal.
                warpDue_ = true;
            }
            sword_.camZoom = 2;
            // Called after the state change, so the stone just struck is included.
            count();
        } else if (s.inactive() && !shownVision_ && s.vision) {
            const std::string vision = *s.vision;
            // Set at the strike and not when the picture appears, so a second swing within the 0.4
            // seconds cannot start another vision.
            shownVision_ = vision;
            visionIn_ = lifeline_.bind([this, vision] {
                zorv::Value subject = zorv::Value::table();
                subject.set("subject", vision);
                thread_.setCurrent("visionIn", subject);
                rt_.engine().audio().playEvent("QOV/trigon/groveVision");
            });
            rt_.timer().setTimeout(visionIn_, kVisionDelay);
        }
        const zorv::Vector3 at = hero_.getPosition() + kSparksAbove;
        sceneEmitters(rt_).setup("SmashSparks", {at});
        sceneEmitters(rt_).setup("SmashSpikes", {at});
    }

    void visionEnd() {
        if (!shownVision_) return;
        zorv::Vector3 at = rt_.scene().get(*shownVision_).worldPosition(), hero = hero_.getPosition();
        // Height is dropped, so only the flat distance counts. At an offset of (48, 36) it is
        // exactly 60 and the vision stays; at (48, 37) it is about 60.6 and the vision goes.
        at.z = hero.z = 0;
        if ((hero - at).magnitude() <= kVisionReach) return;
        zorv::Value subject = zorv::Value::table();
        subject.set("subject", *shownVision_);
        thread_.setCurrent("visionOut", subject);
        // Emptying it lets the next strike on an inactive pedestal show a vision again.
        shownVision_.reset();
    }

    // One due highlight a sheathing: grave, dog, warp.
    void highlight() {
        if (graveDue_) {
            graveDue_ = false;
            hero_.stopUserInteraction();
            thread_.setCurrent("graveHighlight");
        } else if (dogDue_) {
            dogDue_ = false;
            camera_.setZoom(2);
            hero_.stopUserInteraction();
            // The destination must be written before the highlight is started, since it depends on
            // where the hero stands now.
            aimAtHero("moveCameraToRezuze");
            thread_.setCurrent("dogHighlight");
        } else if (warpDue_) {
            warpDue_ = false;
            hero_.stopUserInteraction();
            zorv::Scene& scene = rt_.scene();
            rabbit_ = rt_.setupObject<RabbitAI>(RabbitAI::kPackage, &scene.get("rabbit"),
                                                &scene.cutscenes().createThread("Rabbit"), false,
                                                std::optional<std::string>("L"));
            camera_.setZoom(2);
            aimAtHero("moveCameraToRezuze2");
            thread_.setCurrent("warpHighlight");
        }
    }

    // Writes the hero's present focus position into the named action's "move" element, replacing
    // the destination it held.
    void aimAtHero(const char* action) {
        zorv::actionElement(rt_.scene().cutscenes().action(action), "move")
            .params.set("destination", zorv::vectorValue(hero_.getFocusPosition()));
    }

    // Gives back the control that highlight took away. An action that starts with control stopped
    // needs a branch here, or the hero stays without it; other action names are ignored.
    void ended(const std::string& action) {
        if (action == "graveHighlight") {
            hero_.startUserInteraction();
            addLogBookEntry(rt_.engine(), "DEDARUVA", "DEDARUVA_YELLOWTRIGONTHOUGHTS");
            addLogBookEntry(rt_.engine(), "GIRL", "GIRL_YELLOWTRIGONTHOUGHTS");
        } else if (action == "dogHighlight" || action == "warpHighlight") {
            hero_.startUserInteraction();
        } else if (action == "warpOut") {
            TravellerGhoul_resetPosition(rt_);
            fadeToScene(rt_, "summittemple5", "White");
        }
    }

    // The emitter is made on the first call and kept, so a further call starts the same one again.
    void openWarp() {
        if (!openWarp_) openWarp_ = sceneEmitters(rt_).make("trigonSpumeUp", {kOpenWarp, kOpenWarpRay});
        openWarp_->start();
    }

    // The stage is raised before anything else, so a second charge during the 3.5 seconds is
    // refused.
    void charge() {
        if (stage_ != kAllLit || hero_.currentNode != kWarpNode) return;
        stage_ = kCharged;
        TravellerRezuze_Effects::of(rt_, hero_)->chargedSwordGlow();
        camera_.setShakeSpeed(kChargeShake);
        // The shake is calmed after 2 seconds, well before the strike at 3.5; the strike's routine
        // restores the settings once more.
        rt_.timer().setTimeout(restoreShake_, 2);
        warp_->raise("onSwordCharge");
        sword_.stop();
        // The sword is started and opened before it swings, because the charge stopped it. The
        // stage is already kCharged by then, which is what strikeWarp asks for.
        strikeLater_ = lifeline_.bind([this] {
            sword_.start();
            sword_.quickStart(false);
            sword_.swing();
            sword_.ownerWasActive = true;
            camera_.restoreShakeSettings();
        });
        rt_.timer().setTimeout(strikeLater_, kStrikeDelay);
    }

    // Tests the stage but not the node; the node was settled when the charge was accepted.
    void strikeWarp() {
        if (stage_ != kCharged) return;
        stage_ = kStruck;
        thread_.setCurrent("evilIn");
        zorv::AudioDriver& audio = rt_.engine().audio();
        audio.playEvent("QOV/trigonGrove/trifectaBoom");
        audio.stopMusic();
        if (audio.ambianceIsPlaying()) audio.stopEvent(audio.getAmbiance());
        camera_.restoreShakeSettings();
        camera_.doIncreasedShake(4, 0.5);
    }

    void warpOut() {
        if (stage_ != kStruck) return;
        stage_ = kWarpingOut;
        hero_.stop();
        thread_.setCurrent("warpOut");
        warp_->raise("onWarpOut");
        // Only made here. The cutscene points "onTrifectaStart" and "onHideRezuze" start and stop
        // it, and both allow for its being empty.
        flare_ = sceneEmitters(rt_).make("TriangleFlare", {rt_.scene().position("trifecta")});
    }

    Runtime& rt_;
    GraveGhost& grave_;
    AdventureSword& sword_;
    TravellerRezuze& hero_;
    TravelCamera& camera_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<StarterCallbacks> warp_;
    // Shared with the manager, and through it with the other users of the stones and the dog glow
    // slot.
    std::shared_ptr<Stones> stones_;
    std::shared_ptr<StarterCallbacks> callbacks_;
    std::array<std::shared_ptr<DialogStarter>, 3> interests_;
    std::array<bool, 3> warned_{};
    std::shared_ptr<Emitter> openWarp_, flare_;
    std::shared_ptr<RabbitAI> rabbit_;
    // The entity name of the vision that is showing or about to show; empty when there is none.
    std::optional<std::string> shownVision_;
    // Highlights earned by a strike and waiting for the sword to close. They last only as long as
    // this object.
    bool graveDue_ = false, dogDue_ = false, warpDue_ = false;
    int stage_ = kWaiting;
    zorv::Fn<void()> visionIn_, strikeLater_, restoreShake_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The runtime must keep the grove, because the returned callbacks do not own it; otherwise it
// would end with this function and take its hooks along.
std::shared_ptr<StarterCallbacks> startLyrecastBlocks(Runtime& rt, QuestManager& manager) {
    auto grove = std::make_shared<TrigonGrove>(rt, manager);
    rt.keep(grove);
    return grove->callbacks();
}

}  // namespace pedestals
}  // namespace

void registerTrigonGrove(GameRegistry& registry) {
    registry.addStarter<std::shared_ptr<StarterCallbacks>>(pedestals::kGroveScene, "startLyrecastBlocks",
                                                           pedestals::startLyrecastBlocks);
}

}  // namespace lyrecast
