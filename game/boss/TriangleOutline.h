// The finale's grid pieces: the triangle outlines around the boss, the small
// projectiles they fire at the hero, and the scene's pool of five projectiles.
//
// TriangleOutline (an outline entity "triangleGridN", its glow
// "triangleGridGlowN" when the scene has one, the origin and its grid cell).
// Placed at origin + (column * 5.2, row * 9, 1), 2.5 lower when the entity is
// rotated above 0 (it stands on its point), with alpha 0. Its own thread
// (named after the entity) plays the outline actions; a "ProbeGather"
// following the outline gathers before a shot.
//   fadeIn, hide, fadeOut, setPhantom, moveToAttack (60 per cent further out
//   from the origin), fill, prepAttack (solid, shrinking, gathering);
//   attack(target, slow) launches one projectile; attackTwice(target) two in
//   the same frame, the first slow, the second fast.
// Launch step: `stage` counts from 1 at an attack; a projectile leaves only
// at 1; every landing or break of one of its projectiles runs the step again,
// which then only counts. A landed projectile raises onAttack with "T".
// With the pool exhausted a launch fires nothing (logged) and its step counts
// all the same.
//
// Projectile ("projectileN" with its ground glow "projectileGroundGlowN"):
// fire(target, slow) flies "projectileFire" to the target in 1.25 s (2.5 s
// when slow) with its ground glow sliding to "RezuzeCombatIdle"; at the end of
// the flight onFired(true). It is hittable while visible and within 17 units
// of its target; onAttacked(direction) breaks it (no landing, its trail
// stopped, onFired(false)); breaking one that is not hittable is an
// assertion failure. onFired is raised once per flight.
//
// TriangleOutlineResources: the scene's one pool (outlineResources(rt)),
// built when the boss package loads in the scene. getProjectile() hands out
// the lowest-numbered free projectile and marks it in use (none when all five
// fly); releaseProjectile() frees it. usedProjectiles is the set in flight.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class Runtime;

namespace goldmaster {

class Projectile {
public:
    static constexpr double kHitRange = 17;
    static constexpr double kFlight = 1.25;

    Projectile(Runtime& runtime, std::string entity, std::string groundGlow);
    ~Projectile();
    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;

    void start() {}
    void setPosition(const zorv::Vector3& position);
    zorv::Entity& getEntity() const;
    const std::string& name() const { return entity_; }
    void fire(const zorv::Vector3& target, bool slow);
    bool isHittable() const;
    void onAttacked(const std::string& direction);

    zorv::Vector3 target;
    double flight = 0;  // seconds of the current (or last) flight
    zorv::Slot<void(bool)> onFired;

private:
    void landed();

    Runtime& runtime_;
    std::string entity_, glow_;
    zorv::CutsceneThread* thread_;
    std::shared_ptr<Emitter> trail_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TriangleOutlineResources {
public:
    static constexpr int kProjectiles = 5;

    explicit TriangleOutlineResources(Runtime& runtime);
    void start();
    // The lowest-numbered free projectile, marked used; nullptr when all fly.
    Projectile* getProjectile();
    void releaseProjectile(Projectile* projectile);

    std::vector<std::unique_ptr<Projectile>> projectiles;
    std::set<Projectile*> usedProjectiles;
};

// The scene's pool (made on first use, normally when the boss package loads).
TriangleOutlineResources& outlineResources(Runtime& runtime);

class TriangleOutline {
public:
    static constexpr double kColumn = 5.2, kRow = 9, kRotatedDrop = 2.5;

    TriangleOutline(Runtime& runtime, std::string entity, std::string glow, const zorv::Vector3& origin, int column,
                    int row);
    ~TriangleOutline();
    TriangleOutline(const TriangleOutline&) = delete;
    TriangleOutline& operator=(const TriangleOutline&) = delete;

    void fadeIn(double duration = 1);
    void hide();
    void fadeOut();
    void setPhantom(const std::string& phantom);
    void moveToAttack();
    void fill();
    void prepAttack();
    void attack(const zorv::Vector3& target, bool slow);
    void attackTwice(const zorv::Vector3& target);

    const std::string& name() const { return entity_; }
    zorv::Entity& getEntity() const;
    zorv::Vector3 getPosition() const;

    int stage = 0;
    zorv::Vector3 attackTarget;
    bool slow = false;
    std::string phantom;  // empty until given
    Projectile* projectile = nullptr;
    zorv::Slot<void(const std::string&)> onAttack;

private:
    void launchStep();
    void launch();

    Runtime& runtime_;
    std::string entity_, glow_;
    zorv::Vector3 origin_;
    zorv::CutsceneThread* thread_;
    std::shared_ptr<Emitter> gather_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace goldmaster
}  // namespace lyrecast
