/*
 * Runs a ghoul that hunts the hero through a scene as a set of states held by a router.
 * AmbushState and OffsceneState wait, then hand over to AppearState, which fades the ghoul in and
 * goes on to ChaseState; MistAppearState reaches the chase by its own entrance. A click in
 * lyrecast mode turns the chase into PausedState, which returns to it once the stone has burst.
 * The chase saves scene, node and distance in the persistent common values, and OffsceneState
 * reads them to place or delay the ghoul. Routines kept as members let a state cancel or unhook
 * them when it stops.
 */
#include "game/characters/TravellerGhoul.h"

#include <string>
#include <utility>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/characters/CharacterStates.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/story/Inventory.h"

namespace lyrecast {

namespace {

constexpr const char* kSmokeAppears = "QOV/Ghoul/ghoulSmokeAppears";
constexpr const char* kGhoulEntersMist = "QOV/Ghoul/ghoulEnters";
constexpr const char* kGhoulScream = "QOV/ghoul/ghoulenters";
constexpr const char* kSelectSound = "QOV/lyrecast/Select";
constexpr double kBoxWidth = 15, kBoxHeight = -20;

zorv::Value common(Runtime& rt) { return rt.engine().persistence().common(); }

// Plays the action on the thread; when it ends by itself, the thread's end
// slot is emptied and `then` runs. A state that stops empties the slot so a
// routine of a state left never runs.
void playThen(zorv::CutsceneThread& thread, const std::string& action, const zorv::Fn<void()>& then) {
    thread.setCurrent(action);
    zorv::CutsceneThread* t = &thread;
    thread.onDead = zorv::Fn<void()>([t, then] {
        // The slot is emptied before `then` runs because `then` may call playThen again, as
        // PausedState::stone() does for its second action; clearing afterwards would wipe the
        // routine just stored.
        t->onDead.clear();
        if (then) then();
    });
}

// The scene with the package's entities in it (loaded once).
zorv::Scene& ghoulScene(Runtime& rt) {
    rt.loadPackage(TravellerGhoul::kPackage);
    return rt.scene();
}

std::optional<int> nodeArg(const zorv::ScriptArgs& args, std::size_t i, const std::string& what) {
    return optionalNode(args, i, "TravellerGhoul " + what);
}

}  // namespace

// ------------------------------------------------------------------ states

class TravellerGhoul::AmbushState : public State {
public:
    AmbushState(TravellerGhoul& g, std::optional<int> ambush, std::optional<int> entrance)
        : State("Ambush"), g_(g), ambush_(ambush), entrance_(entrance) {
        heard_ = lifeline_.bind<void(int, int)>([this](int node, int) {
            if (ambush_ && node == *ambush_) g_.runtime_.timer().setTimeout(appear_, kAmbushDelay);
        });
        appear_ = lifeline_.bind([this] { g_.setStateWithName("AppearState", {entranceValue()}); });
    }
    void start() override { g_.hero_.onNode = hookFunction(g_.hero_.onNode, heard_); }
    // Leaving undoes both halves of the wait: the hook on the hero, and a timer that may already
    // be running because she has passed the node.
    void stop(const zorv::ScriptArgs&) override {
        g_.hero_.onNode = unhookFunction(g_.hero_.onNode, heard_);
        g_.runtime_.timer().clearTimer(appear_);
    }

private:
    // An empty Value means that no entrance was chosen; AppearState then leaves the choice of node
    // to entranceOr().
    zorv::Value entranceValue() const { return entrance_ ? zorv::Value(*entrance_) : zorv::Value(); }
    TravellerGhoul& g_;
    std::optional<int> ambush_, entrance_;
    zorv::Fn<void(int, int)> heard_;
    zorv::Fn<void()> appear_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Keeps the ghoul away for a while after the hero enters a scene, or puts it straight back into
// the chase when the save places it in this very scene. An explicit delay wins over the one worked
// out from the saved distance.
class TravellerGhoul::OffsceneState : public State {
public:
    OffsceneState(TravellerGhoul& g, std::optional<double> delay, std::optional<int> entrance)
        : State("Offscene"), g_(g), delay_(delay), entrance_(entrance) {
        appear_ = lifeline_.bind([this] {
            g_.setStateWithName("AppearState", {entrance_ ? zorv::Value(*entrance_) : zorv::Value()});
        });
    }
    void start() override {
        const zorv::Value c = common(g_.runtime_);
        const zorv::Value scene = c.get(kSceneKey), node = c.get(kNodeKey);
        // Both parts must hold: the saved scene is the current one and a node was stored.
        // ChaseState::start() empties the node until the first arrival, so a chase cut off before
        // that leaves a scene without a node and takes the timed entrance below.
        if (scene.isString() && scene.asString() == g_.runtime_.scene().name() && node.isNumber()) {
            const int at = static_cast<int>(node.asNumber());
            // This path skips AppearState and its TG_fadeIn, so walker and head are made visible
            // by hand.
            g_.walker_.setAlpha(1);
            g_.head_.setAlpha(1);
            g_.snapToNode(at);
            g_.setStateWithName("ChaseState");
            // Written after the state change because ChaseState::start() empties kNodeKey; set
            // earlier, the node would be lost again.
            common(g_.runtime_).set(kNodeKey, at);
            return;
        }
        double delay = 0;
        if (delay_) {
            delay = *delay_;
        } else {
            // The distance was saved at the ghoul's last arrival in a chase. With none saved, 0
            // goes into the row search of offsceneDelay().
            const zorv::Value d = c.get(kDistanceKey);
            delay = g_.offsceneDelay(d.isNumber() ? d.asNumber() : 0);
        }
        g_.runtime_.timer().setTimeout(appear_, delay);
    }
    void stop(const zorv::ScriptArgs&) override { g_.runtime_.timer().clearTimer(appear_); }

private:
    TravellerGhoul& g_;
    std::optional<double> delay_;
    std::optional<int> entrance_;
    zorv::Fn<void()> appear_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Puts the ghoul at its entrance in solid form, turned towards the hero, and starts the chase when
// the fade-in ends by itself.
class TravellerGhoul::AppearState : public State {
public:
    AppearState(TravellerGhoul& g, std::optional<int> entrance) : State("Appear"), g_(g), entrance_(entrance) {}
    void start() override {
        g_.snapToNode(g_.entranceOr(entrance_));
        g_.mistMode = false;
        // Hero minus ghoul gives the vector from the ghoul to her: with the ghoul at x 100 and her
        // at x 80 it is -20 in x. The snap has to come first, since this reads the walker's new
        // position.
        const zorv::Vector3 toHero = g_.hero_.getEntity().worldPosition() - g_.walker_.worldPosition();
        g_.head_.setAnimation(kView, "travelling" + vectorToStrDirection(toHero));
        TravellerGhoul* g = &g_;
        // The routine captures the ghoul and not the state, because the call inside it replaces
        // this very state.
        playThen(g_.thread_, "TG_fadeIn", zorv::Fn<void()>([g] { g->setStateWithName("ChaseState"); }));
    }
    void stop(const zorv::ScriptArgs&) override { g_.thread_.onDead.clear(); }

private:
    TravellerGhoul& g_;
    std::optional<int> entrance_;
};

// The mist entrance in two steps: start() places the ghoul with a sound and the ground particles,
// and after kMistRiseDelay rise_ adds the smoke and plays TG_mistFadeIn, whose end starts the
// chase. mistMode has to be set before that, as ChaseState::start() reads it for the minimum speed
// and the cloak.
class TravellerGhoul::MistAppearState : public State {
public:
    MistAppearState(TravellerGhoul& g, std::optional<int> entrance)
        : State("MistAppear"), g_(g), entrance_(entrance) {
        zorv::Walker* w = &g_.walker_;
        ParticleEmitters& fx = sceneEmitters(g_.runtime_);
        // The emitter gets a function instead of a fixed point, so it can ask for the walker's
        // position again. The function holds the walker, not this state.
        ground_ = fx.make("GroundGhoul", {PositionFn([w] { return w->worldPosition(); })});
        smoke_ = fx.make("SmokeGhoul", {PositionFn([w] { return smokePoint(*w); }), zorv::Vector3(5, 0, 0), 0.1, 6.0});
        rise_ = lifeline_.bind([this] {
            smoke_->start();
            g_.head_.setScale(zorv::Vector3(0.8, 0.8, 1));
            g_.walker_.setScale(zorv::Vector3(0.36, 0.36, 1));
            g_.runtime_.scene().get(kMistCloak).setScale(zorv::Vector3(0.44, 0.44, 1));
            TravellerGhoul* gh = &g_;
            playThen(g_.thread_, "TG_mistFadeIn", zorv::Fn<void()>([gh] { gh->setStateWithName("ChaseState"); }));
        });
    }
    void start() override {
        g_.snapToNode(g_.entranceOr(entrance_));
        g_.mistMode = true;
        g_.runtime_.engine().audio().playEvent(kSmokeAppears, smokePoint(g_.walker_));
        ground_->start();
        g_.runtime_.timer().setTimeout(rise_, kMistRiseDelay);
    }
    void stop(const zorv::ScriptArgs&) override {
        // The state can be left before or after rise_ has fired, so both the timer and the
        // thread's end slot are emptied. Otherwise a late TG_mistFadeIn or chase could start over
        // the state that came next.
        g_.runtime_.timer().clearTimer(rise_);
        g_.thread_.onDead.clear();
        g_.runtime_.engine().audio().playEvent(kGhoulEntersMist, g_.walker_.worldPosition());
        ground_->stop();
        smoke_->stop();
    }

private:
    static zorv::Vector3 smokePoint(const zorv::Walker& w) { return w.worldPosition() + zorv::Vector3(-5, 0, 0); }
    TravellerGhoul& g_;
    std::optional<int> entrance_;
    std::shared_ptr<Emitter> ground_, smoke_;
    zorv::Fn<void()> rise_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The song-mode pause, the stone and the break-out.
class TravellerGhoul::PausedState : public State {
public:
    explicit PausedState(TravellerGhoul& g) : State("Paused"), g_(g) {
        on<double>("onSpeed", [this](double speed) {
            g_.currentSpeed = speed;
            // waiting_ lets just the first standstill begin the stone; stone() clears it, so later
            // reports of speed 0 do not restart the sequence.
            if (speed == 0 && waiting_) stone();
        });
        stoneHeld_ = lifeline_.bind([this] {
            // All the steps are timed from this one moment, so kAt holds times from the end of the
            // hold and not gaps between steps. Step 4 comes at 1.25 s and step 5 at 1.5 s, 0.25 s
            // later.
            for (std::size_t i = 0; i < kSteps; ++i) g_.runtime_.timer().setTimeout(steps_[i], kAt[i]);
        });
        // Each step is its own stored routine, so that stop() can cancel them one by one.
        for (std::size_t i = 0; i < kSteps; ++i) steps_[i] = lifeline_.bind([this, i] { breakOut(static_cast<int>(i)); });
    }
    void start() override {
        // A ghoul that already stands may report no further change of speed, so the stone starts
        // at once instead of waiting for one.
        if (g_.currentSpeed == 0) {
            stone();
            return;
        }
        // Set before the path is cancelled, so the speed of 0 that follows finds the state ready
        // for it.
        waiting_ = true;
        g_.walker_.cancelPathing();
        g_.runtime_.engine().audio().playEvent(kSelectSound);
        g_.runtime_.scene().get(kSpotlight).setScale(zorv::Vector3(0.75, 0.75, 1));
        g_.spotlightThread_.setCurrent("TG_spotlightIn");
    }
    void stop(const zorv::ScriptArgs&) override {
        waiting_ = false;
        g_.runtime_.timer().clearTimer(stoneHeld_);
        for (const auto& step : steps_) g_.runtime_.timer().clearTimer(step);
        g_.thread_.onDead.clear();
        if (sparks_) sparks_->stop();
    }

private:
    void stone() {
        waiting_ = false;
        g_.spotlightThread_.setCurrent("TG_spotlightOut");
        g_.runtime_.engine().audio().playEvent(kGhoulScream, g_.walker_.worldPosition());
        g_.runtime_.scene().get(kStone).setAnimation("CloakStoneCracks0");
        TravellerGhoul* g = &g_;
        // The first action's end starts the second, and the second's end calls stoned(). These
        // routines use the state itself, so they are bound to its lifeline, unlike the one in
        // AppearState that needs just the ghoul.
        playThen(g_.thread_, "TG_FadeInStone", lifeline_.bind([this, g] {
                     playThen(g->thread_, "TG_mistFadeOut", lifeline_.bind([this] { stoned(); }));
                 }));
    }
    void stoned() {
        sparks_ = sceneEmitters(g_.runtime_)
                      .setup("RainbowSparks", {g_.walker_.worldPosition(), zorv::Vector3(0, 70, 0), 5.0});
        g_.runtime_.timer().setTimeout(stoneHeld_, kStoneSeconds);
    }
    // The break-out, counted from the end of the stone's hold: the cracks 1
    // to 5 (a scream with the first), the explosions, then the chase.
    static constexpr std::size_t kSteps = 7;
    // One time in seconds for each step, in step order; kSteps, this table and the cases in
    // breakOut() must be changed together. An entry left out would be 0 and fire its step at once.
    static constexpr double kAt[kSteps] = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 3};
    // Step 0 at 0.25 s shows CloakStoneCracks1 and screams, step 4 at 1.25 s shows
    // CloakStoneCracks5, step 5 at 1.5 s explodes and step 6 at 3 s starts the chase. That leaves
    // 1.5 s between the explosion and the chase.
    void breakOut(int step) {
        zorv::Scene& scene = g_.runtime_.scene();
        if (step <= 4) scene.get(kStone).setAnimation("CloakStoneCracks" + std::to_string(step + 1));
        if (step == 0) g_.scream();
        if (step == 5) explode();
        if (step == 6) g_.setStateWithName("ChaseState");
    }
    void explode() {
        zorv::Random& random = g_.runtime_.random();
        ParticleEmitters& fx = sceneEmitters(g_.runtime_);
        const zorv::Vector3 at = g_.walker_.worldPosition();
        // Six bursts stacked 8 units apart up the body, each with its own random sideways offset,
        // speed and life. For a ghoul at (100, 50), the first with a side of 2 is placed at (102,
        // 70).
        for (double height : {20.0, 28.0, 36.0, 44.0, 52.0, 60.0}) {
            const double side = random.randFloat(-4, 4);
            const double speed = random.randFloat(0.4, 0.8);
            const double life = random.randFloat(0.1, 0.2);
            fx.setup("Explosion", {at + zorv::Vector3(side, height, 0), speed, false, life, false});
        }
        // The stone is swapped for the cloak in the same step as the bursts, so the ghoul has its
        // own look back before the chase begins.
        g_.runtime_.scene().get(kStone).setBaseAlpha(0);
        g_.runtime_.scene().get(kMistCloak).setAlpha(1);
        if (sparks_) sparks_->stop();
    }

    TravellerGhoul& g_;
    bool waiting_ = false;
    std::shared_ptr<Emitter> sparks_;
    zorv::Fn<void()> stoneHeld_;
    zorv::Fn<void()> steps_[kSteps];
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// ------------------------------------------------------------------ chase

TravellerGhoul::ChaseState::ChaseState(TravellerGhoul& g) : State("Chase"), ghoul_(g) {
    zorv::Walker* w = &g.walker_;
    ParticleEmitters& fx = sceneEmitters(g.runtime_);
    ground_ = fx.make("GroundGhoul", {PositionFn([w] { return w->worldPosition(); })});
    smoke_ = fx.make("SmokeGhoul", {PositionFn([w] { return w->worldPosition(); }), zorv::Vector3(0, 70, 0)});
    suck_ = fx.make("SoulSuck", {lifeline_.bind<zorv::Rect()>([this] { return getRezuzeBox(); }),
                                  lifeline_.bind<zorv::Rect()>([this] { return getGhoulBox(); })});
    on<int, int>("onNode", [this](int node, int) { arrived(node); });
    on<int>("onMoveToNode", [this](int node) { movingTo(node); });
    on<const std::string&>("onDirection", [this](const std::string& d) { ghoul_.updateTravelAnimation(d); });
    on<double>("onSpeed", [this](double speed) {
        // Kept on the ghoul because the state object goes when the chase ends, and PausedState
        // reads the last speed as it starts.
        ghoul_.currentSpeed = speed;
        if (speed == 0) ghoul_.unsetRedundantTravelFlag();
    });
    on<const std::string&, const zorv::Vector3&>("onInRange",
                                                 [this](const std::string& r, const zorv::Vector3&) { entered(r); });
    on<const std::string&, const zorv::Vector3&>("onOutOfRange",
                                                 [this](const std::string& r, const zorv::Vector3&) { left(r); });
    on<>("onClick", [this] {
        // Clicks count just while the hero is in lyrecast mode; otherwise the chase goes on.
        if (ghoul_.hero_.inLyrecastMode) ghoul_.setStateWithName("PausedState");
    });
    scream_ = lifeline_.bind([this] { ghoul_.scream(); });
    follow_ = lifeline_.bind<void(int)>([this](int) { follow(); });
    cameraStart_ = lifeline_.bind([this] {
        if (ghoul_.camera_)
            ghoul_.camera_->startCinemaMode(&ghoul_.runtime_.scene().get(kCameraPoint), true, false);
    });
    // The camera goes back to the player only while the ghoul camera still
    // holds it: a capture or the death that took it first keeps it.
    cameraStop_ = lifeline_.bind([this] {
        TravelCamera* camera = ghoul_.camera_;
        if (camera && camera->mode() == TravelCamera::Mode::Cinema &&
            camera->focusPoint == &ghoul_.cameraPoint_)
            camera->startUserMode();
    });
    solidShadows_ = lifeline_.bind([this] { ground_->start(); });
}

TravellerGhoul::ChaseState::~ChaseState() = default;

// Sets the walker up anew on each entry, hooks the hero and the mode, and sends the ghoul after
// her at once through follow(), without waiting for her next move. The steps here are undone by
// stop(), so a new hook or emitter needs its counterpart there.
void TravellerGhoul::ChaseState::start() {
    TravellerGhoul& g = ghoul_;
    zorv::GhoulWalker& w = g.walker_;
    running_ = true;
    w.setSlowToStop(false);
    w.setRezuzeName(g.hero_.getEntity().name());
    w.setTransparentDistance(110);
    w.setOpaqueDistance(50);
    w.setCloseTransparentDistance(0);
    w.setCloseOpaqueDistance(10);
    w.setFullSpeedDistance(110);
    w.setMinSpeedDistance(59);
    // Read once as the chase starts, so an entrance must settle mistMode beforehand: 130 in mist
    // form, 13 in solid form.
    w.setMinSpeed(g.mistMode ? 130 : 13);
    w.setFullCameraShakeDistance(0);
    w.setNoCameraShakeDistance(200);
    w.setMaxCameraShake(0);
    w.ghoulEnable();
    w.ghoulAlphaDisable();
    g.mode_->onModeStart = hookFunction(g.mode_->onModeStart, scream_);
    g.hero_.onMoveToNode = hookFunction(g.hero_.onMoveToNode, follow_);
    follow();
    w.interestStart();
    w.renotify();
    // Both camera callbacks are set before startGhoulCamera() below, so that the start finds its
    // routine in place.
    g.cameraPoint_.onStartGhoulCamera = cameraStart_;
    g.cameraPoint_.onStopGhoulCamera = cameraStop_;
    if (g.useGhoulCamera) g.cameraPoint_.startGhoulCamera();
    if (!g.mistMode) {
        w.setAnimation("darkCloakSolid");
        w.setScale(zorv::Vector3(0.5, 0.5, 1));
        w.setAlpha(1);
    }
    zorv::Value c = common(g.runtime_);
    c.set(kSceneKey, g.runtime_.scene().name());
    // The old node no longer applies once the ghoul moves; arrived() fills it again at the first
    // node reached.
    c.set(kNodeKey, zorv::Value());
    ground_->start();
    smoke_->start();
    // Called last, when the hooks, the saved scene and the particles are all in place.
    safeCall(g.onChase);
}

void TravellerGhoul::ChaseState::stop(const zorv::ScriptArgs&) {
    TravellerGhoul& g = ghoul_;
    running_ = false;
    suck_->stop();
    smoke_->stop();
    ground_->stop();
    // Comes before the camera callbacks are cleared, so that cameraStop_ is still there to give
    // the camera back to the player.
    g.cameraPoint_.stopGhoulCamera();
    g.mode_->onModeStart = unhookFunction(g.mode_->onModeStart, scream_);
    g.hero_.onMoveToNode = unhookFunction(g.hero_.onMoveToNode, follow_);
    g.cameraPoint_.onStartGhoulCamera.clear();
    g.cameraPoint_.onStopGhoulCamera.clear();
    // If turnToSolid() is still fading, the end of that fade would start the ground particles
    // after the chase is over.
    g.cloakThread_.onDead.clear();
    g.walker_.interestStop();
    // The field goes with the chase: song mode is hers again.
    if (inField_) {
        inField_ = false;
        g.hero_.disableLyrecast = false;
    }
    g.walker_.cancelPathing();
    g.walker_.ghoulDisable();
    g.unsetRedundantTravelFlag();
}

// Chooses the target in order: the forced chaseToNode, then the node the hero is heading for, then
// the one she stands on. -1 means she has none; with both at -1 and nothing forced, no order is
// given. If she is walking from node 4 to node 7, the ghoul makes for 7.
void TravellerGhoul::ChaseState::follow() {
    TravellerGhoul& g = ghoul_;
    const TravellerRezuze& hero = g.hero_;
    if (g.chaseToNode)
        g.walker_.moveToNode(*g.chaseToNode);
    else if (hero.immediateDestination != -1)
        g.walker_.moveToNode(hero.immediateDestination);
    else if (hero.currentNode != -1)
        g.walker_.moveToNode(hero.currentNode);
}

// Records the progress that a later OffsceneState needs: the distance for its delay and the node
// for a return to the same scene. A forced target is dropped once reached, so the next follow()
// turns to the hero again.
void TravellerGhoul::ChaseState::arrived(int node) {
    TravellerGhoul& g = ghoul_;
    g.currentNode = node;
    zorv::Value c = common(g.runtime_);
    c.set(kDistanceKey, g.walker_.distanceToRezuze());
    c.set(kNodeKey, node);
    if (g.chaseToNode && *g.chaseToNode == node) g.chaseToNode.reset();
    // The counterpart of movingTo(): the cloak goes when the ghoul sets out for a node with a lock
    // group other than 0, and comes back on arrival at a node with group 0. Checking cloakVisible
    // keeps a fade from being replayed at each node along the way.
    if (g.runtime_.scene().splineMap().lockGroup(node) == 0 && !g.cloakVisible) {
        ground_->start();
        fadeCloak(true);
    }
}

void TravellerGhoul::ChaseState::movingTo(int node) {
    TravellerGhoul& g = ghoul_;
    if (g.runtime_.scene().splineMap().lockGroup(node) != 0 && g.cloakVisible) {
        ground_->stop();
        fadeCloak(false);
    }
}

void TravellerGhoul::ChaseState::fadeCloak(bool in) {
    ghoul_.cloakThread_.setCurrent(in ? "TG_fadeInCloak" : "TG_fadeOutCloak");
    ghoul_.cloakVisible = in;
}

// Three ranges, three effects: the suck range runs the particles between the two boxes, the field
// range takes lyrecast mode from the hero, and the close range catches her. left() undoes the
// first two; a catch has no way back.
void TravellerGhoul::ChaseState::entered(const std::string& range) {
    TravellerGhoul& g = ghoul_;
    if (range == kSuckRange) {
        suck_->start();
    } else if (range == kFieldRange) {
        // Remembered so that stop() can lift the ban if the chase ends while she is still inside,
        // when no out-of-range event may reach this state.
        inField_ = true;
        g.hero_.disableLyrecast = true;
        // The flag alone leaves a mode that is already running untouched, so that one is ended
        // here.
        if (g.hero_.inLyrecastMode) TravellerRezuze_Lyrecast::of(g.runtime_, g.hero_, g.camera_)->stopLyrecastMode();
        if (g.mistMode && !g.cloakVisible) fadeCloak(true);
    } else if (range == kCloseRange) {
        g.caught();
    }
}

void TravellerGhoul::ChaseState::left(const std::string& range) {
    TravellerGhoul& g = ghoul_;
    if (range == kSuckRange) {
        suck_->stop();
    } else if (range == kFieldRange) {
        inField_ = false;
        g.hero_.disableLyrecast = false;
        if (g.mistMode && g.cloakVisible) fadeCloak(false);
    }
}

// Changes the ghoul to mist in mid-chase; doDeathSequence() uses it too. Just the ground particles
// are stopped, while the smoke goes on.
void TravellerGhoul::ChaseState::turnToMist() {
    ghoul_.mistMode = true;
    ghoul_.walker_.ghoulAlphaDisable();
    ground_->stop();
    ghoul_.cloakThread_.setCurrent("TG_fadeOutCloak");
}

void TravellerGhoul::ChaseState::turnToSolid() {
    ghoul_.mistMode = false;
    // The ground particles wait for the cloak's fade to end by itself, through solidShadows_.
    playThen(ghoul_.cloakThread_, "TG_fadeInCloak", solidShadows_);
    ghoul_.walker_.renotify();
}

void TravellerGhoul::ChaseState::enableGhoulCamera() {
    // The flag outlasts this chase, so a later ChaseState::start() turns the ghoul camera on as
    // well.
    ghoul_.useGhoulCamera = true;
    ghoul_.cameraPoint_.startGhoulCamera();
}

void TravellerGhoul::ChaseState::disableGhoulCamera() { ghoul_.cameraPoint_.stopGhoulCamera(); }

void TravellerGhoul::ChaseState::stopSuckParticles() { suck_->stop(); }

// Worked out from the chest entity's position at each call, so the particles can follow her as she
// moves.
zorv::Rect TravellerGhoul::ChaseState::getRezuzeBox() const {
    const zorv::Vector3 p = ghoul_.runtime_.scene().get(kRezuzeChest).worldPosition();
    return zorv::Rect(p.x, p.y, 0, 0).extend(kBoxWidth, kBoxHeight);
}

zorv::Rect TravellerGhoul::ChaseState::getGhoulBox() const {
    const zorv::Vector3 p = ghoul_.runtime_.scene().get(kChest).worldPosition();
    return zorv::Rect(p.x, p.y, 0, 0).extend(kBoxWidth, kBoxHeight);
}

// ------------------------------------------------------------------ the ghoul

TravellerGhoul::TravellerGhoul(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera, QuestManager* quests)
    : TravellerBase(runtime, kView, ghoulScene(runtime).cutscenes().createThread(kThread, kHead),
                    &ghoulScene(runtime).get(kHead), &ghoulScene(runtime).getAs<zorv::GhoulWalker>(kWalker)),
      runtime_(runtime),
      hero_(hero),
      camera_(camera),
      quests_(quests),
      walker_(runtime.scene().getAs<zorv::GhoulWalker>(kWalker)),
      head_(runtime.scene().get(kHead)),
      cameraPoint_(runtime.scene().getAs<zorv::GhoulCamera>(kCameraPoint)),
      thread_(animationThread()),
      cloakThread_(runtime.scene().cutscenes().createThread(kCloakThread, kWalker)),
      spotlightThread_(runtime.scene().cutscenes().createThread(kSpotlightThread, kSpotlight)),
      mode_(LyrecastMode::of(runtime)),
      router_(runtime, "TravellerGhoul", kWalker, *this) {
    // Each factory makes a new state object per entry, so fields such as waiting_ or inField_
    // begin at their initial values each time. Arguments are read by position.
    router_.addState("AmbushState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<AmbushState>(*this, nodeArg(a, 0, "AmbushState"), nodeArg(a, 1, "AmbushState"));
    });
    router_.addState("OffsceneState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        std::optional<double> delay;
        // A nil or absent first argument means no fixed delay, so a caller can pass an entrance
        // alone as the second argument. Anything else that is not a number fails the check.
        if (!a.empty() && !a[0].isNil()) {
            zorv::check(a[0].isNumber(), std::string("TravellerGhoul OffsceneState: the delay is a ") +
                                             a[0].kindName() + ", not a number");
            delay = a[0].asNumber();
        }
        return std::make_shared<OffsceneState>(*this, delay, nodeArg(a, 1, "OffsceneState"));
    });
    router_.addState("AppearState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<AppearState>(*this, nodeArg(a, 0, "AppearState"));
    });
    router_.addState("MistAppearState", [this](const zorv::ScriptArgs& a) -> StatePtr {
        return std::make_shared<MistAppearState>(*this, nodeArg(a, 0, "MistAppearState"));
    });
    router_.addState("ChaseState", [this](const zorv::ScriptArgs&) -> StatePtr {
        return std::make_shared<ChaseState>(*this);
    });
    // A bare state that plays TG_encompass and handles no events; it lasts until another state is
    // set.
    router_.addState("EncompassState", [this](const zorv::ScriptArgs&) -> StatePtr {
        auto state = std::make_shared<State>("Encompass");
        state->whenStarted = lifeline_.bind([this] { thread_.setCurrent("TG_encompass"); });
        return state;
    });
    router_.addState("PausedState", [this](const zorv::ScriptArgs&) -> StatePtr {
        return std::make_shared<PausedState>(*this);
    });
    bubbleStart_ = lifeline_.bind([this] { walker_.slowDown(); });
    bubbleStop_ = lifeline_.bind([this] { walker_.stopSlowDown(); });
}

TravellerGhoul::~TravellerGhoul() {
    // The state is left first, while the ghoul's members still exist: ChaseState::stop() works on
    // the walker, the camera point and the hero's hooks. stop() could not stand in for this, as it
    // returns early when start() was never called.
    router_.setState(nullptr);
    stop();
}

void TravellerGhoul::start() {
    if (started_) return;
    started_ = true;
    // These are the seven events that ChaseState handles, of which PausedState also uses Speed. A
    // handler for another kind of event needs an entry here too.
    router_.start({RoutedEvent::MoveToNode, RoutedEvent::InRange, RoutedEvent::OutOfRange, RoutedEvent::Node,
                   RoutedEvent::Direction, RoutedEvent::Speed, RoutedEvent::Click});
    hero_.onLyrecastBubbleStart = hookFunction(hero_.onLyrecastBubbleStart, bubbleStart_);
    hero_.onLyrecastBubblePop = hookFunction(hero_.onLyrecastBubblePop, bubbleStop_);
    head_.scriptFields().values.set("shouldShakeOffset", 1);
    cameraPoint_.setRezuze(hero_.getEntity().name());
    cameraPoint_.setGhoul(kHands);
    cameraPoint_.setGhoulBase(kWalker);
    cameraPoint_.setCamera(camera_ ? camera_->getName() : std::string());
    cameraPoint_.setRanges(5, 150);
}

void TravellerGhoul::stop() {
    if (!started_) return;
    started_ = false;
    router_.stop();
    hero_.onLyrecastBubbleStart = unhookFunction(hero_.onLyrecastBubbleStart, bubbleStart_);
    hero_.onLyrecastBubblePop = unhookFunction(hero_.onLyrecastBubblePop, bubbleStop_);
}

void TravellerGhoul::setStateWithName(const std::string& key, const zorv::ScriptArgs& args) {
    router_.setStateWithName(key, args);
}

TravellerGhoul::ChaseState* TravellerGhoul::chaseState() const { return router_.currentAs<ChaseState>(); }

void TravellerGhoul::snapToNode(int node) { walker_.snapToNode(node); }

void TravellerGhoul::setOpaque() {
    head_.setAlpha(1);
    walker_.setAlpha(1);
    runtime_.scene().get(kMistCloak).setAlpha(1);
}

// Plays the sound, sends out two ripples 0.5 s apart from a point 75 units above the walker, and
// shakes the head until a second doShake() call at 1.5 s. Both ripples get a position function, so
// the later one is not tied to where the scream began.
void TravellerGhoul::scream() {
    runtime_.engine().audio().playEvent(kGhoulScream, walker_.worldPosition());
    zorv::Walker* w = &walker_;
    const PositionFn above([w] { return w->worldPosition() + zorv::Vector3(0, 75, 0); });
    sceneEmitters(runtime_).setup("LyrecastRipple", {above});
    Runtime* rt = &runtime_;
    runtime_.timer().setTimeout(zorv::Fn<void()>([rt, above] { sceneEmitters(*rt).setup("LyrecastRipple", {above}); }),
                                0.5);
    head_.doShake(15, 1.5, 0.5);
    zorv::Entity* head = &head_;
    runtime_.timer().setTimeout(zorv::Fn<void()>([head] { head->doShake(0, 0, 0.5); }), 1.5);
}

// Takes the first row whose distance does not exceed the given one, so the rows must run from the
// largest distance down. With rows 100 for 2 s and 50 for 4 s, a distance of 70 skips the first
// and gives 4 s. A distance of 20 matches none: it is logged and gets the last row's 4 s. An empty
// table gives 0.
double TravellerGhoul::offsceneDelay(double distance) {
    const auto& rows = walker_.offscene();
    for (const auto& row : rows)
        if (row.distance <= distance) return row.duration;
    runtime_.log().write("log", std::string(kOffsceneError) + ": no Offscene row for the distance " +
                                    zorv::Value(distance).toString() + "; the ghoul waits " +
                                    zorv::Value(rows.empty() ? 0.0 : rows.back().duration).toString() + " s");
    return rows.empty() ? 0.0 : rows.back().duration;
}

// Picks the entrance in three steps: the node passed in, the save's enterNode if this scene has
// it, then the hero's current node. A node passed in is not checked against the scene here, and a
// save without a numeric enterNode fails the check.
int TravellerGhoul::entranceOr(const std::optional<int>& entrance) const {
    if (entrance) return *entrance;
    const zorv::Value enter = common(runtime_).get("enterNode");
    zorv::check(enter.isNumber(), "TravellerGhoul: no entrance node given and the save has no enterNode");
    const int node = static_cast<int>(enter.asNumber());
    if (runtime_.scene().splineMap().has(node)) return node;
    // A saved entry of another scene (she came in by no exit of this one):
    // said on the log, and the ghoul comes in where she stands.
    const int stands = hero_.getEntity().currentNode();
    runtime_.log().write("log", "TravellerGhoul: the saved enterNode " + std::to_string(node) + " is no node of " +
                                    runtime_.scene().name() + "; the ghoul comes in at node " +
                                    std::to_string(stands));
    return stands;
}

// An onKill handler replaces the whole built-in death, including the removal of the quest and the
// item, so it has to do whatever of that it still wants.
void TravellerGhoul::caught() {
    if (onKill) {
        safeCall(onKill);
        return;
    }
    builtInDeath();
}

void TravellerGhoul::builtInDeath() {
    zorv::check(quests_ != nullptr, "TravellerGhoul: the built-in death needs the quest manager (or set onKill)");
    quests_->removeQuest(kReturnQuest);
    // The bag may be missing, in which case there is nothing to take from it.
    if (auto* bag = quests_->get<Inventory>(kInventoryEntity, true)) bag->removeItem(kMegatomeItem);
    doDeathSequence(kDeathScene);
}

void TravellerGhoul::doDeathSequence(const std::string& nextScene) {
    zorv::Scene& scene = runtime_.scene();
    // The camera is taken before the ghoul camera is stopped: cameraStop_ then finds another focus
    // point and does not hand control back to the player in the middle of the death.
    if (camera_) camera_->startCinemaMode(&scene.get(kRezuzeChest), false, false);
    cameraPoint_.stopGhoulCamera();
    runtime_.engine().audio().fadeOutMusic();
    hero_.stop();
    hero_.getEntity().forceStop();
    // Just two versions of the animation are used: a direction containing W, such as NW, gets the
    // W one, and all others, N and S included, get E.
    hero_.getEntity().setAnimation("mf_state_twinkletoes" +
                                   std::string(directionHas(hero_.currentDirection, 'W') ? "W" : "E"));
    // Applies only while the chase is the current state; chaseState() gives null otherwise.
    if (ChaseState* chase = chaseState()) chase->turnToMist();
    const std::string cameraName = camera_ ? camera_->getName() : std::string();
    zorv::CutsceneThread& caught = scene.cutscenes().createThread(kCaughtThread, cameraName);
    Runtime* rt = &runtime_;
    // The routine holds the runtime and its own copy of the scene name, so it does not need the
    // ghoul when the action ends.
    playThen(caught, kCaughtThread,
             zorv::Fn<void()>([rt, nextScene] { fadeToScene(*rt, nextScene, "Black"); }));
}

// With scene and node emptied, the next OffsceneState cannot resume a chase on the spot and takes
// its timed entrance instead.
void TravellerGhoul_resetPosition(Runtime& runtime) {
    zorv::Value c = common(runtime);
    c.set(TravellerGhoul::kSceneKey, zorv::Value());
    c.set(TravellerGhoul::kNodeKey, zorv::Value());
}

void registerTravellerGhoul(GameRegistry& registry) {
    registry.addPackage<TravellerGhoul, TravellerRezuze*, TravelCamera*, QuestManager*>(
        TravellerGhoul::kPackage, [](Runtime& rt, TravellerRezuze* hero, TravelCamera* camera, QuestManager* quests) {
            // Only the hero is required. Without a camera the camera moves are skipped, and the
            // quest manager is checked later, when the built-in death needs it.
            zorv::check(hero != nullptr, "TravellerGhoul needs the hero");
            return std::make_shared<TravellerGhoul>(rt, *hero, camera, quests);
        });
}

}  // namespace lyrecast
