/*
 * Moves a barred gate through a state string that is advanced both by calls from outside and by
 * the ends of two cutscene actions. lift() and fall() each start a move on the gate's thread, and
 * actionEnded() completes it when the thread reports that action's name. start() has to come
 * first, because it computes the raised position that lift() and unlock() need. The rumble's
 * handle is shared: lift() stores it, and stopOpeningSound() ends it on whichever path comes next.
 */
#include "game/songmagic/SimpleLyrecastGate.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"

namespace lyrecast {

// ownMode_ is filled only when no mode is passed, and then keeps the scene's own alive while mode_
// points into it. mode_ reads ownMode_, so ownMode_ must stay declared before it.
SimpleLyrecastGate::SimpleLyrecastGate(Runtime& runtime, zorv::Entity& bars, TravellerRezuze& hero,
                                       TravelCamera* camera, TransitionNode& node, LyrecastMode* mode)
    : downPosition(bars.getPosition()),
      runtime_(runtime),
      bars_(bars),
      hero_(hero),
      camera_(camera),
      node_(node),
      ownMode_(mode ? nullptr : LyrecastMode::of(runtime)),
      mode_(mode ? mode : ownMode_.get()),
      thread_(runtime.scene().cutscenes().createThread(bars.name(), bars.name())) {
    modeStop_ = lifeline_.bind([this] { fall(); });
    actionEnd_ = lifeline_.bind<void(const std::string&)>([this](const std::string& a) { actionEnded(a); });
    thread_.onActionEnd = actionEnd_;
}

SimpleLyrecastGate::~SimpleLyrecastGate() {
    // The thread is held by reference and the routine in its slot captures this gate, so the slot
    // is emptied before the gate goes.
    thread_.onActionEnd.clear();
    stop();
}

void SimpleLyrecastGate::start() {
    active = true;
    // A repeated start() does not hook twice, but it does recompute upPosition, so a changed
    // distance takes effect.
    if (!listening_) {
        hookFunction(mode_, &LyrecastMode::onModeStop, modeStop_);
        listening_ = true;
    }
    // Measured from the position taken at construction, not from where the bars stand now, so
    // repeated calls do not creep upward: bars built at y 10 with distance 50 give y 60 each time.
    upPosition = downPosition + zorv::Vector3{0, distance, 0};
}

void SimpleLyrecastGate::stop() {
    if (listening_) {
        unhookFunction(mode_, &LyrecastMode::onModeStop, modeStop_);
        listening_ = false;
    }
    active = false;
}

// The action is found by name in the scene's cutscenes, so its subject and destination are written
// before every play.
void SimpleLyrecastGate::moveTo(const char* action, const zorv::Vector3& destination) {
    zorv::ActionData& a = runtime_.scene().cutscenes().action(action);
    a.subject = bars_.name();
    zorv::actionElement(a, "m").params.set("destination", zorv::vectorValue(destination));
    thread_.setCurrent(action);
}

void SimpleLyrecastGate::lift() {
    // upPosition is empty until start(), so an earlier press is dropped here and the optional is
    // not read below.
    if (state != "idle" || !mode_->active() || !upPosition) return;
    state = "lift";
    moveTo(kMoveUp, *upPosition);
    if (camera_) camera_->setShakeSpeed(kShakeSpeed);
    zorv::AudioDriver& audio = runtime_.engine().audio();
    audio.playEvent(kBeamSound);
    stopOpeningSound();
    rumble_ = audio.playEvent(kRumbleSound);
}

void SimpleLyrecastGate::fall() {
    // This also runs as modeStop_, in whatever state song mode ends. unlock() sets "unlocked"
    // before it leaves song mode, so a mode stop raised there does not drop the bars.
    if (state != "lift") return;
    state = "fall";
    moveTo(kMoveDown, downPosition);
    if (camera_) camera_->restoreShakeSettings();
}

// Name and state must both match: if fall() interrupts a rise, an end reported for the upward move
// finds state "fall" and does nothing.
void SimpleLyrecastGate::actionEnded(const std::string& action) {
    if (action == kMoveUp && state == "lift") {
        unlock();
        runtime_.engine().audio().playEvent(kMiracleSound);
    } else if (action == kMoveDown && state == "fall") {
        stopOpeningSound();
        runtime_.engine().audio().playEvent(kLockedSound);
        if (camera_) camera_->doIncreasedShake(kJoltIntensity, kJoltSeconds);
        state = "idle";
    }
}

void SimpleLyrecastGate::unlock() {
    if (state == "unlocked") return;
    zorv::check(upPosition.has_value(), "the song gate '" + bars_.name() + "' was unlocked before it was started");
    // Set before onOpened is called, so a handler that calls unlock() again returns at once.
    state = "unlocked";
    safeCall(onOpened);
    // unlock() may be called directly, with the bars at rest or in mid-move, so any move is
    // dropped and the bars are put at the top.
    thread_.clear();
    bars_.setPosition(*upPosition);
    node_.start();
    if (!entranceHelper.empty()) {
        DialogStarterSetup setup;
        setup.talker = entranceHelper;
        setup.camera = camera_;
        setup.hero = &hero_;
        setup.defaultDirection = "N";
        setup.talkNodes = {node_.getEnterNode()};
        guide_ = runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
        // Each field overrides on its own: a cursor with scale 1.5 and no offset leaves the
        // guide's offset as it was.
        if (entranceCursor && guide_->lineSettings) {
            if (entranceCursor->scale) guide_->lineSettings->scale = *entranceCursor->scale;
            if (entranceCursor->offset) guide_->lineSettings->offset = *entranceCursor->offset;
        }
        guide_->start();
    }
    stopOpeningSound();
    if (camera_) camera_->restoreShakeSettings();
    if (mode_->active()) TravellerRezuze_Lyrecast::of(runtime_, hero_, camera_)->stopLyrecastMode();
    safeCall(onUnlocked);
}

void SimpleLyrecastGate::stopOpeningSound() {
    // Handle 0 means no rumble is held, so a second call stops nothing.
    if (rumble_) runtime_.engine().audio().stopEvent(rumble_);
    rumble_ = 0;
}

void registerSimpleLyrecastGate(GameRegistry& registry) {
    registry.addPackage<SimpleLyrecastGate, zorv::Entity*, TravellerRezuze*, TravelCamera*, TransitionNode*,
                        LyrecastMode*>(
        SimpleLyrecastGate::kPackage, [](Runtime& rt, zorv::Entity* bars, TravellerRezuze* hero,
                                         TravelCamera* camera, TransitionNode* node, LyrecastMode* mode) {
            // The camera and the mode may be null; these three are dereferenced below and may not.
            zorv::check(bars != nullptr && hero != nullptr && node != nullptr,
                        "a song gate needs its bars, the hero and its exit");
            return std::make_shared<SimpleLyrecastGate>(rt, *bars, *hero, camera, *node, mode);
        });
}

}  // namespace lyrecast
