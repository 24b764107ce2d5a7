// Weather: rain streaks over a box (Rain), pairs of splash ticks on the ground
// (RainImpact), slow glowing dots over the map (MushroomDots), all rows of one
// re-armed box spawner, and the lightning storm (bolts at random times, each
// with a second flash 0.3 s later and a burn mark from 0.6 s, thunder and the
// onBolt hook).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"

namespace lyrecast {

enum class BoxKind { Rain, RainImpact, MushroomDots };

struct BoxRow {
    const char* name;
    BoxKind kind;
    double firstDelay;
    Span delay;           // divided by the heaviness where the row takes one
    bool takesHeaviness;
    zorv::Rect fallback;  // the box when none is given and the map markers are missing
    bool mapBox;          // default box: the map rectangle
    bool mapRequired;     // no fallback: the map markers must exist
};
const std::vector<BoxRow>& boxRows();

// Arguments: box (a box or a routine returning one), heaviness (1).
class BoxSpawnerEmitter : public Emitter {
public:
    BoxSpawnerEmitter(EmitterServices& services, const BoxRow& row, const EmitterArgs& args);
    void start() override;
    const BoxRow& row() const { return row_; }
    zorv::Rect box() const { return box_(); }

protected:
    void fire(int slot) override;

private:
    zorv::Vector3 pointInside(const zorv::Rect& r);
    const BoxRow& row_;
    RectFn box_;
    double heaviness_ = 1;
};

// Arguments: origin (a position, (200, -200, -30)), ray ((94, 0, 0)), onBolt
// (a routine, none; the field may be set or replaced later), scaleY (2),
// bExplosive (false), bNoBurn (false), volume (1).
class LightningStormEmitter : public Emitter {
public:
    LightningStormEmitter(EmitterServices& services, const EmitterArgs& args);

    // Ordinary: arms the next bolt. Explosive: one bolt now, then sparks at it.
    void start() override;
    // Ordinary: no further bolts (a running flicker sequence finishes).
    // Explosive: nothing.
    void stop() override;
    // One bolt now; on a running storm the next one follows a fresh delay.
    void emitBolt();

    // Bolt delays are drawn between 3 / frequency and 12 / frequency seconds.
    double frequency = 1;
    // Called once per bolt, after its first flash and its thunder.
    zorv::Fn<void()> onBolt;

    bool explosive() const { return explosive_; }
    int flickerCount() const { return flicker_; }
    const zorv::Vector3& boltPosition() const { return boltPosition_; }
    double boltWidth() const { return width_; }
    const EmitterPtr& sparks() const { return sparks_; }

protected:
    void fire(int slot) override;

private:
    enum Slot { kBolt = 0, kFlicker = 1 };
    double nextDelay();
    zorv::Particle* flash(double life, double fadeOut, const zorv::Colour& colour);
    void flickerTick();

    zorv::Vector3 origin_, ray_;
    double scaleY_;
    bool explosive_, noBurn_;
    double volume_;
    std::string animation_;
    bool running_ = false;
    int flicker_ = 0;
    double width_ = 0;
    zorv::Vector3 boltPosition_;
    EmitterPtr sparks_;
};

}  // namespace lyrecast
