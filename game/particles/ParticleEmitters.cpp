/*
 * Turns an emitter name and a list of loosely typed arguments into an emitter held by the scene's
 * host. The name picks a constructor from one shared table, the constructor reads its arguments
 * through EmitterArgs, which throws on a wrong kind, and start() then emits at once or sets
 * timers. A timer belongs to a numbered slot of its emitter and comes back through fire(slot).
 * Emitters keep a reference to the host's services, so the host has to outlive their use.
 * Constructors must not set timers, because the timer routines need an emitter already owned by a
 * shared_ptr.
 */
#include "game/particles/ParticleEmitters.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/particles/ParticleEmitters_Helpers.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

using zorv::Colour;
using zorv::GameError;
using zorv::Vector3;

// ---- Origin ----------------------------------------------------------------

Vector3 Origin::current(const std::string& emitter) const {
    // A routine is called again on each read, so its origin can move, while a fixed one stays
    // where it was resolved. The emitter name serves the error text alone.
    switch (kind_) {
        case Kind::Fixed: return fixed_;
        case Kind::Routine: return fn_();
        case Kind::Nothing: break;
    }
    throw GameError("emitter '" + emitter + "' needs an origin and was given none");
}

// ---- EmitterArgs -------------------------------------------------------------

namespace {

// The cases follow the order of the alternatives in EmitterArg, so adding or moving a kind there
// means changing the numbers here too.
const char* argKind(const EmitterArg& a) {
    switch (a.index()) {
        case 0: return "nothing";
        case 1: return "a flag";
        case 2: return "a number";
        case 3: return "a text";
        case 4: return "a position";
        case 5: return "a colour";
        case 6: return "a box";
        case 7: return "an entity";
        case 8: return "a position routine";
        case 9: return "a colour routine";
        case 10: return "a box routine";
        case 11: return "a routine";
    }
    return "?";
}

const EmitterArg kNothing{};

}  // namespace

EmitterArgs::EmitterArgs(std::string emitter, std::vector<EmitterArg> args, const EmitterServices& services)
    : emitter_(std::move(emitter)), args_(std::move(args)), services_(services) {}

// Reading past the end looks the same as an explicit nothing, so callers may leave off trailing
// arguments: with two given, at(4) yields kNothing.
const EmitterArg& EmitterArgs::at(std::size_t i) const { return i < args_.size() ? args_[i] : kNothing; }

bool EmitterArgs::given(std::size_t i) const { return !std::holds_alternative<std::monostate>(at(i)); }

// Indexes count from 0 but the message counts from 1: a text at index 3 where a number is needed
// reads "argument 4 must be a number, not a text". The readers below end in this call without a
// return, which works because it is declared noreturn.
void EmitterArgs::fail(std::size_t i, const std::string& what) const {
    throw GameError("emitter '" + emitter_ + "': argument " + std::to_string(i + 1) + " must be " + what +
                    ", not " + argKind(at(i)));
}

// A missing argument gives an empty origin without an error, and the caller decides whether that
// is allowed. A null entity, an empty routine or another kind also resolves to nothing in
// getOrigin, but those throw here.
Origin EmitterArgs::origin(std::size_t i) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return Origin{};
    Origin o = ParticleEmitters_Helpers::getOrigin(a);
    if (o.isNothing()) fail(i, "an entity, a position or a position routine");
    return o;
}

// Stricter than origin(): a missing argument throws, and so does a position routine, which pointOr
// refuses.
Vector3 EmitterArgs::point(std::size_t i) const {
    auto p = pointOr(i);
    if (!p) fail(i, "an entity or a position");
    return *p;
}

std::optional<Vector3> EmitterArgs::pointOr(std::size_t i) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return std::nullopt;
    if (auto* v = std::get_if<Vector3>(&a)) return *v;
    if (auto* e = std::get_if<zorv::Entity*>(&a)) {
        // A null entity counts as a bad argument, not as a missing one, so it throws instead of
        // returning nullopt.
        if (!*e) fail(i, "an entity or a position");
        return (*e)->worldPosition();
    }
    fail(i, "an entity or a position");
}

// The fallback covers a missing argument; one of the wrong kind still throws inside numberOpt.
double EmitterArgs::number(std::size_t i, double fallback) const { return numberOpt(i).value_or(fallback); }

// The kind must match exactly: a flag is not converted to 0 or 1.
std::optional<double> EmitterArgs::numberOpt(std::size_t i) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return std::nullopt;
    if (auto* d = std::get_if<double>(&a)) return *d;
    fail(i, "a number");
}

bool EmitterArgs::flag(std::size_t i, bool fallback) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return fallback;
    if (auto* b = std::get_if<bool>(&a)) return *b;
    fail(i, "a flag");
}

// There is no default for a text, so a missing one fails like any other wrong kind.
std::string EmitterArgs::text(std::size_t i) const {
    if (auto* s = std::get_if<std::string>(&at(i))) return *s;
    fail(i, "a text");
}

Vector3 EmitterArgs::vector(std::size_t i, Vector3 fallback) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return fallback;
    if (auto* v = std::get_if<Vector3>(&a)) return *v;
    fail(i, "a vector");
}

Colour EmitterArgs::colour(std::size_t i, Colour fallback) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return fallback;
    if (auto* c = std::get_if<Colour>(&a)) return *c;
    fail(i, "a colour");
}

// The presence check comes first, so the default colour passed on below is never the result.
Colour EmitterArgs::requiredColour(std::size_t i) const {
    if (!given(i)) fail(i, "a colour");
    return colour(i, Colour{});
}

ColourSource EmitterArgs::colourSource(std::size_t i, Colour fallback) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return ColourSource(fallback);
    if (auto* c = std::get_if<Colour>(&a)) return ColourSource(*c);
    if (auto* f = std::get_if<ColourFn>(&a)) {
        // An empty routine falls through to the error; it does not select the fallback colour.
        if (*f) return ColourSource(*f);
    }
    fail(i, "a colour or a colour routine");
}

// Never returns null: a missing argument, another kind and a null entity all throw.
zorv::Entity* EmitterArgs::entity(std::size_t i) const {
    if (auto* e = std::get_if<zorv::Entity*>(&at(i))) {
        if (*e) return *e;
    }
    fail(i, "an entity");
}

RectFn EmitterArgs::rect(std::size_t i) const {
    const EmitterArg& a = at(i);
    if (auto* r = std::get_if<zorv::Rect>(&a)) {
        // The box is copied into the routine because the EmitterArgs that make() builds is gone
        // once the constructor returns. Callers then treat fixed and changing boxes alike.
        zorv::Rect box = *r;
        return RectFn([box] { return box; });
    }
    if (auto* f = std::get_if<RectFn>(&a)) {
        if (*f) return *f;
    }
    fail(i, "a box or a box routine");
}

// An empty routine is handed back as it is, just like a missing one, so the caller has to test the
// result before calling it.
RoutineFn EmitterArgs::routine(std::size_t i) const {
    const EmitterArg& a = at(i);
    if (std::holds_alternative<std::monostate>(a)) return {};
    if (auto* f = std::get_if<RoutineFn>(&a)) return *f;
    fail(i, "a routine");
}

// ---- Emitter -------------------------------------------------------------------

Emitter::Emitter(EmitterServices& services, std::string name) : services_(services), name_(std::move(name)) {}

Emitter::~Emitter() = default;

void Emitter::stop() { clearAll(); }

// Does nothing, so an emitter without timers, such as SpriteEmitter, need not override it.
void Emitter::fire(int) {}

// Reads the emitter's own flags and does not ask the timer, so each timer operation here has to
// keep them in step. prune() relies on the answer.
bool Emitter::armed() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& kv) { return kv.second.armed; });
}

// Makes the slot's routine at first use and keeps it, so that setting, resetting and clearing all
// pass the timer the same object. The returned reference stays valid when other slots are added,
// because std::map does not move its elements.
const zorv::Fn<void()>& Emitter::routine(int slot) {
    TimerSlot& s = slots_[slot];
    if (!s.fn) {
        // A strong pointer here would be a cycle, since the emitter owns the slot that owns this
        // routine, and the emitter would never be released. In a constructor weak_from_this() is
        // still empty, and a routine made then would do nothing for good.
        std::weak_ptr<Emitter> weak = weak_from_this();
        s.fn = zorv::Fn<void()>([weak, slot] {
            // The locked pointer also keeps the emitter alive until fire() returns, even if fire()
            // drops the last other holder.
            std::shared_ptr<Emitter> self = weak.lock();
            if (!self) return;
            auto it = self->slots_.find(slot);
            // A one-shot is gone once it has fired, unless its routine sets it again.
            if (it != self->slots_.end() && !it->second.repeating) it->second.armed = false;
            // This comes after the flag is lowered, so a timeout() set from inside fire() stays
            // marked as armed.
            self->fire(slot);
        });
    }
    return s.fn;
}

void Emitter::repeat(int slot, double period) {
    const auto& fn = routine(slot);
    services_.timer.setTimer(fn, period);
    slots_[slot].armed = true;
    slots_[slot].repeating = true;
}

void Emitter::timeout(int slot, double delay) {
    const auto& fn = routine(slot);
    services_.timer.setTimeout(fn, delay);
    slots_[slot].armed = true;
    slots_[slot].repeating = false;
}

// The slot and its routine stay in the map, ready for a later repeat() or timeout(). A slot never
// used is skipped.
void Emitter::clear(int slot) {
    auto it = slots_.find(slot);
    if (it == slots_.end() || !it->second.fn) return;
    services_.timer.clearTimer(it->second.fn);
    it->second.armed = false;
}

// Safe to repeat: slots not armed are passed over, and the routines are kept for the next start.
void Emitter::clearAll() {
    for (auto& [slot, s] : slots_) {
        if (s.fn && s.armed) services_.timer.clearTimer(s.fn);
        s.armed = false;
    }
}

// Leaves both flags as they are; the test is for a routine, not for an armed slot, so a caller
// that may be stopped checks that itself.
void Emitter::reset(int slot, double period) {
    auto it = slots_.find(slot);
    if (it == slots_.end() || !it->second.fn) return;
    services_.timer.resetTimer(it->second.fn, period);
}

zorv::Particle* Emitter::plain() { return services_.pool.createParticle(); }

zorv::Particle* Emitter::sprite(const std::string& sheet, const std::string& animation, bool flag) {
    return services_.pool.createParticleWithSprite(sheet, animation, flag);
}

zorv::Particle* Emitter::spriteDefault(const std::string& sheet, const std::string& animation) {
    return services_.pool.createParticleWithSprite(sheet, animation);
}

zorv::Particle* Emitter::fromSprite(const zorv::Entity& entity) {
    return services_.pool.createParticleFromSprite(entity, false);
}

double Emitter::draw(double a, double b) { return ParticleEmitters_Helpers::randomBetween(services_, a, b); }

double Emitter::unit() { return ParticleEmitters_Helpers::random01(services_); }

Vector3 Emitter::cursor() const { return ParticleEmitters_Helpers::getCursor(services_); }

void Emitter::playSound(const std::string& event, const std::optional<Vector3>& at) {
    // An empty sound service makes this a no-op, which lets emitters run in set-ups without sound.
    if (services_.playSound) services_.playSound(event, at);
}

// ---- Sprite emitter ----------------------------------------------------------------

SpriteEmitter::SpriteEmitter(EmitterServices& services, const EmitterArgs& args)
    : Emitter(services, args.emitter()),
      origin_(args.point(0)),
      sheet_(args.text(1)),
      animation_(args.text(2)),
      scale_(args.number(3, 1.0)),
      durationScale_(args.numberOpt(4)) {}

// Emits one particle per call and sets no timer, so armed() stays false and the host lets go of
// the emitter at a later make() once nobody else holds it. The position was read at construction,
// so an entity that has moved since is not followed.
void SpriteEmitter::start() {
    zorv::Particle* p = spriteDefault(sheet_, animation_);
    if (!p) return;
    // Scales the life the pool gave the particle: a preset of 2 with a factor of 1.5 lasts 3.
    // Without the argument the preset stands.
    if (durationScale_) p->fLife *= *durationScale_;
    p->vPosition = origin_;
    p->fFadeIn = 0;
    p->fFadeOut = 0;
    p->vSize = Vector3(scale_, scale_, 1);
}

// ---- Dispatcher --------------------------------------------------------------------

namespace {

const EmitterTable& emitterTable() {
    // Built at the first request and shared by all hosts. Registration assigns by name, so within
    // addRowEmitters a later row of the same name would replace the earlier one.
    static const EmitterTable t = [] {
        EmitterTable m;
        m["Sprite"] = [](EmitterServices& s, const EmitterArgs& a) -> EmitterPtr {
            return std::make_shared<SpriteEmitter>(s, a);
        };
        addPointRingSpawners(m);
        addBurstsTrails(m);
        addBattleMagicEffects(m);
        addIntervalRaySpawners(m);
        addShapedRaySpawners(m);
        addFireSmokeDebris(m);
        addWeatherStorms(m);
        return m;
    }();
    return t;
}

}  // namespace

ParticleEmitters::ParticleEmitters(EmitterServices services) : services_(std::move(services)) {}

// The emitters' timer routines hold them weakly: once the host is gone, the
// emitters nobody else holds are gone and their routines do nothing.
ParticleEmitters::~ParticleEmitters() = default;

EmitterPtr ParticleEmitters::make(const std::string& name, std::vector<EmitterArg> args) {
    const auto& t = emitterTable();
    auto it = t.find(name);
    if (it == t.end()) throw zorv::MissingRoutineError("ParticleEmitters_" + name);
    // Pruning before construction means the new emitter, still idle, cannot be swept out by its
    // own make(). An unknown name has already thrown by now, leaving the list untouched.
    prune();
    EmitterArgs a(name, std::move(args), services_);
    EmitterPtr e = it->second(services_, a);
    // Reached only when the constructor accepted its arguments, so a failed make() adds nothing to
    // the list.
    emitters_.push_back(e);
    return e;
}

EmitterPtr ParticleEmitters::setup(const std::string& name, std::vector<EmitterArg> args) {
    EmitterPtr e = make(name, std::move(args));
    e->start();
    return e;
}

// The map orders names by character code, so capitals come before small letters: "TrigonGather"
// precedes "trigonBeatGhost".
std::vector<std::string> ParticleEmitters::names() {
    std::vector<std::string> out;
    for (const auto& [name, ctor] : emitterTable()) out.push_back(name);
    return out;
}

bool ParticleEmitters::known(const std::string& name) { return emitterTable().count(name) != 0; }

// A use count of 1 means the host's own pointer is the last one. Both tests are needed: an armed
// emitter without an owner must go on emitting, and an idle one with an owner may be started
// again.
void ParticleEmitters::prune() {
    emitters_.erase(std::remove_if(emitters_.begin(), emitters_.end(),
                                   [](const EmitterPtr& e) { return e.use_count() == 1 && !e->armed(); }),
                    emitters_.end());
}

// ---- The scene's host -------------------------------------------------------------

ParticleEmitters& sceneEmitters(Runtime& runtime) {
    return *runtime.sceneObject<ParticleEmitters>([&runtime] {
        zorv::Engine* engine = &runtime.engine();
        Runtime* rt = &runtime;
        // The members are filled by position, so this list has to keep the order of the fields in
        // EmitterServices. The routines capture pointers by value and therefore do not refer to
        // this function's locals after it returns.
        EmitterServices services{
            runtime.scene().particles(),
            engine->random(),
            runtime.timer(),
            [rt] { return rt->currentTime(); },
            [engine] { return engine->input().getCursorInWorldSpace(0); },
            [engine](const std::string& event, const std::optional<Vector3>& at) { engine->audio().playEvent(event, at); },
            &runtime.scene(),
            [engine](const std::string& bank) { engine->audio().loadSounds(bank); },
            [engine](const std::string& event, double volume) {
                // The volume is applied to the handle of the sound just started, so playing has to
                // come first.
                const int handle = engine->audio().playEvent(event);
                engine->audio().setVolume(handle, volume);
            },
        };
        return std::make_shared<ParticleEmitters>(std::move(services));
    });
}

}  // namespace lyrecast
