/*
 * Takes over the hero's walk requests near a well and turns her arrival there into a told story or
 * a jump. walkRequest() sends her to the well node, arrived() picks look() or jump(), and both
 * play actions on one thread whose onDead slot holds the next step. During the jump the thread's
 * points call jumpedIn(), startFalling() and hitWater(), and chainEnded() reports the bottom.
 * look(), jump() and drown() share that one slot, so setting it replaces whatever step was
 * waiting.
 */
#include "game/songmagic/UnwellWell.h"

#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/adventure/TouchShadow.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/BattleMagicEffects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/FingerShadow.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Storyteller.h"

namespace lyrecast {

namespace {

// Called from the initialiser list, because hero_ is a reference and the pointer has to be checked
// before it is bound.
TravellerRezuze& heroOf(const UnwellWellSetup& s) {
    zorv::check(s.hero != nullptr, "UnwellWell needs the hero");
    return *s.hero;
}

void checkSetup(zorv::Scene& scene, const UnwellWellSetup& s) {
    const UnwellWellEntities& e = s.entities;
    zorv::check(!e.interest.empty() && !e.interior.empty() && !e.reflection.empty(),
                "UnwellWell needs the entities interest, interior and reflection");
    zorv::check(s.points.waterline && s.points.underwater && s.points.bottom,
                "UnwellWell needs the points waterline, underwater and bottom");
    // get() is called only for its failure on a missing name; the entities are looked up again by
    // name when they are needed.
    for (const std::string* name : {&e.interest, &e.interior, &e.reflection}) scene.get(*name);
    if (!e.well.empty()) scene.get(e.well);
    if (e.rainReflection) scene.get(*e.rainReflection);
}

void setDestination(zorv::Scene& scene, const char* action, const zorv::Vector3& p) {
    zorv::actionElement(scene.cutscenes().action(action), "m").params.set("destination", zorv::vectorValue(p));
}

}  // namespace

// The comma expression checks the setup before moving it, so a bad one fails before the thread is
// created. hero_ is taken from setup_ because the parameter has been moved from by then.
UnwellWell::UnwellWell(Runtime& runtime, UnwellWellSetup setup)
    : runtime_(runtime),
      setup_((checkSetup(runtime.scene(), setup), std::move(setup))),
      hero_(heroOf(setup_)),
      thread_(runtime.scene().cutscenes().createThread(kThread, hero_.getEntity().name())) {
    runtime.engine().audio().loadSounds(kBank);
    request_ = lifeline_.bind<void(TravellerRezuze_Line*)>([this](TravellerRezuze_Line* line) { walkRequest(line); });
    arrival_ = lifeline_.bind<void(int, int)>([this](int node, int from) { arrived(node, from); });
    thread_.point("onJumpedIn") = lifeline_.bind([this] { jumpedIn(); });
    thread_.point("onStartFalling") = lifeline_.bind([this] { startFalling(); });
    thread_.point("onHitWater") = lifeline_.bind([this] { hitWater(); });
}

// The hero may already be gone with the scene: the well leaves her slots alone.
UnwellWell::~UnwellWell() {
    // These slots sit on a thread the well only refers to, and their routines capture the well, so
    // they are emptied here.
    for (const char* p : {"onJumpedIn", "onStartFalling", "onHitWater"}) thread_.point(p).clear();
    thread_.onDead.clear();
}

void UnwellWell::start() {
    // Wrapping twice would store request_ in previous_, and a request passed on would then call
    // itself without end. replaced_ stays true through stop(), so a restart does not wrap again
    // either.
    if (!replaced_) {
        previous_ = replaceFunction(hero_.doAutowalkToCursor, request_);
        replaced_ = true;
    }
    if (!hooked_) {
        hookFunction(&hero_, &TravellerRezuze::onNode, arrival_);
        hooked_ = true;
    }
    active = true;
}

void UnwellWell::stop() {
    if (hooked_) unhookFunction(&hero_, &TravellerRezuze::onNode, arrival_);
    hooked_ = false;
    active = false;
}

void UnwellWell::drown() {
    thread_.onDead = lifeline_.bind([this] {
        // Emptied first, so that an action started on this thread by an onDrowned handler does not
        // report the drowning again.
        thread_.onDead.clear();
        zorv::AudioDriver& audio = runtime_.engine().audio();
        if (audio.ambianceIsPlaying()) audio.stopEvent(audio.getAmbiance());
        safeCall(onDrowned);
    });
    thread_.setCurrent("UnwellWell_drown");
}

void UnwellWell::walkRequest(TravellerRezuze_Line* line) {
    zorv::Scene& scene = runtime_.scene();
    const zorv::Entity* interest = scene.find(setup_.entities.interest);
    const zorv::Vector3 finger = runtime_.engine().input().getCursorInWorldSpace(0);
    // Only the flat distance counts, and the limit itself is outside: a finger 24 across and 32 up
    // is exactly 40 away and passes on, while 24 and 31 give about 39.2 and count as near.
    const bool near = interest && (finger - interest->worldPosition()).magnitude2d() < kReach;
    if (!active || !near || !hero_.isNodeReachable(setup_.wellNode)) {
        safeCall(previous_, line);
        return;
    }
    if (hero_.currentNode == setup_.wellNode) {
        // She is there already, so no walk is started and arrived() is called directly. The flag
        // has to be set first, because arrived() turns away anyone who is not walking
        // automatically.
        hero_.autoWalking = true;
        arrived(setup_.wellNode, setup_.wellNode);
        return;
    }
    if (line) line->targetPath(scene.splineMap().getPosition(setup_.wellNode));
    hero_.doAutowalkToNode(setup_.wellNode, nullptr);
}

void UnwellWell::arrived(int node, int) {
    // Passing over the node under direct steering, or while the player has no control, triggers
    // nothing.
    if (!active || node != setup_.wellNode || !hero_.autoWalking || !hero_.userControl) return;
    if (canJumpIn && hero_.beingAffectedByMushroom)
        jump();
    else
        look();
}

// Control is taken here and given back only in the innermost routine, after the approach, the
// story and the cancelled approach have each ended. A step that does not finish therefore leaves
// the hero without control.
void UnwellWell::look() {
    ++looks_;
    hero_.stopUserInteraction();
    hero_.stopIdle();
    thread_.onDead = lifeline_.bind([this] {
        thread_.onDead.clear();
        // Loaded at the first look and kept, so later looks start the same storyteller again.
        if (!story_)
            story_ = runtime_.loadObject<Storyteller>("Storyteller", setup_.dialog, setup_.camera,
                                                      setup_.entities.interest, setup_.offset);
        story_->onDone = lifeline_.bind([this] {
            story_->onDone.clear();
            thread_.onDead = lifeline_.bind([this] {
                thread_.onDead.clear();
                hero_.startIdle();
                hero_.startUserInteraction();
            });
            thread_.setCurrent("UnwellWell_approachCancel");
        });
        story_->start();
    });
    thread_.setCurrent("UnwellWell_approach");
}

void UnwellWell::jump() {
    jumped_ = true;
    zorv::Scene& scene = runtime_.scene();
    zorv::Walker& her = hero_.getEntity();
    // Unlike look(), nothing in this class gives control back after this; what follows onHitBottom
    // is up to the owner.
    hero_.stop();
    if (setup_.camera) {
        setup_.camera->setZoom(2);
        setup_.camera->stopBoundaries();
        setup_.camera->startCinemaMode(&her, false, false, true);
    }
    sceneEmitters(runtime_).setup("WellUnderwater", {*setup_.points.bottom});
    // The points go into the scene's actions before the climb starts, because the chain runs on
    // into the falls without coming back to this method.
    setDestination(scene, "UnwellWell_falling1", *setup_.points.waterline);
    setDestination(scene, "UnwellWell_falling2", *setup_.points.underwater);
    setDestination(scene, "UnwellWell_falling3", *setup_.points.bottom);
    scene.cutscenes().action("UnwellWell_fadeIn1").subject = setup_.entities.interior;
    scene.cutscenes().action("UnwellWell_fadeIn2").subject = her.name();
    thread_.onDead = lifeline_.bind([this] { chainEnded(); });
    thread_.setCurrent("UnwellWell_climb1");
}

void UnwellWell::jumpedIn() {
    // The flag lets this stage take effect once, however often the thread raises the point. It is
    // not reset, so a well serves one jump.
    if (jumpedIn_) return;
    jumpedIn_ = true;
    zorv::Scene& scene = runtime_.scene();
    runtime_.engine().audio().loadSounds(kBank);
    safeCall(onJumpIn);
    std::vector<std::string> reflections{setup_.entities.reflection};
    if (setup_.entities.rainReflection) reflections.push_back(*setup_.entities.rainReflection);
    for (const auto& name : reflections) {
        if (zorv::Entity* r = scene.find(name)) {
            r->setAlpha(0);
            r->disableSplash();
        }
    }
    zorv::Entity* well = setup_.entities.well.empty() ? nullptr : scene.find(setup_.entities.well);
    const zorv::Entity* interior = scene.find(setup_.entities.interior);
    if (well && interior) {
        zorv::Vector3 p = well->getPosition();
        // Only the depth changes: an interior at z 20 puts the well at z 15, with its x and y
        // kept.
        p.z = interior->getPosition().z - 5;
        well->setPosition(p);
    }
}

void UnwellWell::startFalling() {
    zorv::Walker& her = hero_.getEntity();
    her.setBaseAlpha(1);
    her.setAlpha(1);
    zorv::Vector3 p = her.getPosition();
    // The fall begins 10 units lower, so y 100 becomes 90, and at the depth of the waterline point
    // she is falling towards.
    p.y -= 10;
    p.z = setup_.points.waterline->z;
    her.setPosition(p);
    // Played on the hero's own thread, because thread_ is busy with the fall itself.
    hero_.getThread().setCurrent("UnwellWell_rezuzeFallingAnimation");
}

void UnwellWell::hitWater() {
    if (hitWater_) return;
    hitWater_ = true;
    safeCall(onHitWater);
    zorv::Engine& engine = runtime_.engine();
    zorv::AudioDriver& audio = engine.audio();
    EmitterPtr splash = sceneEmitters(runtime_).make("MoonSplash", {*setup_.points.waterline, 4.0, 0.8});
    MoonSplash& moon = emitterAs<MoonSplash>(splash);
    moon.interval = 0.1;
    moon.life = 1.2;
    moon.sound = kSplash;
    splash->start();
    // The old ambiance is stopped while getAmbiance() still names it; setAmbiance() below puts the
    // new handle in its place, which is also how drown() finds it.
    if (audio.ambianceIsPlaying()) audio.stopEvent(audio.getAmbiance());
    audio.beginMusicCue(kCue);
    engine.persistence().commonVolatile().set(zorv::kResetMusicKey, false);
    // A finger shadow of another kind, or none at all, makes the cast give nullptr and the touch
    // feedback stays as it is.
    if (auto* shadow = dynamic_cast<TouchShadow*>(fingerShadow(runtime_))) shadow->setUnderwaterInfo({kTouchNote});
    const int ambiance = audio.playEvent(kAmbiance);
    audio.setVolume(ambiance, kAmbianceVolume);
    audio.setAmbiance(ambiance);
}

void UnwellWell::chainEnded() {
    if (ended_ || !jumped_) return;
    ended_ = true;
    // Cleared before onHitBottom, because a handler may call drown(), which fills this slot;
    // clearing it afterwards would lose that step.
    thread_.onDead.clear();
    runtime_.engine().audio().fadeOutMusic();
    safeCall(onHitBottom);
}

void registerUnwellWell(GameRegistry& registry) {
    registry.addPackage<UnwellWell, UnwellWellSetup>(
        UnwellWell::kPackage, [](Runtime& rt, UnwellWellSetup setup) { return std::make_shared<UnwellWell>(rt, std::move(setup)); });
}

}  // namespace lyrecast
