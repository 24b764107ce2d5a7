// The particle emitter library: emitters made by name, started and stopped by
// their owners, each filling fresh particles of the scene's particle pool.
//
// ParticleEmitters is the per-scene dispatcher and host: make(name, args) finds
// the emitter's constructor by its exact name (case included) and returns the new
// idle emitter. The host keeps every emitter it made alive while its timers may
// still fire, so an emitter its owner forgot keeps emitting until the scene ends;
// an idle emitter nobody holds is released at a later make().
//
// Emitter timers are the scene's frame timer; every emitter has its own timer
// routines, so two emitters of one name never share a timer.
#pragma once

#include <cstddef>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Callback.h"
#include "engine/Errors.h"
#include "engine/Math.h"

namespace zorv {
class Entity;
class Scene;
class Random;
class ParticleManager;
struct Particle;
}  // namespace zorv

namespace lyrecast {

class Timer;
class Runtime;

using PositionFn = zorv::Fn<zorv::Vector3()>;
using ColourFn = zorv::Fn<zorv::Colour()>;
using RectFn = zorv::Fn<zorv::Rect()>;
// A routine an emitter calls back (lightningStorm's onBolt).
using RoutineFn = zorv::Fn<void()>;

// One constructor argument of an emitter.
using EmitterArg = std::variant<std::monostate, bool, double, std::string, zorv::Vector3, zorv::Colour,
                                zorv::Rect, zorv::Entity*, PositionFn, ColourFn, RectFn, RoutineFn>;

// What the emitters of one scene use: the pool, the seeded draw, the frame
// timer, the game clock, the cursor, sound and the scene's entities.
struct EmitterServices {
    zorv::ParticleManager& pool;
    zorv::Random& random;
    Timer& timer;
    // The game clock (currentTime) in seconds.
    std::function<double()> now;
    // World position of finger 0.
    std::function<zorv::Vector3()> cursor;
    // Plays a sound event, at a position when one is given.
    std::function<void(const std::string&, const std::optional<zorv::Vector3>&)> playSound;
    // The scene, for entities an emitter reads again while it runs (may be null
    // in set-ups without entities).
    zorv::Scene* scene = nullptr;
    // Loads a sound bank (may be empty in set-ups without sound).
    std::function<void(const std::string&)> loadSounds;
    // Plays a sound event without a position at a volume (0 to 1); when empty,
    // playSound is used and the volume is not applied.
    std::function<void(const std::string&, double)> playSoundAtVolume;
};

// An origin as resolved at construction: a fixed position, a routine read again
// at every emission, or nothing.
class Origin {
public:
    Origin() = default;
    explicit Origin(zorv::Vector3 p) : fixed_(p), kind_(Kind::Fixed) {}
    explicit Origin(PositionFn f) : fn_(std::move(f)), kind_(Kind::Routine) {}

    bool isNothing() const { return kind_ == Kind::Nothing; }
    bool isRoutine() const { return kind_ == Kind::Routine; }
    // The position now (a routine is called). GameError for nothing.
    zorv::Vector3 current(const std::string& emitter) const;

private:
    enum class Kind { Nothing, Fixed, Routine };
    zorv::Vector3 fixed_;
    PositionFn fn_;
    Kind kind_ = Kind::Nothing;
};

// A colour argument: a fixed colour or a routine called for every particle.
class ColourSource {
public:
    ColourSource() = default;
    explicit ColourSource(zorv::Colour c) : fixed_(c) {}
    explicit ColourSource(ColourFn f) : fn_(std::move(f)) {}
    zorv::Colour current() const { return fn_ ? fn_() : fixed_; }

private:
    zorv::Colour fixed_;
    ColourFn fn_;
};

// Typed, checked reads of an emitter's arguments. A wrong kind is a GameError
// naming the emitter and the argument; a missing one gives the default.
class EmitterArgs {
public:
    EmitterArgs(std::string emitter, std::vector<EmitterArg> args, const EmitterServices& services);

    std::size_t size() const { return args_.size(); }
    bool given(std::size_t i) const;  // present and not nil
    const EmitterArg& at(std::size_t i) const;

    // Origin rules: an entity gives its position now, a position stays, a
    // routine is kept; nothing gives an empty origin.
    Origin origin(std::size_t i) const;
    // A point only (an entity's position or a position); GameError for others.
    zorv::Vector3 point(std::size_t i) const;
    std::optional<zorv::Vector3> pointOr(std::size_t i) const;
    double number(std::size_t i, double fallback) const;
    std::optional<double> numberOpt(std::size_t i) const;
    bool flag(std::size_t i, bool fallback) const;
    std::string text(std::size_t i) const;
    zorv::Vector3 vector(std::size_t i, zorv::Vector3 fallback) const;
    zorv::Colour colour(std::size_t i, zorv::Colour fallback) const;
    // Required colour: GameError naming the emitter when missing.
    zorv::Colour requiredColour(std::size_t i) const;
    ColourSource colourSource(std::size_t i, zorv::Colour fallback) const;
    zorv::Entity* entity(std::size_t i) const;
    // A box or a routine returning one.
    RectFn rect(std::size_t i) const;
    // A routine to call back; empty when not given.
    RoutineFn routine(std::size_t i) const;

    const std::string& emitter() const { return emitter_; }
    [[noreturn]] void fail(std::size_t i, const std::string& what) const;

private:
    std::string emitter_;
    std::vector<EmitterArg> args_;
    const EmitterServices& services_;
};

// The base of every emitter: start, stop, and the emitter's own timer routines.
class Emitter : public std::enable_shared_from_this<Emitter> {
public:
    Emitter(EmitterServices& services, std::string name);
    virtual ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    const std::string& name() const { return name_; }
    virtual void start() = 0;
    // Ends emission only: clears the emitter's timers; particles already made
    // live on. Does nothing on an idle emitter.
    virtual void stop();

    // True while any of the emitter's timers may still fire.
    bool armed() const;

protected:
    // Runs when the emitter's timer routine of that slot fires.
    virtual void fire(int slot);

    // Timer operations on the emitter's own routine for a slot.
    void repeat(int slot, double period);
    void timeout(int slot, double delay);
    void clear(int slot);
    void clearAll();
    // New period for a slot's running timer, counted from now; nothing when the
    // slot has no timer.
    void reset(int slot, double period);
    const zorv::Fn<void()>& routine(int slot);

    // The pool. Each returns nullptr when the pool has no free particle.
    zorv::Particle* plain();
    zorv::Particle* sprite(const std::string& sheet, const std::string& animation, bool flag);
    zorv::Particle* spriteDefault(const std::string& sheet, const std::string& animation);
    zorv::Particle* fromSprite(const zorv::Entity& entity);

    // Draws: a real between the bounds (either order), a real in [0, 1).
    double draw(double a, double b);
    double unit();
    double now() const { return services_.now ? services_.now() : 0.0; }
    zorv::Vector3 cursor() const;
    void playSound(const std::string& event, const std::optional<zorv::Vector3>& at);

    EmitterServices& services_;

private:
    struct TimerSlot {
        zorv::Fn<void()> fn;
        bool armed = false;
        bool repeating = false;
    };
    std::string name_;
    std::map<int, TimerSlot> slots_;
};

using EmitterPtr = std::shared_ptr<Emitter>;
using EmitterConstructor = std::function<EmitterPtr(EmitterServices&, const EmitterArgs&)>;

// The one-particle emitter: one particle playing one animation at a point.
// Arguments: origin (entity or position), sheet, animation, scale (1),
// durationScale (optional factor on the particle's preset life).
class SpriteEmitter : public Emitter {
public:
    SpriteEmitter(EmitterServices& services, const EmitterArgs& args);
    void start() override;
    void stop() override {}

private:
    zorv::Vector3 origin_;
    std::string sheet_, animation_;
    double scale_;
    std::optional<double> durationScale_;
};

// The dispatcher and host of one scene's emitters.
class ParticleEmitters {
public:
    explicit ParticleEmitters(EmitterServices services);
    ~ParticleEmitters();
    ParticleEmitters(const ParticleEmitters&) = delete;
    ParticleEmitters& operator=(const ParticleEmitters&) = delete;

    // Makes the emitter of that name from its arguments, idle. An unknown name
    // is a MissingRoutineError naming "ParticleEmitters_<name>".
    EmitterPtr make(const std::string& name, std::vector<EmitterArg> args = {});
    // make(), then start().
    EmitterPtr setup(const std::string& name, std::vector<EmitterArg> args = {});

    // Every emitter name known, sorted.
    static std::vector<std::string> names();
    static bool known(const std::string& name);

    EmitterServices& services() { return services_; }
    // Emitters the host still keeps (held by someone or with timers armed).
    std::size_t live() const { return emitters_.size(); }

private:
    void prune();

    EmitterServices services_;
    std::vector<EmitterPtr> emitters_;
};

// The emitter host of the runtime's scene, made at the first request of the
// scene: the scene's particle pool, the engine's random source, the runtime's
// frame timer and game clock, finger 0 in world space, and the engine's sound
// events and banks. Every later request of the scene returns the same host.
ParticleEmitters& sceneEmitters(Runtime& runtime);

// The emitter as its concrete kind (for its setters); a GameError naming the
// emitter when it is of another kind.
template <class T>
T& emitterAs(const EmitterPtr& e) {
    zorv::check(e != nullptr, "no emitter");
    T* t = dynamic_cast<T*>(e.get());
    if (!t) throw zorv::GameError("emitter '" + e->name() + "' does not have that operation");
    return *t;
}

// The constructors of each family, by emitter name.
using EmitterTable = std::map<std::string, EmitterConstructor>;

// Registers the emitter of the name as an E made from the services and the
// arguments (an emitter of its own, not a row of a table).
template <class E>
void addEmitter(EmitterTable& table, const std::string& name) {
    table[name] = [](EmitterServices& s, const EmitterArgs& a) -> EmitterPtr { return std::make_shared<E>(s, a); };
}

// Orders a family's rows by emitter name.
template <class Row>
void sortRowsByName(std::vector<Row>& rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return std::string(a.name) < std::string(b.name); });
}

// Registers one emitter per row of a family's table: the emitter of the row's
// name is an E made from the services, the row and the arguments. The rows
// must outlive the table (each family keeps its rows for the whole run).
template <class E, class Row>
void addRowEmitters(EmitterTable& table, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const Row* r = &row;
        table[row.name] = [r](EmitterServices& s, const EmitterArgs& a) -> EmitterPtr {
            return std::make_shared<E>(s, *r, a);
        };
    }
}

// The row of a family's table with the emitter name given, nullptr when none.
template <class Row>
const Row* findRow(const std::vector<Row>& rows, const std::string& name) {
    for (const Row& r : rows)
        if (name == r.name) return &r;
    return nullptr;
}
void addPointRingSpawners(EmitterTable& table);
void addBurstsTrails(EmitterTable& table);
void addBattleMagicEffects(EmitterTable& table);
void addIntervalRaySpawners(EmitterTable& table);
void addShapedRaySpawners(EmitterTable& table);
void addFireSmokeDebris(EmitterTable& table);
void addWeatherStorms(EmitterTable& table);

}  // namespace lyrecast
