/*
 * Drives a gourd from hidden spot to catch as a chain of cutscene actions. A method makes an
 * action current on thread_ and returns; when it ends, actionEnded() chooses the next step, so
 * control runs through kAppear, kMove, kTapIn on a tap, kCatch, kMoveOffscreen and kExplode to
 * outcome(). The string state decides which taps, timer calls and action ends still count. start()
 * has to run first, since it hooks taps and range reports to the entity and starts the hint, which
 * has its own thread and state machine. After the catch, outcome() does the bookkeeping and may
 * hand over to dialog stories, whose end handlers give the camera back.
 */
#include "game/songmagic/Gourd.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/DialogStarter.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace {

constexpr const char* kHauntingPackage = "GhoulHaunter";
constexpr const char* kHauntingConstructor = "GhoulHaunter_hooks";
// Subtracted from the gourd's z: with the gourd at z 5 the tap bubble sits at z -5.
constexpr double kTapBubbleDepth = 10;
// Volume of the location sound at zoom level 1 or below; above that it plays at 1.0.
constexpr double kLowVolume = 0.5;
// Highest number appended to kTapSound; later taps repeat that sound.
constexpr int kLastTapSound = 4;

// Guards both the statistics in countGourd() and the colour ending in collectStoryDone(), so a
// colour added here also needs a row in kColourEnds to have an ending.
bool countedColour(const std::string& colour) { return colour == "blue" || colour == "pink" || colour == "gold"; }

// One row per colour: the logbook book and clue to add, and the dialog to tell once the colour is
// complete.
struct ColourEnd {
    const char* colour;
    const char* book;
    const char* clue;
    const char* story;  // nullptr: none
};

// What completing the five gourds of a colour adds.
constexpr ColourEnd kColourEnds[] = {
    {"gold", "GIRL", "GCLUE_YELLOWCOLLECTED", nullptr},
    {"pink", "ARCHETYPE", "GCLUE_PINKCOLLECTED", "GOURD_PINKCOLLECTED"},
    {"blue", "GIRL", "GCLUE_BLUECOLLECTED", "GOURD_BLUECOLLECTED"},
};

// Returns nullptr for a colour without a row, which collectStoryDone() takes as no ending.
const ColourEnd* colourEnd(const std::string& colour) {
    for (const auto& row : kColourEnds)
        if (colour == row.colour) return &row;
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ hint

Gourd_Hint::Gourd_Hint(Runtime& runtime, zorv::Entity& spot, zorv::Entity& reaction, Gourd& gourd)
    : machine(runtime, "Gourd_Hint"),
      runtime_(runtime),
      spot_(spot),
      reaction_(reaction),
      gourd_(gourd),
      thread_(runtime.scene().cutscenes().createThread(kThread)) {
    runtime.engine().audio().loadSounds(kBank);
    // The routines are bound to lifeline_ because they use this; they end with the hint even if a
    // state object is still held elsewhere.
    machine.addState(kPulseState, [this](const zorv::ScriptArgs&) {
        auto state = std::make_shared<State>(std::string("Pulse"));
        // The gourd's position is read on each entry, not at construction, so entering the state
        // again puts spot and ring where the gourd is now.
        state->whenStarted = lifeline_.bind([this] {
            const zorv::Vector3 at = gourd_.getPosition();
            spot_.setPosition({at.x, at.y, 0});
            reaction_.setPosition({at.x, at.y, 0});
            spot_.setAlpha(1);
            spot_.doPulse(0.5, 1, 2);
        });
        state->whenStopped = lifeline_.bind<void(const zorv::ScriptArgs&)>([this](const zorv::ScriptArgs&) { spot_.stopPulse(); });
        return StatePtr(state);
    });
    // Only the end of kReactAction on this thread clears reacting; until then react() ignores
    // further calls.
    thread_.onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& action) {
        if (action == kReactAction) reacting = false;
    });
}

// The thread was created by the scene's cutscenes and is held here only by reference, so the
// handler pointing into this object is taken off.
Gourd_Hint::~Gourd_Hint() { thread_.onActionEnd.clear(); }

// Setting the current state again runs its entry routine, which brings the pulse back after
// stop(). On a first start there is no current state, and Gourd::start() sets PulseState itself.
void Gourd_Hint::start() {
    spot_.stopPulse();
    machine.start();
    if (const StatePtr current = machine.currentState()) machine.setState(current);
}

// Runs the state's exit routine but leaves the machine and its current state in place, which is
// what lets start() enter that state again.
void Gourd_Hint::stop() {
    if (const StatePtr current = machine.currentState()) current->stop({});
}

// A timer and the player's taps both lead here, so calls can overlap; those that come during a
// reaction are dropped, not queued.
void Gourd_Hint::react() {
    if (reacting) return;
    reacting = true;
    runtime_.engine().audio().playEvent(kReactSound);
    runtime_.scene().cutscenes().action(kReactAction).subject = reaction_.name();
    thread_.setCurrent(kReactAction);
}

// ----------------------------------------------------------------- gourd

Gourd::Gourd(Runtime& runtime, zorv::GourdGadget& entity, TravelCamera* camera, zorv::Entity& base,
             std::vector<zorv::Vector3> points, std::string colour)
    : spaceshipHeight(runtime.scene().position("TLMapBoundary").y + kSpaceshipMargin),
      floatPoints(std::move(points)),
      colourType(colour.empty() ? kUncounted : std::move(colour)),
      runtime_(runtime),
      entity_(entity),
      camera_(camera),
      base_(base),
      thread_(runtime.scene().cutscenes().createThread("Gourd_" + entity.name(), entity.name())),
      sway_(runtime.scene().cutscenes().createThread("Gourd_" + entity.name() + "sway", entity.name())),
      mode_(LyrecastMode::of(runtime)) {
    zorv::Scene& scene = runtime.scene();
    for (const char* name : {kTapBubble, kSpotHint, kSpotReaction, kAppearRing, kFlash, kShockwave, kSpot, kBeam})
        scene.get(name);
    zorv::AudioDriver& audio = runtime.engine().audio();
    audio.loadSounds("QOV/Lyrecast");
    audio.loadSounds("QOV/Gourd");
    haunting_ = runtime.loadObjectFromPackage<GourdHaunting>(kHauntingPackage, kHauntingConstructor);

    zorv::Entity* gourd = &entity_;
    // The emitter is given a function, not a position, so it can ask for the gourd's place as the
    // gourd moves.
    sprinkles_ = sceneEmitters(runtime).make("GourdSprinkles", {PositionFn([gourd] { return gourd->worldPosition(); })});
    zorv::Entity* hintSpot = &scene.get(kSpotHint);
    // The motes rise from the hint spot, not the gourd, and their z is fixed at -1 whatever the
    // spot's own depth.
    motes_ = sceneEmitters(runtime).make("GourdLocation", {PositionFn([hintSpot] {
                                             zorv::Vector3 p = hintSpot->worldPosition();
                                             p.z = -1;
                                             return p;
                                         })});
    // The hint only stores the reference to this gourd here; it first asks for the position when
    // PulseState is entered.
    hint = std::make_unique<Gourd_Hint>(runtime, *hintSpot, scene.get(kSpotReaction), *this);

    // Forwarders that read onInRange and onOutOfRange when a report arrives, so the owner may set
    // or replace those slots after start(). These bound routines are kept as members because
    // unhooking and clearing timers need the very same object again.
    inRange_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& r, const zorv::Vector3& d) { safeCall(onInRange, r, d); });
    outOfRange_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& r, const zorv::Vector3& d) { safeCall(onOutOfRange, r, d); });
    tap_ = lifeline_.bind([this] { tapped(); });
    // Runs at the kAppearPoint of the appear action, while state is still "hidden". The motes,
    // boosted by hideHint(), stop here.
    appearPoint_ = lifeline_.bind([this] {
        entity_.start();
        entity_.appear();
        motes_->stop();
    });
    // thread_ also plays the gourd's other actions, so cameraMove_ marks the one case that
    // matters: outcome() has moved the camera. Clearing it first makes the zoom reset happen once
    // per move.
    dead_ = lifeline_.bind([this] {
        if (!cameraMove_) return;
        cameraMove_ = false;
        if (camera_) camera_->reinitZoom();
    });
    actionEnd_ = lifeline_.bind<void(const std::string&)>([this](const std::string& a) { actionEnded(a); });
    autoReact_ = lifeline_.bind([this] { autoReact(); });
    tellStory_ = lifeline_.bind([this] {
        if (collectStory_) collectStory_->start();
    });
    storyDone_ = lifeline_.bind([this] { collectStoryDone(); });
    colourDone_ = lifeline_.bind([this] {
        if (camera_) camera_->startUserMode();
    });
    zoom_ = lifeline_.bind<void(int)>([this](int level) { applyZoomRule(level); });

    thread_.point(kAppearPoint) = appearPoint_;
    thread_.onActionEnd = actionEnd_;
    thread_.onDead = dead_;
}

// The entity hooks exist only between start() and stop(), hence the started_ test. Both timers are
// cleared because tellStory_ may still be pending from outcome().
Gourd::~Gourd() {
    // Only what outlives the scene's objects is touched here (the scene's
    // threads and entities, the timer, the audio): the camera may be gone.
    thread_.point(kAppearPoint).clear();
    thread_.onActionEnd.clear();
    thread_.onDead.clear();
    if (started_) {
        entity_.onInRange = unhookFunction(entity_.onInRange, inRange_);
        entity_.onOutOfRange = unhookFunction(entity_.onOutOfRange, outOfRange_);
        // Cleared only while the handler is still this gourd's own, so one set by someone else in
        // the meantime stays.
        if (entity_.onClick == zorv::Slot<void()>(tap_)) entity_.onClick.clear();
    }
    sprinkles_->stop();
    motes_->stop();
    runtime_.timer().clearTimer(autoReact_);
    runtime_.timer().clearTimer(tellStory_);
    stopLocationSound();
}

bool Gourd::songMode() const { return mode_->active(); }

zorv::Vector3 Gourd::getPosition() const { return entity_.worldPosition(); }

bool Gourd::hintTimerArmed() const { return runtime_.timer().hasTimer(autoReact_); }

void Gourd::setSubject(const char* action, const std::string& subject) {
    runtime_.scene().cutscenes().action(action).subject = subject;
}

// Sets up the hidden phase and may follow stop(). It resets timesTapped but leaves state and the
// remaining floatPoints as they are.
void Gourd::start() {
    started_ = true;
    zorv::Scene& scene = runtime_.scene();
    entity_.onInRange = hookFunction(entity_.onInRange, inRange_);
    entity_.onOutOfRange = hookFunction(entity_.onOutOfRange, outOfRange_);
    hint->start();
    hint->machine.setStateWithName(Gourd_Hint::kPulseState);
    location_ = runtime_.engine().audio().playEvent(kLocationSound, getPosition());
    // Has to come before getColour() below, because motes, hint spot, ring and gourd spot all copy
    // that colour. Only blue and pink have a forced tint; any other colour keeps the entity's own.
    if (forceColour) {
        if (colourType == "blue") entity_.setColour({195, 205, 255, 255});
        if (colourType == "pink") entity_.setColour({255, 205, 185, 255});
    }
    const zorv::Colour colour = entity_.getColour();
    auto& motes = emitterAs<SpawnerEmitter>(motes_);
    if (hintBubbleSize) motes.setSize(*hintBubbleSize);
    motes.setColour(colour);
    motes_->start();
    scene.get(kSpotHint).setColour(colour);
    scene.get(kSpotReaction).setColour(colour);
    zorv::Entity& s = scene.get(spot);
    s.setColour(colour);
    s.stopPulse();
    // Passing the spot's own offset back changes whom it follows but keeps the offset set for it.
    s.setFollow(entity_.name(), s.getFollowOffset());
    s.startFollowing();
    entity_.setAnimationLoop(true);
    entity_.setBase(base_.name());
    entity_.onClick = tap_;
    timesTapped = 0;
    // The hook reports only changes, so the current level is applied once by hand. This needs
    // location_, which is set further up.
    if (camera_) {
        applyZoomRule(camera_->zoomLevel());
        camera_->onZoomLevelChanged = hookFunction(camera_->onZoomLevelChanged, zoom_);
    }
    runtime_.timer().setTimeout(autoReact_, math::random(runtime_.random(), kHintReactMin, kHintReactMax));
}

// Uses camera_ to take off the zoom hook, so it must be called while the camera still exists; the
// destructor leaves the camera alone.
void Gourd::stop() {
    started_ = false;
    if (camera_) camera_->onZoomLevelChanged = unhookFunction(camera_->onZoomLevelChanged, zoom_);
    sprinkles_->stop();
    hint->stop();
    entity_.onInRange = unhookFunction(entity_.onInRange, inRange_);
    entity_.onOutOfRange = unhookFunction(entity_.onOutOfRange, outOfRange_);
    if (entity_.onClick == zorv::Slot<void()>(tap_)) entity_.onClick.clear();
    if (zorv::Entity* s = runtime_.scene().find(spot)) s->setFollow("");
    // A hidden gourd's location sound would loop on after its gourd is gone.
    stopLocationSound();
}

// Only stores the values. The hero is read by appear() and the rest by outcome(), so call this
// before appear() if the hero's canStopLyrecastMode is to be held back during the catch.
void Gourd::stopLyrecastWhenCollected(TravellerRezuze* hero, std::optional<std::string> dialog,
                                      std::optional<std::string> speaker, std::optional<std::string> clue) {
    Rezuze = hero;
    dialogId = std::move(dialog);
    hintSpeaker = std::move(speaker);
    hintId = std::move(clue);
}

// Does nothing once the sound has been stopped or has ended, so it can be called at any stage.
void Gourd::applyZoomRule(int level) {
    if (location_ && runtime_.engine().audio().isPlaying(location_))
        runtime_.engine().audio().setVolume(location_, level > 1 ? 1.0 : kLowVolume);
}

// Resetting the handle to 0 makes repeated calls harmless; hideHint(), stop() and the destructor
// may all come here for the same sound.
void Gourd::stopLocationSound() {
    if (location_) runtime_.engine().audio().stopEvent(location_);
    location_ = 0;
}

// Sets its own next timeout, and the chain ends by itself at the first call that finds the gourd
// no longer hidden.
void Gourd::autoReact() {
    if (state != "hidden") return;
    hint->react();
    runtime_.timer().setTimeout(autoReact_, math::random(runtime_.random(), kHintReactMin, kHintReactMax));
}

// A floating gourd ignores taps outside song mode, and a caught one ignores them altogether. The
// gourd does not move on yet: that waits for kTapIn to end, in tapInEnded(). The count is raised
// before the sound is chosen, so the first tap plays number 1, the fourth number 4, and a sixth
// gives min(6, 4) = 4.
void Gourd::tapped() {
    if (state == "floating" && songMode()) {
        zorv::Entity& bubble = runtime_.scene().get(kTapBubble);
        zorv::Vector3 at = runtime_.engine().input().getCursorInWorldSpace(0);
        at.z = entity_.worldPosition().z - kTapBubbleDepth;
        bubble.setPosition(at);
        setSubject(kTapIn, entity_.name());
        thread_.setCurrent(kTapIn);
        ++timesTapped;
        runtime_.engine().audio().playEvent(kTapSound + std::to_string(std::min(timesTapped, kLastTapSound)));
    } else if (state == "hidden") {
        hint->react();
    }
}

// continueOn() goes first, as it makes the move or the catch current; kTapOut is then added beside
// it with addCurrent(). The end of kTapOut has no branch in actionEnded(), so nothing follows from
// it.
void Gourd::tapInEnded() {
    entity_.getScared();
    continueOn();
    setSubject(kTapOut, entity_.name());
    thread_.addCurrent(kTapOut);
}

// Boosts the motes without stopping them; appear() leaves that to the appear point, forceFloat()
// does it itself.
void Gourd::hideHint() {
    hint->stop();
    emitterAs<SpawnerEmitter>(motes_).boost();
    stopLocationSound();
}

// state stays "hidden" until the kAppear action ends and actionEnded() calls floatNow(). From here
// the hero's canStopLyrecastMode is false, and outcome() sets it back.
void Gourd::appear() {
    if (state != "hidden") return;
    hideHint();
    runtime_.engine().audio().playEvent(kAppearSound);
    runtime_.scene().get(kAppearRing).setPosition(getPosition());
    setSubject(kAppear, entity_.name());
    thread_.setCurrent(kAppear);
    if (Rezuze) Rezuze->canStopLyrecastMode = false;
    safeCall(onAppear);
}

// Goes straight to floating without the kAppear action, so it does by hand what its point and its
// end would do, and sets the alphas of gourd and hint spot. It does not check state, call onAppear
// or touch the hero's flag.
void Gourd::forceFloat(double offset) {
    hideHint();
    entity_.start(offset);
    motes_->stop();
    floatNow();
    entity_.setAlpha(1);
    runtime_.scene().get(kSpotHint).setAlpha(0);
}

// state must be set before continueOn(): with no float points that call goes straight to
// collect(), which sets "disappear", and a later assignment would undo it.
void Gourd::floatNow() {
    state = "floating";
    if (zorv::Entity* s = runtime_.scene().find(spot)) s->doPulse(0.5, 1, 2);
    continueOn();
    auto& sprinkles = emitterAs<SpawnerEmitter>(sprinkles_);
    sprinkles.setColour(entity_.getColour());
    sprinkles_->start();
    setSubject(kSway, entity_.name());
    sway_.setCurrent(kSway);
}

// The first test keeps a late tap end from starting a second catch. Points are removed as they are
// used, so floatPoints holds just those still to come.
void Gourd::continueOn() {
    if (state == "disappear") return;
    if (floatPoints.empty()) {
        collect(true);
        return;
    }
    // Copied, not referenced, because the erase below would leave a reference to the front element
    // invalid.
    const zorv::Vector3 point = floatPoints.front();
    floatPoints.erase(floatPoints.begin());
    moveTo(point);
}

// The base is what moves, but the distance is measured from the gourd: 140 units away at speed 70
// gives 140 / 70 = 2 s. speed must therefore be above 0. The boost given here lasts until the move
// ends in actionEnded().
void Gourd::moveTo(const zorv::Vector3& point) {
    zorv::ActionData& move = runtime_.scene().cutscenes().action(kMove);
    move.subject = base_.name();
    zorv::ActionElementData& m = zorv::actionElement(move, "move");
    m.duration = (point - entity_.worldPosition()).magnitude() / speed;
    m.params.set("destination", zorv::vectorValue(point));
    thread_.setCurrent(kMove);
    safeCall(onMoveToNextPoint);
    emitterAs<SpawnerEmitter>(sprinkles_).boost();
}

void Gourd::actionEnded(const std::string& action) {
    if (action == kAppear) {
        floatNow();
    } else if (action == kTapIn) {
        tapInEnded();
    } else if (action == kMove) {
        // A move that ends after the catch has begun must not put state back to "floating", or
        // taps would count again.
        if (state == "disappear") return;
        state = "floating";
        emitterAs<SpawnerEmitter>(sprinkles_).unboost();
    } else if (action == kCatch) {
        // From here the gourd itself is moved, not its base. It goes straight up: at x 120 with a
        // spaceshipHeight of 650 the destination is (120, 650, -10).
        zorv::ActionData& up = runtime_.scene().cutscenes().action(kMoveOffscreen);
        up.subject = entity_.name();
        const zorv::Vector3 at = entity_.worldPosition();
        zorv::actionElement(up, "m").params.set("destination", zorv::vectorValue({at.x, spaceshipHeight, -10}));
        thread_.setCurrent(kMoveOffscreen);
    } else if (action == kMoveOffscreen) {
        offScreen();
    } else if (action == kExplode) {
        outcome();
    }
}

// May be called directly as well as from continueOn() and does not look at state. doExplode is
// kept until offScreen() reads it. The beam is scaled to zero before kCatch plays on it, as an
// earlier catch may have left it at another size.
void Gourd::collect(bool doExplode) {
    explode_ = doExplode;
    zorv::Scene& scene = runtime_.scene();
    zorv::Entity& b = scene.get(beam);
    b.setScale(zorv::Vector3{0, 0, 0});
    b.setFollow(entity_.name(), b.getFollowOffset());
    setSubject(kCatch, b.name());
    thread_.setCurrent(kCatch);
    runtime_.engine().audio().playEvent(kAppearSound);
    haunting_->clearHauntedRooms();
    haunting_->resetTimer();
    entity_.stop();
    state = "disappear";
    safeCall(onCollect);
}

// The order of the callbacks depends on explode_. With a burst, onOffScreen comes first and
// onCollected follows when kExplode ends; without one, outcome() runs at once and onCollected
// comes before onOffScreen.
void Gourd::offScreen() {
    if (explode_)
        burst();
    else
        outcome();
    safeCall(onOffScreen);
}

// Flash and shockwave take only their height from the gourd, converted from world to screen space;
// x stays 0. Scale and alpha are reset because the two entities are shared and may have been used
// before.
void Gourd::burst() {
    setSubject(kExplode, entity_.name());
    thread_.setCurrent(kExplode);
    zorv::InputDriver& input = runtime_.engine().input();
    const double y = input.screenToScreenSpace(input.worldToScreen(entity_.worldPosition())).y;
    for (const char* name : {kFlash, kShockwave}) {
        zorv::Entity& e = runtime_.scene().get(name);
        e.setScale(zorv::Vector3{0, 0, 0});
        e.setAlpha(1);
        e.setPosition({0, y, -10});
    }
    runtime_.engine().audio().playEvent(kCollectedSound);
}

void Gourd::outcome() {
    sprinkles_->stop();
    if (songMode() && Rezuze) {
        Rezuze->canStopLyrecastMode = true;
        TravellerRezuze_Lyrecast::of(runtime_, *Rezuze, camera_)->stopLyrecastMode(!dialogId, false, false);
    }
    // Counted before the story is set up, so that collectStoryDone() already finds this gourd in
    // the colour's total.
    if (updateStats) countGourd();
    if (dialogId && Rezuze) {
        // Without a camera the move is skipped but the story is still told.
        if (camera_) {
            zorv::Camera& cam = camera_->getEntity();
            zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
            cutscenes.action(kCollectZoomIn).subject = cam.name();
            zorv::ActionData& move = cutscenes.action(kCollectMove);
            move.subject = cam.name();
            zorv::actionElement(move, "m").params.set("destination",
                                                      zorv::vectorValue(Rezuze->getPosition() + kCollectFocus));
            camera_->startCinemaMode(nullptr, false, false, false);
            thread_.setCurrent(kCollectZoomIn);
            thread_.addCurrent(kCollectMove);
            // Tells dead_ that the camera was moved, so the zoom is set up again when the thread's
            // onDead fires.
            cameraMove_ = true;
        }
        DialogStarterSetup setup;
        setup.dialogId = *dialogId;
        setup.camera = camera_;
        setup.hero = Rezuze;
        collectStory_ = runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
        collectStory_->onStoryDoneDelay = 0;
        collectStory_->onStoryDone = storyDone_;
        // The story is loaded now but started only by this timer, so onCollected below fires
        // before it begins.
        runtime_.timer().setTimeout(tellStory_, kStoryDelay);
    }
    // Needs neither hero nor dialog, but both the book and the clue id must be set.
    if (hintSpeaker && hintId) addLogBookEntry(runtime_.engine(), *hintSpeaker, *hintId);
    safeCall(onCollected);
}

// The early return skips the statistics and both achievements alike.
void Gourd::countGourd() {
    if (!countedColour(colourType)) {
        runtime_.log().write("log", "gourd of colour " + colourType + " not counted");
        return;
    }
    const std::string& scene = runtime_.scene().name();
    getStats(runtime_)->addGourd(scene, colourType);
    ProgressAchievements::of(runtime_)->unlock(kAchievementStem + scene);
    runtime_.engine().platform().unlockAchievement(kPlatformAchievement);
}

// The share is a fraction, so a complete colour reads 1, not 100. The colour is tested first, so
// the statistics are not asked about an uncounted one such as "white".
void Gourd::collectStoryDone() {
    const ColourEnd* end = countedColour(colourType) && getStats(runtime_)->getGourdPercentage(colourType) >= 1
                               ? colourEnd(colourType)
                               : nullptr;
    if (end) addLogBookEntry(runtime_.engine(), end->book, end->clue);
    // With a colour story the camera is left as it is until colourDone_ runs at its end. Gold has
    // a clue but no story, so it takes the other branch and frees the camera at once.
    if (end && end->story) {
        DialogStarterSetup setup;
        setup.dialogId = std::string(end->story);
        setup.camera = camera_;
        setup.hero = Rezuze;
        colourStory_ = runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
        colourStory_->onStoryDoneDelay = 0;
        colourStory_->onStoryDone = colourDone_;
        colourStory_->start();
    } else if (camera_) {
        camera_->startUserMode();
    }
    // Called right after a colour story has been started, so a handler must not assume that story
    // is over.
    safeCall(onPostCollectedDialog);
}

void registerGourd(GameRegistry& registry) {
    registry.addPackage<Gourd, zorv::Entity*, TravelCamera*, zorv::Entity*, std::vector<zorv::Vector3>, std::string>(
        Gourd::kPackage, [](Runtime& rt, zorv::Entity* entity, TravelCamera* camera, zorv::Entity* base,
                            std::vector<zorv::Vector3> points, std::string colour) {
            // Entity and base are required; the camera may be null, and the code tests it before
            // each use.
            zorv::check(entity != nullptr && base != nullptr, "a gourd needs its entity and its base");
            // Scripts pass a plain entity, so its type is checked here; a wrong one raises an
            // error naming the entity and the scene.
            auto* gadget = dynamic_cast<zorv::GourdGadget*>(entity);
            if (!gadget)
                throw zorv::GameError("entity '" + entity->name() + "' of scene '" + rt.scene().name() +
                                      "' is not a gourd gadget");
            return std::make_shared<Gourd>(rt, *gadget, camera, *base, std::move(points), std::move(colour));
        });
}

}  // namespace lyrecast
