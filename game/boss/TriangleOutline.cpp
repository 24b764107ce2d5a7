/*
 * Turns an attack by a grid outline into a projectile's flight and reports how that flight ended.
 * An outline borrows a projectile from the scene's shared pool, aims it and puts a handler in its
 * onFired; the flight then ends in landed() or onAttacked(), and both raise onFired. That handler
 * gives the projectile back to the pool and advances the outline's stage counter. Outlines and
 * projectiles keep entity names and look the entities up in the scene at use, while animation runs
 * on cutscene threads created under those names.
 */
#include "game/boss/TriangleOutline.h"

#include <cmath>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Scene.h"
#include "game/combat/MeleeRules.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

// Builds the argument tables for cutscene actions. Calls nest, so a value may itself be a table
// holding an action element's destination and duration.
zorv::Value table(std::initializer_list<std::pair<const char*, zorv::Value>> fields) {
    zorv::Value t = zorv::Value::table();
    for (const auto& [k, v] : fields) t.set(k, v);
    return t;
}

}  // namespace

// ------------------------------------------------------------ Projectile

Projectile::Projectile(Runtime& rt, std::string entity, std::string groundGlow)
    : runtime_(rt), entity_(std::move(entity)), glow_(std::move(groundGlow)) {
    zorv::Scene& scene = rt.scene();
    scene.get(glow_);  // GameError naming a missing glow
    thread_ = &scene.cutscenes().createThread(entity_);
    thread_->setDefaultSubject(entity_);
    // The thread is created by the scene's cutscenes and held here as a plain pointer. Binding
    // through the lifeline keeps a thread that ends later from calling landed() on a destroyed
    // projectile.
    thread_->onDead = zorv::Slot<void()>(lifeline_.bind([this] { landed(); }));
    trail_ = sceneEmitters(rt).make("SpriteTrail",
                                    {&scene.get(entity_), 0.05, 0.04, zorv::Colour(255, 255, 255, 128), 0.5});
}

Projectile::~Projectile() {
    if (trail_) trail_->stop();
}

zorv::Entity& Projectile::getEntity() const { return runtime_.scene().get(entity_); }

// The ground glow takes x and z from the projectile but its height from "groundGlow1", so it stays
// at ground level however high the shot starts.
void Projectile::setPosition(const zorv::Vector3& position) {
    zorv::Scene& scene = runtime_.scene();
    getEntity().setPosition(position);
    zorv::Entity& glow = scene.get(glow_);
    glow.setPosition({position.x, scene.get("groundGlow1").getPosition().y, position.z});
}

void Projectile::fire(const zorv::Vector3& at, bool slow) {
    flight = slow ? 2 * kFlight : kFlight;
    zorv::Scene& scene = runtime_.scene();
    zorv::Entity& e = getEntity();
    e.setAlpha(0.5);
    e.setRotation(0);
    zorv::Entity& glow = scene.get(glow_);
    glow.setAlpha(0.2);
    glow.enableScaleNear();
    trail_->start();
    thread_->setCurrent("projectileFire", table({{"m", table({{"destination", zorv::vectorValue(at)}, {"duration", flight}})},
                                                 {"r", table({{"duration", flight}})}}));
    // The glow's action joins the projectile's on the same thread and gets the same duration, so
    // both arrive together: after 1.25 s, or 2.5 s when slow.
    thread_->addCurrent(
        "projectileGlowFire",
        table({{"subject", glow_},
               {"m", table({{"destination", zorv::vectorValue(scene.position("RezuzeCombatIdle"))},
                            {"duration", flight}})}}));
    // Kept for isHittable() and for the direction of the shatter in onAttacked(), which both
    // measure from the projectile's present position to this point.
    target = at;
}

// The normal end of a flight. With alpha at 0 before onFired is raised, isHittable() is already
// false for anything the handler calls.
void Projectile::landed() {
    getEntity().setAlpha(0);
    trail_->stop();
    safeCall(onFired, true);
    runtime_.scene().get(glow_).setAlpha(0);
}

// The distance test is strict: a visible projectile 16.9 units from its target can be hit, one at
// exactly 17 cannot. Before a flight and after its end the zero alpha rules it out.
bool Projectile::isHittable() const {
    const zorv::Entity& e = getEntity();
    return e.getAlpha() > 0 && (e.getPosition() - target).magnitude() < kHitRange;
}

// The other end of a flight, giving onFired false where landed() gives true. Callers must test
// isHittable() first, because the check below fails otherwise.
void Projectile::onAttacked(const std::string&) {
    zorv::check(isHittable(), "projectile " + entity_ + " broken out of reach");
    zorv::Scene& scene = runtime_.scene();
    zorv::Entity& e = getEntity();
    thread_->clear();
    e.setAlpha(0);
    trail_->stop();
    zorv::Colour shatter = e.getColour();
    // The entity has just been made invisible, so the copied colour needs full alpha for the
    // ripple and the shards to show.
    shatter.a = 255;
    const zorv::Vector3 at = e.getPosition();
    const zorv::Vector3 towards = (target - at).normalised();
    ParticleEmitters& emitters = sceneEmitters(runtime_);
    emitters.setup("LyrecastRipple", {at, 0.5, 1.0, shatter});
    emitters.setup("TriangleShatter", {at, towards, EmitterArg(), shatter});
    melee::smashSparks(runtime_, scene.position("RezuzeTarget"));
    scene.getAs<zorv::Camera>("MainCamera").doIncreasedShake(8, 0.4);
    runtime_.engine().audio().playEvent("QOV/trigon/tessTriangleDeflected");
    safeCall(onFired, false);
    scene.get(glow_).setAlpha(0);
}

// ------------------------------------------------------------ the pool

TriangleOutlineResources::TriangleOutlineResources(Runtime& rt) {
    // Entity names count from 1, so the pool needs "projectile1" to "projectile5" and the matching
    // ground glows in the scene.
    for (int i = 1; i <= kProjectiles; ++i)
        projectiles.push_back(std::make_unique<Projectile>(rt, "projectile" + std::to_string(i),
                                                           "projectileGroundGlow" + std::to_string(i)));
}

void TriangleOutlineResources::start() {
    for (const auto& p : projectiles) p->start();
}

// Searches in creation order: with projectiles 1 and 3 in use it returns 2. The caller must pass
// the pointer to releaseProjectile() when the flight is over, or the projectile stays taken.
Projectile* TriangleOutlineResources::getProjectile() {
    for (const auto& p : projectiles)
        if (!usedProjectiles.count(p.get())) {
            usedProjectiles.insert(p.get());
            return p.get();
        }
    return nullptr;
}

// Erasing a pointer that is not in the set does nothing. The projectile itself stays owned by the
// pool.
void TriangleOutlineResources::releaseProjectile(Projectile* projectile) { usedProjectiles.erase(projectile); }

TriangleOutlineResources& outlineResources(Runtime& rt) {
    return *rt.sceneObject<TriangleOutlineResources>([&rt] {
        auto pool = std::make_shared<TriangleOutlineResources>(rt);
        pool->start();
        return pool;
    });
}

// ------------------------------------------------------------ TriangleOutline

TriangleOutline::TriangleOutline(Runtime& rt, std::string entity, std::string glow, const zorv::Vector3& origin,
                                 int column, int row)
    : runtime_(rt), entity_(std::move(entity)), glow_(std::move(glow)), origin_(origin) {
    zorv::Scene& scene = rt.scene();
    zorv::Entity& e = scene.get(entity_);
    thread_ = &scene.cutscenes().createThread(entity_);
    thread_->setDefaultSubject(entity_);
    Runtime* r = &rt;
    const std::string self = entity_;
    // The emitter gets a function that looks the outline up by name at each call, so the gathering
    // follows it after moveToAttack(). It captures the runtime and a copy of the name, not this
    // object.
    gather_ = sceneEmitters(rt).make("ProbeGather",
                                     {PositionFn([r, self] { return r->scene().get(self).getPosition(); }), 10.0});
    // With origin (10, 20, 5), column 2 and row -1 the outline stands at (20.4, 11, 6), or at y
    // 8.5 when rotated above 0.
    zorv::Vector3 at{origin.x + column * kColumn, origin.y + row * kRow, origin.z + 1};
    if (e.getRotation() > 0) at.y -= kRotatedDrop;
    e.setPosition(at);
    e.setAlpha(0);
}

TriangleOutline::~TriangleOutline() {
    if (gather_) gather_->stop();
}

zorv::Entity& TriangleOutline::getEntity() const { return runtime_.scene().get(entity_); }

zorv::Vector3 TriangleOutline::getPosition() const { return getEntity().getPosition(); }

void TriangleOutline::fadeIn(double duration) {
    getEntity().setAnimation("TriangleGrid");
    thread_->setCurrent("outlineFadeIn", table({{"a", table({{"duration", duration}})}}));
}

// Affects the outline alone; a phantom keeps its alpha until fadeOut() or fill() changes it.
void TriangleOutline::hide() { getEntity().setAlpha(0); }

void TriangleOutline::fadeOut() {
    thread_->setCurrent("outlineFadeOut");
    if (!phantom.empty()) runtime_.scene().get(phantom).setAlpha(0);
}

// The stored name also changes later behaviour: fill() shows the phantom at alpha 0.2, fadeOut()
// hides it, and launchStep() leaves the outline's animation as it is.
void TriangleOutline::setPhantom(const std::string& name) {
    phantom = name;
    zorv::Phantom& p = runtime_.scene().getAs<zorv::Phantom>(name);
    p.setFollow(entity_);
    p.setBloodSettings(1, 2);
    p.startFollowing();
}

void TriangleOutline::moveToAttack() {
    const zorv::Vector3 at = getPosition();
    // Scales the present offset from the origin by 1.6: an outline 10 units to the right goes to
    // 16. The z offset of 1 grows too, to 1.6, and a second call starts from wherever the outline
    // then is.
    const zorv::Vector3 out = at + (at - origin_) * 0.6;
    thread_->setCurrent("outlineMoveToAttack", table({{"m", table({{"destination", zorv::vectorValue(out)}})}}));
}

void TriangleOutline::fill() {
    getEntity().setAnimation("TriangleGridToFull");
    if (!phantom.empty()) runtime_.scene().get(phantom).setAlpha(0.2);
}

void TriangleOutline::prepAttack() {
    getEntity().setAnimation("Triangle");
    thread_->setCurrent("outlineShrink");
    if (!glow_.empty()) thread_->addCurrent("outlineGlowGrow", table({{"subject", glow_}}));
    gather_->start();
}

// The target and speed must be stored before launchStep(), since launch() reads them from the
// fields.
void TriangleOutline::attack(const zorv::Vector3& target, bool isSlow) {
    stage = 1;
    slow = isSlow;
    attackTarget = target;
    launchStep();
}

// Each attack() sets stage back to 1, so both calls launch, and the second takes another
// projectile because the first is still in use. Stage goes 1 to 2 twice, then to 3 and 4 as the
// two flights end.
void TriangleOutline::attackTwice(const zorv::Vector3& target) {
    attack(target, true);
    attack(target, false);
}

void TriangleOutline::launchStep() {
    if (stage == 1) {
        gather_->stop();
        launch();
        if (phantom.empty()) getEntity().setAnimation("TriangleGrid");
    }
    ++stage;
}

// When the pool is empty no onFired handler is set, so a dropped shot never raises onAttack, and
// the projectile field keeps its earlier value.
void TriangleOutline::launch() {
    Projectile* p = outlineResources(runtime_).getProjectile();
    if (!p) {
        // Five already fly: this shot is dropped.
        runtime_.log().log("outline " + entity_ + ": no free projectile, the shot is dropped");
        return;
    }
    zorv::Scene& scene = runtime_.scene();
    if (!glow_.empty()) scene.get(glow_).setFollow(p->name());
    p->setPosition(getPosition());
    p->fire(attackTarget, slow);
    // The handler first removes itself, so the projectile returns to the pool without a link to
    // this outline. It is released after onAttack, so an attack started from there takes a
    // different projectile. A broken shot skips onAttack but is released and counted like a landed
    // one.
    p->onFired = zorv::Slot<void(bool)>(lifeline_.bind<void(bool)>([this, p](bool reached) {
        p->onFired.clear();
        if (reached) safeCall(onAttack, std::string("T"));
        if (!glow_.empty()) runtime_.scene().get(glow_).setAlpha(0);
        outlineResources(runtime_).releaseProjectile(p);
        launchStep();
    }));
    projectile = p;
}

}  // namespace lyrecast::goldmaster
