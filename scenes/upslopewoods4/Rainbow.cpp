/*
 * Turns the rubbing of two rainbow gadgets into a puzzle that reveals the gold gourd. Each Rainbow
 * routes its gadget's events to one current state object, whose timer raises onCompleted. The
 * starter hooks that slot to switch the rainbow to Shiny and to test whether both are done. Call
 * start() to wire the events and setStateWithName() to give them a state; without a state they do
 * nothing. Song mode is asked for afresh in each rub handler, so the gadget stays wired while it
 * is off.
 */
#include "scenes/upslopewoods4/Rainbow.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/RainbowGadget.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"

namespace lyrecast {

namespace {

constexpr const char* kScene = "upslopewoods4";
// Equal to kAlphaMin, so a rainbow not yet rubbed already shows at the lower alpha limit given to
// the gadget.
constexpr double kStartOpacity = 0.2;
constexpr double kCameraTransition = 2, kCameraTransitionAfter = 2.5;
constexpr double kShakeIntensity = 15, kShakeTime = 1, kShakeRestore = 0.5;
constexpr double kSparkSpeed = 5;
const zorv::Vector3 kSparkRay{50, 170, 1};
const zorv::Vector3 kSparkRay2{100, 120, 1};
constexpr int kHelpAt = 3;
constexpr double kQuietVolume = 0.05;

}  // namespace

// The current state: its entry and exit and the gadget's six events.
class Rainbow::State {
public:
    explicit State(std::string name) : name_(std::move(name)) {}
    virtual ~State() = default;
    const std::string& name() const { return name_; }
    // Empty defaults let a state override just what it answers. Shiny overrides begin() alone, so
    // rubbing a finished rainbow has no effect.
    virtual void begin() {}
    virtual void end() {}
    virtual void rubStart() {}
    virtual void rubbed() {}
    virtual void rubLost() {}
    virtual void rubEnd() {}
    virtual void unbrokenStart() {}
    virtual void unbrokenStop() {}

private:
    std::string name_;
};

class Rainbow::RubbableState : public State {
public:
    RubbableState(Rainbow& r, TravelCamera* camera)
        : State("Rubbable"), r_(r), camera_(camera), mode_(LyrecastMode::of(r.rt_)) {
        // Bound once and kept, because the same routine object both sets the timer and clears it.
        success_ = lifeline_.bind([this] { succeed(); });
    }
    // The timer outlives the scene's objects.
    ~RubbableState() override { r_.rt_.timer().clearTimer(success_); }
    // Old points are cleared before the trace is added, so entering the state again would not
    // double the path. The emitter is made here but not started; it asks for controller 0's
    // position through a function, so it follows the finger instead of staying where it was made.
    void begin() override {
        zorv::RainbowGadget& e = r_.entity_;
        e.setAlpha(kStartOpacity);
        e.setAudio(r_.audio_.path, r_.audio_.position);
        e.clearPoints();
        for (const zorv::Vector3& p : r_.points_) e.addPoint(p);
        e.setTraceRange(kTraceRange);
        e.setAlphaLimits(kAlphaMin, kAlphaMax);
        if (camera_) camera_->setTransitionDuration(kCameraTransition);
        const zorv::InputDriver* input = &r_.rt_.engine().input();
        particles_ = sceneEmitters(r_.rt_).make(
            "RainbowRub", {PositionFn([input] { return input->getControllerPosition(0); })});
    }
    // Needs begin() to have run, since particles_ is created there. The delayed restore captures
    // the camera pointer and not this state, which may be gone when the 0.5 s are over.
    void end() override {
        particles_->stop();
        r_.entity_.cancelRainbow();
        if (camera_) {
            TravelCamera* camera = camera_;
            camera->doIncreasedShake(kShakeIntensity, kShakeTime);
            r_.rt_.timer().setTimeout(zorv::Fn<void()>([camera] {
                                          camera->restoreShakeSettings();
                                          camera->setTransitionDuration(kCameraTransitionAfter);
                                      }),
                                      kShakeRestore);
        }
        // Leaving early, say 8 s into an unbroken rub, must not let the remaining 4 s complete a
        // state that is no longer current.
        r_.rt_.timer().clearTimer(success_);
    }
    void rubStart() override {
        if (!mode_->active()) return;
        safeCall(r_.onClick);
        startIfOff();
        r_.rt_.engine().audio().playEvent("QOV/lyrecast/Select");
        r_.entity_.frictionJump();
    }
    void rubbed() override {
        if (!mode_->active()) return;
        startIfOff();
        r_.entity_.rub();
    }
    // Both events may follow one press. The first clears on_, so the second finds nothing to stop.
    void rubLost() override { stopIfOn(); }
    void rubEnd() override { stopIfOn(); }
    void unbrokenStart() override {
        if (!mode_->active()) return;
        particles_->start();
        r_.rt_.timer().setTimeout(success_, kSuccessTime);
    }
    // on_ stays as it was. During the same press rubbed() therefore finds it still true and does
    // not restart the particles, while a new unbrokenStart() starts them directly.
    void unbrokenStop() override {
        if (!mode_->active()) return;
        particles_->stop();
        r_.rt_.timer().clearTimer(success_);
    }

private:
    void startIfOff() {
        if (on_) return;
        particles_->start();
        on_ = true;
    }
    void stopIfOn() {
        if (!mode_->active() || !on_) return;
        particles_->stop();
        on_ = false;
    }
    // Runs when the success timer expires; with song mode off at that moment nothing is completed.
    void succeed() {
        if (!mode_->active()) return;
        Runtime& rt = r_.rt_;
        // The second burst begins where the first one's ray ends. With the gadget at (100, 200,
        // 0), the first starts at (95, 200, 0) and the second at (145, 370, 1).
        const zorv::Vector3 from = r_.entity_.worldPosition() - zorv::Vector3{5, 0, 0};
        auto first = sceneEmitters(rt).setup("RainbowSparks", {from, kSparkRay, kSparkSpeed});
        auto second = sceneEmitters(rt).setup("RainbowSparks", {from + kSparkRay, kSparkRay2, kSparkSpeed});
        // The closure owns both emitters and does not use this state, so they still stop on time
        // after onCompleted has switched to Shiny.
        rt.timer().setTimeout(zorv::Fn<void()>([first, second] {
                                  first->stop();
                                  second->stop();
                              }),
                              kSparkTime);
        // Kept last: the handler may switch states, which runs this object's end() and moves it to
        // retired_ while this call is still on the stack.
        safeCall(r_.onCompleted);
    }

    Rainbow& r_;
    TravelCamera* camera_;
    std::shared_ptr<LyrecastMode> mode_;
    std::shared_ptr<Emitter> particles_;
    zorv::Fn<void()> success_;
    // True from the first start of a press until the rub is lost or ended; it keeps each move from
    // starting the particles again.
    bool on_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class Rainbow::ShinyState : public State {
public:
    explicit ShinyState(Rainbow& r) : State("Shiny"), r_(r) {}
    void begin() override {
        r_.rt_.engine().audio().playEvent(r_.audio_.success);
        r_.entity_.setAlpha(1);
    }

private:
    Rainbow& r_;
};

Rainbow::Rainbow(Runtime& runtime, zorv::RainbowGadget& entity, Audio audio, std::vector<zorv::Vector3> points)
    : rt_(runtime), entity_(entity), audio_(std::move(audio)), points_(std::move(points)) {}

// Only the gadget and the timer are touched here: the camera may be gone.
Rainbow::~Rainbow() {
    // The states are dropped without end(), which would shake the camera. A Rubbable state still
    // cancels its success timer in its destructor.
    state_.reset();
    retired_.reset();
    unwire();
}

// The flag makes a second call harmless: after stop(), the destructor leaves the gadget's slots
// alone.
void Rainbow::unwire() {
    if (!wired_) return;
    wired_ = false;
    for (auto* slot : {&entity_.onRubStart, &entity_.onRub, &entity_.onRubLost, &entity_.onRubEnd,
                       &entity_.onStartRainbowRub, &entity_.onStopRainbowRub})
        slot->clear();
}

void Rainbow::start() {
    if (wired_) return;
    wired_ = true;
    // The handler is a member pointer applied to whatever state is current when the event comes,
    // so a state switch needs no rewiring.
    auto route = [this](void (State::*handler)()) {
        return lifeline_.bind([this, handler] {
            if (state_) (state_.get()->*handler)();
        });
    };
    entity_.onRubStart = route(&State::rubStart);
    entity_.onRub = route(&State::rubbed);
    entity_.onRubLost = route(&State::rubLost);
    entity_.onRubEnd = route(&State::rubEnd);
    entity_.onStartRainbowRub = route(&State::unbrokenStart);
    entity_.onStopRainbowRub = route(&State::unbrokenStop);
}

void Rainbow::stop() {
    if (state_) {
        state_->end();
        state_.reset();
    }
    unwire();
}

void Rainbow::setStateWithName(const std::string& key, TravelCamera* camera) {
    // The new state is built before the old one is ended, so an unknown key throws with the
    // current state still running.
    std::unique_ptr<State> next;
    if (key == "RubbableState")
        next = std::make_unique<RubbableState>(*this, camera);
    else if (key == "ShinyState")
        next = std::make_unique<ShinyState>(*this);
    else
        throw zorv::GameError("Rainbow " + entity_.name() + ": no state " + key);
    if (state_) state_->end();
    // The old state may be the caller (its success raised onCompleted): it is
    // kept until the next switch.
    retired_ = std::move(state_);
    state_ = std::move(next);
    state_->begin();
}

// Empty before the first switch and again after stop().
std::optional<std::string> Rainbow::getStateName() const {
    if (!state_) return std::nullopt;
    return state_->name();
}

// ------------------------------------------------------------- the starters

namespace {

// Shared by the hooks of both rainbows. rubStarts counts presses on either one: two on the first
// and one on the second make three.
struct RainbowPuzzle {
    std::shared_ptr<Rainbow> rainbows[2];
    std::shared_ptr<Gourd> gourd;
    int rubStarts = 0;
};

void startHidingGourd(Runtime& rt, QuestManager& manager) {
    zorv::Scene& scene = rt.scene();
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::CutsceneThread& help = scene.cutscenes().createThread("RainbowHelp");
    help.setDefaultSubject("rainbowHelp");
    scene.get("rainbowHelp").setText(rt.engine().locale().getString("RUB"));

    auto puzzle = std::make_shared<RainbowPuzzle>();
    rt.keep(puzzle);
    std::vector<zorv::Vector3> floats;
    for (const char* name : {"gourdFloat1", "gourdFloat2", "gourdFloat3"}) floats.push_back(scene.position(name));
    puzzle->gourd = rt.loadObject<Gourd>(Gourd::kPackage, &scene.get("gourd"), camera, &scene.get("gourdPosition"),
                                         floats, std::string("gold"));
    puzzle->gourd->start();
    puzzle->gourd->stopLyrecastWhenCollected(hero, std::string("GOURD_UPSLOPEWOODSFOUR"), std::string("GIRL"),
                                             std::string("GCLUE_UPSLOPEWOODSFOUR"));
    manager.set("Gourd", puzzle->gourd);

    // The hooks capture a plain pointer because the puzzle owns the rainbows and they own the
    // hooks; a shared pointer here would form a cycle. The runtime's keep() holds the puzzle.
    RainbowPuzzle* p = puzzle.get();
    Runtime* r = &rt;
    zorv::CutsceneThread* helpThread = &help;
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        auto* gadget = dynamic_cast<zorv::RainbowGadget*>(&scene.get("rainbow" + n));
        if (!gadget) throw zorv::GameError("entity 'rainbow" + n + "' of scene '" + scene.name() + "' is not a rainbow gadget");
        std::vector<zorv::Vector3> trace;
        for (int k = 1; k <= 6; ++k) trace.push_back(scene.position("rainbow" + n + "trace" + std::to_string(k)));
        Rainbow::Audio audio{"QOV/rainbows/rainbowRub" + n, scene.position("rainbow" + n + "audio"),
                             "QOV/rainbows/rainbowComplete" + n};
        auto rainbow = std::make_shared<Rainbow>(rt, *gadget, audio, trace);
        rainbow->start();
        rainbow->setStateWithName("RubbableState", camera);
        Rainbow* self = rainbow.get();
        hookFunction(self, &Rainbow::onCompleted, zorv::Fn<void()>([r, p, self, hero] {
                         LyrecastMode::of(*r)->advancePuzzle();
                         // Switched before the test below, so this rainbow counts as Shiny. The
                         // first to finish finds the other still Rubbable and returns; the second
                         // goes on to the gourd.
                         self->setStateWithName("ShinyState");
                         for (const auto& other : p->rainbows)
                             if (other->getStateName() != std::optional<std::string>("Shiny")) return;
                         p->gourd->appear();
                         hero->preLyrecastMusicVolume = kQuietVolume;
                     }));
        hookFunction(self, &Rainbow::onClick, zorv::Fn<void()>([p, helpThread] {
                         // Tested for equality, so the help plays at the third press and not again
                         // at the fourth.
                         if (++p->rubStarts == kHelpAt) helpThread->setCurrent("rainbowHelp");
                     }));
        p->rainbows[i - 1] = rainbow;
    }
    hookFunction(puzzle->gourd.get(), &Gourd::onCollected, zorv::Fn<void()>([r, hero] {
                     // A share below 1 means gold gourds are still to be found, and the music is
                     // left as it is.
                     if (getStats(*r)->getGourdPercentage("gold") < 1) return;
                     hero->preLyrecastMusicVolume = kQuietVolume;
                     zorv::AudioDriver& audio = r->engine().audio();
                     audio.stopMusic();
                     audio.setMusicVolume(kQuietVolume);
                     audio.setMusicParam("songState", 0);
                     audio.beginMusicCue("trigonAmbiance");
                 }));
}

// Builds no Rainbow, so the gadgets are made invisible but get no handlers here.
void startHidingRainbows(Runtime& rt, QuestManager&) {
    for (const char* name : {"rainbow1", "rainbow2"}) rt.scene().get(name).setAlpha(0);
}

}  // namespace

void registerRainbowStarters(GameRegistry& registry) {
    registry.addStarter<void>(kScene, "startHidingGourd", startHidingGourd);
    registry.addStarter<void>(kScene, "startHidingRainbows", startHidingRainbows);
}

}  // namespace lyrecast
