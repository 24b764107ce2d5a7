/*
 * Turns the plane distance between a pursuer and a named entity into speed, opacity, camera shake
 * and a camera position. Both gadgets look their entities up by name at each update and map the
 * distance through ramp(). The walker sets its values before the base update, while the camera
 * point moves first and then raises a callback if it crossed the far range.
 */
#include "GhoulGadgets.h"

#include <algorithm>

#include "Errors.h"
#include "Ranges.h"
#include "Scene.h"
#include "SceneData.h"

namespace zorv {

namespace {

// 0 at `zero`, 1 at `one`, linear between and held within 0..1 (either order).
double ramp(double d, double zero, double one) {
    // Equal ends would divide by zero, so the ramp becomes a step at that distance.
    if (zero == one) return d >= one ? 1.0 : 0.0;
    // Reversed ends work too: ramp(80, 110, 50) is -30 / -60 = 0.5.
    return std::clamp((d - zero) / (one - zero), 0.0, 1.0);
}

double planeDistance(const Entity& a, const Entity& b) {
    return (a.worldPosition() - b.worldPosition()).magnitude2d();
}

std::vector<GhoulWalker::OffsceneRow> readOffscene(Scene& scene, const EntityData& data) {
    std::vector<GhoulWalker::OffsceneRow> rows;
    const Value table = data.data.isTable() ? data.data.get("Offscene") : Value();
    // No table gives no rows; a malformed one throws, counting rows from 1 in the message.
    if (table.isNil()) return rows;
    const std::string where = "scene '" + scene.name() + "': entity '" + data.name + "': Offscene";
    if (!table.isTable()) throw DataError(where + " is a " + table.kindName() + ", not a list");
    for (std::size_t i = 0; i < table.asTable().list.size(); ++i) {
        const Value& row = table.asTable().list[i];
        const std::string at = where + " row " + std::to_string(i + 1);
        if (!row.isTable()) throw DataError(at + " is a " + std::string(row.kindName()) + ", not a table");
        const Value d = row.get("Distance"), s = row.get("Duration");
        if (!d.isNumber() || !s.isNumber()) throw DataError(at + " needs the numbers Distance and Duration");
        rows.push_back({d.asNumber(), s.asNumber()});
    }
    return rows;
}

}  // namespace

// ------------------------------------------------------------------ walker

GhoulWalker::GhoulWalker(Scene& scene, const EntityData& data)
    : Walker(scene, data), offscene_(readOffscene(scene, data)) {}

void GhoulWalker::ghoulEnable() {
    // Only the first enable saves the speed; a repeated one would save a speed already driven by
    // update().
    if (!enabled_) baseSpeed_ = getTravelSpeed();
    enabled_ = true;
    alphaDriven_ = true;
}

void GhoulWalker::ghoulDisable() {
    if (enabled_) setTravelSpeed(baseSpeed_);
    enabled_ = false;
    alphaDriven_ = false;
    shake_ = 0;
}

void GhoulWalker::interestStart() {
    interested_ = true;
    // The name is passed as it stands now, so a later setRezuzeName() needs another
    // interestStart() to reach the ranges.
    scene_.ranges().setRangeListenerEntityName(name(), tuning_.rezuzeName);
}

void GhoulWalker::interestStop() {
    interested_ = false;
    scene_.ranges().setRangeListenerEntityName(name(), "");
}

void GhoulWalker::renotify() { scene_.ranges().renotify(name()); }

double GhoulWalker::distanceToRezuze() const {
    const Entity* hero = tuning_.rezuzeName.empty() ? nullptr : scene_.find(tuning_.rezuzeName);
    return hero ? planeDistance(*this, *hero) : -1;
}

void GhoulWalker::update(double dt) {
    if (enabled_) {
        const double d = distanceToRezuze();
        if (d >= 0) {
            const Tuning& t = tuning_;
            // With the default tuning and a base speed of 40, d = 84.5 gives 13 + 27 * 0.5 = 26.5,
            // or 13.25 when slowed.
            double speed = t.minSpeed + (baseSpeed_ - t.minSpeed) * ramp(d, t.minSpeedDistance, t.fullSpeedDistance);
            if (slowed_) speed *= 0.5;
            setTravelSpeed(speed);
            if (alphaDriven_) {
                const double far = 1 - ramp(d, t.opaqueDistance, t.transparentDistance);
                const double close = ramp(d, t.closeTransparentDistance, t.closeOpaqueDistance);
                setAlpha(std::min(far, close));
            }
            shake_ = t.maxCameraShake * (1 - ramp(d, t.fullCameraShakeDistance, t.noCameraShakeDistance));
        }
    }
    Walker::update(dt);
}

// ------------------------------------------------------------------ camera point

GhoulCamera::GhoulCamera(Scene& scene, const EntityData& data) : Entity(scene, data) {}

void GhoulCamera::setRanges(double nearRange, double farRange) {
    // The ends may come in either order: (120, 40) stores near 40 and far 120.
    near_ = std::max(0.0, std::min(nearRange, farRange));
    far_ = std::max(nearRange, farRange);
}

void GhoulCamera::stopGhoulCamera() {
    running_ = false;
    if (!framing_) return;
    framing_ = false;
    // framing_ is already false, so a handler that calls stop again raises nothing; the local copy
    // lets it reassign the member.
    auto slot = onStopGhoulCamera;
    slot();
}

void GhoulCamera::update(double dt) {
    Entity::update(dt);
    if (!running_) return;
    const Entity* hero = rezuze_.empty() ? nullptr : scene_.find(rezuze_);
    const Entity* ghoul = ghoul_.empty() ? nullptr : scene_.find(ghoul_);
    const Entity* base = ghoulBase_.empty() ? ghoul : scene_.find(ghoulBase_);
    // With one of them absent, position and framing_ stay as they were.
    if (!hero || !ghoul || !base) return;
    const double d = planeDistance(*hero, *base);
    const bool within = d <= far_;
    // With near 40 and far 120, d = 80 gives 0.5 * (1 - 0.5) = 0.25, a quarter of the way to the
    // ghoul.
    const double weight = within ? 0.5 * (1 - ramp(d, near_, far_)) : 0.0;
    setPosition(hero->worldPosition() + (ghoul->worldPosition() - hero->worldPosition()) * weight);
    if (within == framing_) return;
    framing_ = within;
    auto slot = within ? onStartGhoulCamera : onStopGhoulCamera;
    slot();
}

}  // namespace zorv
