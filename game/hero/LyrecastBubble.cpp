/*
 * Runs the bubble's life as a sequence on one cutscene thread: a shrink leads to the resting pulse
 * of the mode, and a pop ends either stage. The step from shrink to mode hangs on the thread's
 * onDead, so whatever replaces or clears that callback also decides what follows. The popped flag
 * is shared by the timers and the answers: the timers are not cancelled by a pop but find the flag
 * set and do nothing. Sound handles are kept only while pop() or stopVisuals() may still have to
 * stop the sound.
 */
#include "game/hero/LyrecastBubble.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

LyrecastBubble::LyrecastBubble(Runtime& runtime, zorv::Entity& halo, zorv::Walker& /*heroEntity*/,
                               TravelCamera* camera, TravellerRezuze& owner)
    : runtime_(runtime), halo_(halo), camera_(camera), owner_(owner) {
    runtime_.loadPackage(kPackage);
    thread_ = &runtime_.scene().cutscenes().createThread(kThread);
    thread_->setDefaultSubject(halo_.name());
    flipTimer_ = lifeline_.bind<void()>([this] {
        if (!popped) sound = runtime_.engine().audio().playEvent(kFlipSound);
    });
    restTimer_ = lifeline_.bind<void()>([this] {
        if (!popped) rest();
    });
}

LyrecastBubble::~LyrecastBubble() {
    Timer& t = runtime_.timer();
    // While the timer is running its pass the two routines stay registered; the lifeline turns
    // them into no-ops once this object is gone.
    if (!t.inPass()) {
        t.clearTimer(flipTimer_);
        t.clearTimer(restTimer_);
    }
}

bool LyrecastBubble::gathering() const { return gather_ && gather_->armed(); }

void LyrecastBubble::startShrink() {
    startTime = runtime_.currentTime();
    popped = false;
    stopVisuals();
    gather_ = sceneEmitters(runtime_).setup("LyrecastGather", {halo_.worldPosition()});
    runtime_.timer().setTimeout(flipTimer_, kFlipDelay);

    zorv::CutsceneThread* t = thread_;
    t->setCurrent("TU_bubbleIn");
    // The thread may keep this routine longer than the emitter lives, so it holds a weak reference
    // and no pointer to the bubble.
    std::weak_ptr<Emitter> gather = gather_;
    t->point("stopGathering") = zorv::Fn<void()>([gather] {
        if (auto g = gather.lock()) g->stop();
    });
    t->onDead = lifeline_.bind<void()>([this, t] {
        // Cleared before the visuals start, so that the thread running out again does not start
        // the mode a second time.
        t->onDead.clear();
        safeCall(onStartLyrecast);
        startVisuals();
    });
    safeCall(owner_.onLyrecastBubbleStart);
}

void LyrecastBubble::pop() {
    if (popped) return;
    stopVisuals();
    thread_->setCurrent("TU_bubblePop");
    // Without this the end of the pop animation would still raise onStartLyrecast and start the
    // visuals.
    thread_->onDead.clear();
    popped = true;
    zorv::AudioDriver& audio = runtime_.engine().audio();
    // A handle exists only between the flip's start and startVisuals(). Popped 0.3 s after the
    // shrink, nothing is playing yet; at 0.6 s the flip is cut silently; at 1 s it is cut and the
    // stop sound follows, as 1 > 0.75.
    if (sound) {
        audio.stopEvent(*sound);
        sound.reset();
        if (startTime && runtime_.currentTime() - *startTime > kStopsAfter) audio.playEvent(kStopsSound);
    }
    startTime.reset();
    safeCall(owner_.onLyrecastBubblePop);
}

void LyrecastBubble::rest() {
    halo_.doPulse(kRestLow, kRestHigh, kRestPeriod);
    pulseAge_ = kRestPeriod;
}

void LyrecastBubble::startVisuals() {
    initScale(1);
    thread_->setCurrent("TU_bubblePulse1");
    rest();
    if (camera_) camera_->doIncreasedShake(2, 0.25);
    // With the handle dropped, a later pop() neither cuts the flip nor plays the stop sound.
    sound.reset();  // the record flip plays out
    soundLoop = runtime_.engine().audio().playEvent(kLoopSound);
}

void LyrecastBubble::stopVisuals() {
    halo_.stopPulse();
    if (gather_) gather_->stop();
    if (soundLoop) {
        runtime_.engine().audio().stopEvent(*soundLoop);
        soundLoop.reset();
    }
}

void LyrecastBubble::shortPulse(double low, double high) {
    halo_.doPulse(low, high, kShortPulse);
    pulseAge_ = kShortPulse;
    runtime_.timer().setTimeout(restTimer_, kShortPulse);
}

// Chains two actions through onDead, replacing any callback set there before. The routine captures
// the thread and a copy of the name, not the bubble.
void LyrecastBubble::playThen(const std::string& first, const std::string& then) {
    zorv::CutsceneThread* t = thread_;
    t->setCurrent(first);
    t->onDead = zorv::Fn<void()>([t, then] {
        t->onDead.clear();
        t->setCurrent(then);
    });
}

void LyrecastBubble::correct() {
    if (popped) return;
    shortPulse(0.7, 0.8);
    growthSize += 0.1;
    initScale(growthSize);
    playThen("TU_bubbleGrow", "TU_bubblePulse1");
}

void LyrecastBubble::incorrect() {
    if (popped) return;
    shortPulse(0.3, 0.5);
    growthSize = 1;
    initScale(1);
    playThen("TU_bubbleShrink", "TU_bubblePulse1");
}

void LyrecastBubble::tapPuzzlePiece() {
    if (!popped) shortPulse(0.7, 0.8);
}

void LyrecastBubble::tapNonPuzzlePiece() {
    if (!popped) shortPulse(0.3, 0.5);
}

// Writes the size into the scene's pulse actions, so callers set it before playing them. After two
// correct answers growthSize is 1.2: "TU_bubblePulse1" gets 1.3 and "TU_bubblePulse2" 1.2.
void LyrecastBubble::initScale(double size) {
    zorv::CutsceneManager& cm = runtime_.scene().cutscenes();
    zorv::actionElement(cm.action("TU_bubblePulse1"), "scale").params.set("scale", zorv::vectorValue({size + 0.1, size + 0.1, 0}));
    zorv::actionElement(cm.action("TU_bubblePulse2"), "scale").params.set("scale", zorv::vectorValue({size, size, 0}));
}

}  // namespace lyrecast
