/*
 * Runs the stag's hall, where the hero breathes at a pedestal, cuts a statue with her sword and so
 * ends the visit on the title screen. The start builds lists of exits, signs and emitters and
 * registers them by name before the quests, for the starters to fetch. Two kept objects then react
 * to the hero's steps: DeerPedestal governs her oxygen, StagPuzzle follows the sword through its
 * stages. They meet in StagPuzzleEvents, which startStagPuzzle registers and startDeerPedestal
 * needs, so the stag's starter has to run first.
 */
#include "scenes/summittemple6/SummitTemple6.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/adventure/TouchShadow.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeDrowner.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/TrigonVictory.h"
#include "scenes/shared/WellHalls.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;
using wellhalls::kStagHall;

constexpr int kStagNode = 16;
constexpr int kPedestalNodes[] = {19, 20};
// Stepping on one of these ends the refill; nodes in neither list leave the pedestal as it was.
constexpr int kOffPedestalNodes[] = {36, 21};
constexpr int kLossEvery = 3;  // ticks
constexpr int kBounces = 3;


// The started flags run parallel to rows and must be at least as many, since they are indexed
// without a check: {true, false} starts the first emitter and only makes the second.
std::shared_ptr<EmitterList> emitterList(Runtime& rt, std::vector<std::pair<std::string, std::vector<EmitterArg>>> rows,
                                         std::vector<bool> started) {
    auto list = std::make_shared<EmitterList>();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list->emitters.push_back(sceneEmitters(rt).make(rows[i].first, rows[i].second));
        if (started[i]) list->emitters.back()->start();
    }
    return list;
}

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        zorv::Scene& scene = rt.scene();
        s.hero->setSoundFolderSuffix("_well");
        auto exits = std::make_shared<SceneExits>();
        exits->exits = setupExits(rt, *s.hero, summitTemple6Exits());
        auto evilBits = emitterList(rt,
                                    {{"EvilBits", {zorv::Vector3{-143, -349, 12}, zorv::Vector3{500, 0, 0}}},
                                     {"EvilBits", {zorv::Vector3{700, -349, 12}, zorv::Vector3{200, 0, 0}}}},
                                    {true, true});
        auto signs = std::make_shared<SignList>();
        signs->signs.push_back(wellSign(rt, s, "torch1Sign", {19, 5}));
        signs->signs.push_back(wellSign(rt, s, "torch2Sign", {20}));
        // The second emitter is made but not started; it waits for DeerPedestal to start the whole
        // list.
        auto bubbles = emitterList(
            rt,
            {{"WellPedestalBubbles", {scene.position("wellPedestalBubbles1"), zorv::Vector3{310, 0, 0}, 0.8}},
             {"WellPedestalBubbles", {scene.position("wellPedestalBubbles2"), zorv::Vector3{70, 0, 0}, 0.05}}},
            {true, false});
        auto smoke = emitterList(rt, {{"Ember", {scene.position("torch1")}}, {"Ember", {scene.position("torch2")}}},
                                 {true, true});
        // No dialogId is given. The talk node is 16, the one where StagPuzzle accepts a drawn
        // sword.
        DialogStarterSetup walkTo;
        walkTo.talker = "deerCenter";
        walkTo.camera = s.camera.get();
        walkTo.hero = s.hero.get();
        walkTo.talkNodes = {kStagNode};
        rt.setupObject<DialogStarter>(DialogStarter::kPackage, walkTo);
        rt.engine().time().setTimeScale(wellhalls::kTimeScale);

        s.manager->set("Exits", exits);
        s.manager->set("EvilBits", evilBits);
        s.manager->set("Signs", signs);
        s.manager->set("PedestalBubbles", bubbles);
        s.manager->set("TorchSmoke", smoke);
    };
    o.afterSetup = [&rt](AdventureScene& s) { wellHallAfterSetup(rt, s); };
    startAdventure(rt, o);
}

// ---------------------------------------------------------------- the deer pedestal

class DeerPedestal {
public:
    // Refers to objects it does not own, which must outlive it. tick_ is bound in the body because
    // lifeline_ is declared last and is not yet built while tick_ is being initialised.
    DeerPedestal(Runtime& rt, TravellerRezuze& hero, RezuzeDrowner& drowner, EmitterList& bubbles,
                 EmitterList& evilBits, SceneExits& exits)
        : rt_(rt), hero_(hero), drowner_(drowner), bubbles_(bubbles), evilBits_(evilBits), exits_(exits) {
        tick_ = lifeline_.bind([this] { tick(); });
    }
    ~DeerPedestal() {
        // Within a timer pass the timer is left untouched, and only the lifeline's end cuts tick_
        // off from this object.
        if (!rt_.timer().inPass()) rt_.timer().clearTimer(tick_);
    }
    DeerPedestal(const DeerPedestal&) = delete;
    DeerPedestal& operator=(const DeerPedestal&) = delete;

    void arrived(int node) {
        for (int n : kPedestalNodes)
            if (node == n) activate();
        for (int n : kOffPedestalNodes)
            if (node == n) active_ = false;
    }
    void statueCut() {
        // A handle of 0 means no sound. A cut before the pedestal was ever used finds 0 and stops
        // nothing, and resetting it makes a second call do nothing.
        if (deerSound_) rt_.engine().audio().stopEvent(deerSound_);
        deerSound_ = 0;
    }
    zorv::Fn<void(int, int)> nodeListener() {
        return lifeline_.bind<void(int, int)>([this](int node, int) { arrived(node); });
    }
    zorv::Fn<void()> cutListener() {
        return lifeline_.bind([this] { statueCut(); });
    }

private:
    void activate() {
        // Set on each arrival, while everything below the latch happens on the first one only.
        active_ = true;
        if (activated_) return;
        activated_ = true;
        zorv::AudioDriver& audio = rt_.engine().audio();
        audio.fadeOutMusicLong();
        // The drowner stops because tick() takes over the oxygen from here; it is started again
        // only when the gauge runs out.
        drowner_.stop();
        deerSound_ = audio.playEvent("QOV/theWell/DeerAmbiance", rt_.scene().get("deerStatue").getPosition());
        bubbles_.start();
        evilBits_.stop();
        exits_.block(true);
        rt_.timer().setTimer(tick_, kPedestalTick);
    }
    // Runs at each kPedestalTick. On the pedestal a tick gives a point, up to kFullOxygen; off it
    // a point goes at counts 0, 3, 6 and so on. The count runs on in both cases, so the first loss
    // depends on when she steps off: leaving after count 6 she loses at 9, three ticks later, but
    // leaving after count 8 she loses at the very next tick.
    void tick() {
        const int count = ticks_++;
        RezuzeHealth& oxygen = breathe(hero_);
        if (active_) {
            if (oxygen.getHealth() < wellhalls::kFullOxygen) oxygen.heal(1);
            return;
        }
        if (count % kLossEvery != 0) return;
        oxygen.hurt(1);
        if (oxygen.getHealth() == 0) {
            drowner_.start();
            drowner_.drown();
        }
    }

    Runtime& rt_;
    TravellerRezuze& hero_;
    RezuzeDrowner& drowner_;
    EmitterList& bubbles_;
    EmitterList& evilBits_;
    SceneExits& exits_;
    // active_ says whether she breathes at the pedestal now; activated_ stays true after the first
    // step on it.
    bool active_ = false, activated_ = false;
    int ticks_ = 0;
    int deerSound_ = 0;
    zorv::Fn<void()> tick_;
    // Declared last and so destroyed first, which ends the bound callbacks before the members they
    // use are gone.
    zorv::Lifeline lifeline_;
};

void startDeerPedestal(Runtime& rt, QuestManager& manager) {
    auto* evilBits = manager.get<EmitterList>("EvilBits");
    auto* bubbles = manager.get<EmitterList>("PedestalBubbles");
    auto* exits = manager.get<SceneExits>("Exits");
    auto* drowner = manager.get<RezuzeDrowner>("RezuzeDrowner");
    auto* events = manager.get<StagPuzzleEvents>("StagPuzzleEvents");
    TravellerRezuze* hero = manager.getRezuze();
    auto pedestal = std::make_shared<DeerPedestal>(rt, *hero, *drowner, *bubbles, *evilBits, *exits);
    rt.keep(pedestal);
    hookFunction(hero, &TravellerRezuze::onNode, pedestal->nodeListener());
    hookFunction(events, &StagPuzzleEvents::onStatueCut, pedestal->cutListener());
}

// ---------------------------------------------------------------- the stag

class StagPuzzle {
public:
    // The stage only rises: a draw at the stag, a swing, then putting the sword away. Each handler
    // ignores events outside its own stage, so a swing while Watching does nothing.
    enum Stage { Watching = 0, SwordOut = 1, Cut = 2, Ending = 3 };

    StagPuzzle(Runtime& rt, QuestManager& manager, EmitterList& bubbles, EmitterList& smoke, SignList& signs,
               SceneExits& exits)
        : rt_(rt),
          hero_(*manager.getRezuze()),
          sword_(*manager.get<AdventureSword>("AdvSword")),
          bubbles_(bubbles),
          smoke_(smoke),
          signs_(signs),
          exits_(exits),
          statue_(rt.scene().get("deerStatue")),
          questionMark_(rt.scene().get("questionMark")),
          thread_(rt.scene().cutscenes().createThread("StagPuzzle")),
          questionThread_(rt.scene().cutscenes().createThread("questionButton", "questionMark")) {
        allowCameraControl(rt, thread_, manager.cameraCommands);
        callbacks = std::make_shared<StarterCallbacks>(
            "startStagPuzzle", std::vector<CallbackSpec>{{"onPuzzleCompleted", {}}, {"onPuzzleStart", {}}});
        events = std::make_shared<StagPuzzleEvents>();
        leave_ = lifeline_.bind([this] { leave(); });
    }
    ~StagPuzzle() {
        if (!rt_.timer().inPass()) rt_.timer().clearTimer(leave_);
    }
    StagPuzzle(const StagPuzzle&) = delete;
    StagPuzzle& operator=(const StagPuzzle&) = delete;

    // Must run once, after construction; until then no event reaches the puzzle.
    void wire() {
        hookFunction(&hero_, &TravellerRezuze::onNode,
                     lifeline_.bind<void(int, int)>([this](int node, int) { arrived(node); }));
        hookFunction(&sword_, &AdventureSword::callback,
                     lifeline_.bind<void(bool)>([this](bool opened) { opened ? drawn() : sheathed(); }));
        sword_.swordCallback = lifeline_.bind<bool()>([this] {
            swung();
            return true;
        });
        thread_.point("onLookAtStag") = lifeline_.bind([this] { lookedAtStag(); });
        questionMark_.onClickUp = lifeline_.bind([this] { questionMarkTapped(); });
    }

    int stage() const { return stage_; }
    CB callbacks;
    std::shared_ptr<StagPuzzleEvents> events;

private:
    void arrived(int node) {
        if (stage_ != Watching) return;
        if (node == kStagNode) {
            statue_.setAnimation("buckR_AlertLookL");
            // watched_ remembers the look, so the statue turns back once when she leaves and not
            // at every later node.
            watched_ = true;
        } else if (watched_) {
            statue_.setAnimation("buckR_Alert");
            watched_ = false;
        }
    }
    void drawn() {
        // A sword drawn away from node 16 does not count; she has to draw it again there.
        if (stage_ == Watching && hero_.currentNode == kStagNode) stage_ = SwordOut;
    }
    void swung() {
        if (stage_ != SwordOut) return;
        // The stage moves on before the callbacks below are raised, so a swing triggered from
        // within them finds Cut and returns.
        stage_ = Cut;
        rt_.engine().platform().unlockAchievement("ACHIEVEMENT_CHOP_THE_DEER");
        sword_.ownerWasActive = false;
        sword_.camZoom = 2;
        hero_.canDrown = false;
        statue_.setAnimation("buckR_murdered");
        // Reaches DeerPedestal::statueCut, which silences the ambience.
        events->onStatueCut();
        callbacks->raise("onPuzzleCompleted");
        thread_.setCurrent("questionMarkFadeIn");
    }
    void sheathed() {
        if (stage_ != Cut) return;
        stage_ = Ending;
        thread_.addCurrent("lookAtStag");
        // The question mark can be tapped only after this thread has run out, which includes the
        // actions lookedAtStag adds to it.
        thread_.onDead = lifeline_.bind([this] {
            thread_.onDead.clear();
            tappable_ = true;
        });
        if (auto* shadow = dynamic_cast<TouchShadow*>(fingerShadow(rt_))) shadow->stopUnderwater();
        signs_.stop();
        if (hero_.health) {
            hero_.health->alwaysShow = false;
            hero_.health->hide();
        }
        hero_.stop();
        zorv::AudioDriver& audio = rt_.engine().audio();
        audio.setMusicVolume(1);
        audio.setParameter("songState", 2);
        audio.beginMusicCue("triangleVictory");
        callbacks->raise("onPuzzleStart");
        events->onPuzzleStart();
        bubbles_.stop();
        smoke_.stop();
        exits_.block(true);
        // Leaves even if the question mark is never tapped; whichever route comes first wins, as
        // leave() acts once.
        rt_.timer().setTimeout(leave_, kStagEndingTimeout);
    }
    // lookedAt_ keeps a second firing of the point from adding the actions and the ripple again.
    void lookedAtStag() {
        if (lookedAt_) return;
        lookedAt_ = true;
        thread_.addCurrent("questionMarkSpawn");
        thread_.addCurrent("blackOutScene");
        sceneEmitters(rt_).setup("LyrecastRipple", {questionMark_.getPosition()});
    }
    // One tap per bounce: taps are refused until the bounce action ends. Taps 1 and 2 allow
    // another; the third, where 3 < 3 fails, leaves after kQuestionMarkFadeDelay instead. The
    // count also names the sound, from GourdTapped1 to GourdTapped3.
    void questionMarkTapped() {
        if (!tappable_) return;
        tappable_ = false;
        const int bounce = ++bounces_;
        rt_.engine().audio().playEvent("QOV/Lyrecast/GourdTapped" + std::to_string(bounce));
        sceneEmitters(rt_).setup("LyrecastRipple", {questionMark_.getPosition(), 1.0});
        questionThread_.onDead = lifeline_.bind([this, bounce] {
            questionThread_.onDead.clear();
            if (bounce < kBounces)
                tappable_ = true;
            else
                rt_.timer().setTimeout(leave_, kQuestionMarkFadeDelay);
        });
        questionThread_.setCurrent("questionMarkBounce");
    }
    void leave() {
        if (left_) return;
        left_ = true;
        fadeToScene(rt_, "titlescreen", "Black");
    }

    Runtime& rt_;
    TravellerRezuze& hero_;
    AdventureSword& sword_;
    EmitterList& bubbles_;
    EmitterList& smoke_;
    SignList& signs_;
    SceneExits& exits_;
    zorv::Entity& statue_;
    zorv::Entity& questionMark_;
    zorv::CutsceneThread& thread_;
    zorv::CutsceneThread& questionThread_;
    int stage_ = Watching;
    bool watched_ = false, lookedAt_ = false, tappable_ = false, left_ = false;
    int bounces_ = 0;
    zorv::Fn<void()> leave_;
    zorv::Lifeline lifeline_;
};

CB startStagPuzzle(Runtime& rt, QuestManager& manager) {
    auto* exits = manager.get<SceneExits>("Exits");
    auto* signs = manager.get<SignList>("Signs");
    auto* bubbles = manager.get<EmitterList>("PedestalBubbles");
    auto* smoke = manager.get<EmitterList>("TorchSmoke");
    auto puzzle = std::make_shared<StagPuzzle>(rt, manager, *bubbles, *smoke, *signs, *exits);
    rt.keep(puzzle);
    puzzle->wire();
    manager.set("StagPuzzleEvents", puzzle->events);
    return puzzle->callbacks;
}

}  // namespace

void registerSummitTemple6(GameRegistry& registry) {
    registry.addScene(kStagHall, start);
    registerWellHallStarters(registry, kStagHall);
    registry.addStarter<void>(kStagHall, "startDeerPedestal", startDeerPedestal);
    registry.addStarter<CB>(kStagHall, "startStagPuzzle", startStagPuzzle);
}

// Mirrors the landing hall's table: passage 3 here leads to 22 there and 22 there leads to 3 here,
// and 24 pairs with 27 likewise.
const ExitTable& summitTemple6Exits() {
    static const ExitTable table = {
        {3, 32, 4, wellhalls::kLandingHall, 22},
        {24, 22, 23, wellhalls::kLandingHall, 27},
    };
    return table;
}

}  // namespace lyrecast
