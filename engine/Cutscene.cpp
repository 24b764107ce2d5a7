#include "Cutscene.h"

#include <algorithm>
#include <cmath>

#include "Audio.h"
#include "Camera.h"
#include "Engine.h"
#include "Entity.h"
#include "Errors.h"
#include "Log.h"
#include "Scene.h"
#include "Time.h"

namespace zorv {

namespace {

// Times within the time tolerance of a boundary count as having reached it,
// so that frame steps summing to a duration end the element on that frame.
constexpr double kTimeEpsilon = kTimeTolerance;

enum class Ease { Linear, In, Out, InOut };

Ease easeFrom(const Value& v) {
    const std::string s = v.stringOr("");
    if (s == "in") return Ease::In;
    if (s == "out") return Ease::Out;
    if (s == "inout") return Ease::InOut;
    return Ease::Linear;
}

double eased(Ease e, double p) {
    switch (e) {
        case Ease::Linear: return p;
        case Ease::In: return p * p;
        case Ease::Out: return 1 - (1 - p) * (1 - p);
        case Ease::InOut: return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p);
    }
    return p;
}

double lerp(double a, double b, double p) { return a + (b - a) * p; }
Vector3 lerp(const Vector3& a, const Vector3& b, double p) {
    return {lerp(a.x, b.x, p), lerp(a.y, b.y, p), lerp(a.z, b.z, p)};
}
Colour lerp(const Colour& a, const Colour& b, double p) {
    return {lerp(a.r, b.r, p), lerp(a.g, b.g, p), lerp(a.b, b.b, p), lerp(a.a, b.a, p)};
}

// The action with its parameter tables copied, so that nothing the copy does
// reaches the original's tables.
ActionData copyAction(const ActionData& a) {
    ActionData c = a;
    for (auto& e : c.elements) e.params = e.params.isTable() ? e.params.deepCopy() : Value::table();
    return c;
}

void applyOverrides(ActionData& a, const Value& overrides) {
    if (overrides.isNil()) return;
    if (!overrides.isTable()) throw GameError("overrides for action '" + a.name + "' must be a table");
    for (const auto& [key, v] : overrides.asTable().fields) {
        if (key == "subject" && v.isString()) {
            a.subject = v.asString();
        } else if (key == "duration" && v.isNumber()) {
            a.duration = v.asNumber();
        } else if (v.isTable()) {
            ActionElementData& e = actionElement(a, key);
            for (const auto& [param, pv] : v.asTable().fields) {
                if (param == "subject" && pv.isString())
                    e.subject = pv.asString();
                else if (param == "start" && pv.isNumber())
                    e.start = pv.asNumber();
                else if (param == "duration" && pv.isNumber())
                    e.duration = pv.asNumber();
                else
                    e.params.set(param, pv.isTable() ? pv.deepCopy() : pv);
            }
        } else {
            throw GameError("override '" + key + "' for action '" + a.name + "' is neither a subject, a duration nor an element's parameters");
        }
    }
}

// A vector from a table: a list [x, y, z] or the fields {x=,y=,z=} (missing ones 0).
Vector3 tableVector(const Table& t) {
    if (!t.list.empty()) {
        return {t.list[0].numberOr(0), t.list.size() > 1 ? t.list[1].numberOr(0) : 0.0,
                t.list.size() > 2 ? t.list[2].numberOr(0) : 0.0};
    }
    return {t.get("x").numberOr(0), t.get("y").numberOr(0), t.get("z").numberOr(0)};
}

Colour colourFromValue(const Value& v, const std::string& what) {
    if (v.isTable()) {
        const Table& t = v.asTable();
        if (!t.list.empty()) {
            if (t.list.size() < 3) throw GameError(what + ": a colour needs at least 3 components");
            return {t.list[0].asNumber(), t.list[1].asNumber(), t.list[2].asNumber(),
                    t.list.size() > 3 ? t.list[3].asNumber() : 255.0};
        }
        return {v.get("r").numberOr(255), v.get("g").numberOr(255), v.get("b").numberOr(255), v.get("a").numberOr(255)};
    }
    throw GameError(what + ": expected a colour table, got " + v.kindName());
}

}  // namespace

Vector3 vectorFromValue(const Value& v, const std::string& what) {
    if (v.isTable()) return tableVector(v.asTable());
    throw GameError(what + ": expected a vector, got " + v.kindName());
}

Value vectorValue(const Vector3& v) {
    Value t = Value::table();
    t.set("x", v.x);
    t.set("y", v.y);
    t.set("z", v.z);
    return t;
}

const std::string& elementName(const ActionElementData& element) {
    const Value n = element.params.get("name");
    if (n.isString()) {
        // The params table owns the string; return a reference into it.
        return element.params.asTable().fields.at("name").asString();
    }
    return element.type;
}

ActionElementData& actionElement(ActionData& action, const std::string& name) {
    for (auto& e : action.elements)
        if (elementName(e) == name) return e;
    throw GameError("action '" + action.name + "' has no element '" + name + "'");
}

// ---------------------------------------------------------------------------
// CutsceneThread

struct CutsceneThread::Element {
    ActionElementData data;
    std::string subject;
    double start = 0, duration = 0;
    Ease ease = Ease::Linear;
    bool begun = false, done = false;
    Vector3 fromV, toV;
    double fromN = 0, toN = 0;
    Colour fromC, toC;
    int handle = 0;         // soundparam: the event
    std::string paramName;  // soundparam: its parameter
};

struct CutsceneThread::Play {
    ActionData action;
    std::vector<Element> elements;
    std::vector<ActionPointData> points;  // in time order
    std::size_t nextPoint = 0;
    double duration = 0;
    double elapsed = 0;
    bool dropped = false;  // replaced or cleared: nothing more happens
    bool ended = false;
};

CutsceneThread::CutsceneThread(CutsceneManager& manager, std::string name)
    : manager_(manager), name_(std::move(name)) {}

CutsceneThread::~CutsceneThread() = default;

std::shared_ptr<CutsceneThread::Play> CutsceneThread::makePlay(ActionData action) {
    auto play = std::make_shared<Play>();
    Scene& scene = manager_.scene();
    double end = action.duration;
    for (const auto& d : action.elements) {
        Element e;
        e.data = d;
        e.subject = !d.subject.empty() ? d.subject : !action.subject.empty() ? action.subject : defaultSubject_;
        e.start = std::max(0.0, d.start);
        e.duration = std::max(0.0, d.duration);
        e.ease = easeFrom(d.params.get("ease"));
        if (d.type == "animation" && e.duration <= 0) {
            // Without a duration of its own the element lasts the animation.
            if (Entity* ent = scene.find(e.subject)) {
                const std::string state = d.params.get("state").stringOr("");
                const Value view = d.params.get("view");
                e.duration = view.isString() ? ent->animationLength(view.asString(), state) : ent->animationLength(state);
            }
        }
        end = std::max(end, e.start + e.duration);
        play->elements.push_back(std::move(e));
    }
    play->points = action.points;
    std::stable_sort(play->points.begin(), play->points.end(),
                     [](const ActionPointData& a, const ActionPointData& b) { return a.time < b.time; });
    for (const auto& p : play->points) end = std::max(end, p.time);
    play->duration = end;
    play->action = std::move(action);
    return play;
}

void CutsceneThread::start(const std::shared_ptr<Play>& play, bool replace) {
    if (replace) dropAll();
    plays_.push_back(play);
}

void CutsceneThread::setCurrent(const std::string& action, const Value& overrides) {
    ActionData a = copyAction(manager_.action(action));
    applyOverrides(a, overrides);
    start(makePlay(std::move(a)), true);
}

void CutsceneThread::setCurrent(const ActionData& action) { start(makePlay(copyAction(action)), true); }

void CutsceneThread::addCurrent(const std::string& action, const Value& overrides) {
    ActionData a = copyAction(manager_.action(action));
    applyOverrides(a, overrides);
    start(makePlay(std::move(a)), false);
}

void CutsceneThread::addCurrent(const ActionData& action) { start(makePlay(copyAction(action)), false); }

void CutsceneThread::dropAll() {
    for (auto& p : plays_) p->dropped = true;
    plays_.clear();
    ++replacements_;
}

void CutsceneThread::clear() {
    dropAll();
    if (dying_) manager_.retire(*this);
}

bool CutsceneThread::isPlaying() const { return !plays_.empty(); }

std::vector<std::string> CutsceneThread::playing() const {
    std::vector<std::string> out;
    for (const auto& p : plays_) out.push_back(p->action.name);
    return out;
}

void CutsceneThread::registerCommand(const std::string& name, Command command) {
    if (command)
        commands_[name] = std::move(command);
    else
        commands_.erase(name);
}

void CutsceneThread::removeCommand(const std::string& name) { commands_.erase(name); }

Entity* CutsceneThread::subjectOf(const Element& e) const { return manager_.scene().find(e.subject); }

void CutsceneThread::update(double dt) {
    if (paused_) return;
    // Plays started by handlers during this pass begin advancing next frame.
    // The outermost pass reuses one list (no allocation once warm); a pass
    // from inside a handler makes its own.
    ++updating_;
    std::vector<std::shared_ptr<Play>> nested;
    std::vector<std::shared_ptr<Play>>& snapshot = updating_ == 1 ? pass_ : nested;
    snapshot.assign(plays_.begin(), plays_.end());
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const std::shared_ptr<Play> p = snapshot[i];
        if (p->dropped || p->ended) continue;
        advance(*p, dt);
        if (!p->dropped && !p->ended && p->elapsed + kTimeEpsilon >= p->duration) finishPlay(p);
    }
    snapshot.clear();
    --updating_;
}

void CutsceneThread::advance(Play& play, double dt) {
    play.elapsed += dt;
    const double t = play.elapsed + kTimeEpsilon;
    for (auto& e : play.elements) {
        if (e.done) continue;
        if (!e.begun) {
            if (t < e.start) continue;
            beginElement(play, e);
            if (play.dropped) return;
            if (e.done) continue;
        }
        if (e.duration <= 0 || t >= e.start + e.duration) {
            finishElement(play, e);
            if (play.dropped) return;
        } else {
            applyElement(play, e, eased(e.ease, (play.elapsed - e.start) / e.duration));
        }
    }
    while (play.nextPoint < play.points.size() && play.points[play.nextPoint].time <= t) {
        const std::string pointName = play.points[play.nextPoint++].name;
        // The point's slot is copied so a handler that clears it is safe.
        const Slot<void()> slot = points_[pointName];
        slot();
        if (play.dropped) return;
        const auto any = onPoint;
        any(pointName);
        if (play.dropped) return;
    }
}

void CutsceneThread::beginElement(Play& play, Element& e) {
    e.begun = true;
    Scene& scene = manager_.scene();
    const Value& p = e.data.params;
    // The element's description, built only for an error or a log line.
    auto what = [&] { return "action '" + play.action.name + "' element '" + elementName(e.data) + "'"; };
    const std::string& type = e.data.type;

    if (type == "wait") return;
    if (type == "sound") {
        const std::string event = p.get("event").stringOr("");
        if (event.empty()) throw GameError(what() + ": a sound element needs an 'event'");
        scene.engine().audio().playEvent(event);
        e.done = true;
        return;
    }
    if (type == "soundparam") {
        AudioDriver& audio = scene.engine().audio();
        const Value handle = p.get("soundEvent");
        e.handle = handle.isNumber() ? static_cast<int>(handle.asNumber()) : 0;
        e.paramName = p.get("param").stringOr("");
        if (e.paramName.empty()) throw GameError(what() + ": a soundparam element needs a 'param'");
        const Value target = p.get("paramValue");
        if (!target.isNumber()) throw GameError(what() + ": a soundparam element needs a 'paramValue'");
        const std::optional<double> from = audio.getParameter(e.handle, e.paramName);
        if (!from) {
            e.done = true;
            return;
        }
        e.fromN = *from;
        e.toN = target.asNumber();
        audio.logRamp(e.handle, e.paramName, e.toN, e.duration);
        return;
    }
    if (type == "command") {
        e.done = true;
        const std::string command = p.get("command").stringOr("");
        auto it = commands_.find(command);
        if (it == commands_.end()) {
            scene.engine().log().log("cutscene thread '" + name_ + "' " + what() + ": no command '" + command + "'");
            return;
        }
        Value args = p.get("args");
        if (!args.isTable()) args = Value::table();
        const Command fn = it->second;
        fn(args);
        return;
    }

    Entity* ent = subjectOf(e);
    if (!ent) {
        scene.engine().log().log("cutscene thread '" + name_ + "' " + what() + ": no entity '" + e.subject + "'");
        e.done = true;
        return;
    }
    auto need = [&](const char* key) {
        Value v = p.get(key);
        if (v.isNil()) throw GameError(what() + ": missing parameter '" + key + "'");
        return v;
    };
    auto toLocal = [&](const Vector3& world) { return world - (ent->worldPosition() - ent->getPosition()); };

    if (type == "move") {
        e.fromV = ent->getPosition();
        Value dest = p.get("destination");
        if (dest.isString()) {
            e.toV = toLocal(scene.position(dest.asString()));
        } else if (dest.isTable()) {
            e.toV = tableVector(dest.asTable());
        } else if (p.get("position").isString()) {
            e.toV = toLocal(scene.position(p.get("position").asString()));
        } else if (p.get("node").isNumber()) {
            const int id = static_cast<int>(p.get("node").asNumber());
            const NodeData* n = scene.data().node(id);
            if (!n) throw GameError(what() + ": no node " + std::to_string(id) + " in scene '" + scene.name() + "'");
            e.toV = toLocal(n->position);
        } else if (p.get("entity").isString()) {
            e.toV = toLocal(scene.get(p.get("entity").asString()).worldPosition());
        } else {
            throw GameError(what() + ": a move element needs a 'destination', 'position', 'node' or 'entity'");
        }
        if (p.get("relative").boolOr(false)) e.toV = e.fromV + e.toV;
    } else if (type == "fade") {
        e.fromN = ent->getAlpha();
        e.toN = need("alpha").asNumber();
    } else if (type == "zoom") {
        auto* cam = dynamic_cast<Camera*>(ent);
        if (!cam) throw GameError(what() + ": subject '" + e.subject + "' is not a camera");
        e.fromV = cam->getZoom();
        const Value z = need("zoom");
        e.toV = z.isNumber() ? Vector3{z.asNumber(), z.asNumber(), 1} : vectorFromValue(z, what());
    } else if (type == "scale") {
        e.fromV = ent->getScale();
        const Value s = need("scale");
        e.toV = s.isNumber() ? Vector3{s.asNumber(), s.asNumber(), s.asNumber()} : vectorFromValue(s, what());
    } else if (type == "rotate") {
        e.fromN = ent->getRotation();
        e.toN = need("rotation").asNumber();
    } else if (type == "colour") {
        e.fromC = ent->getColour();
        e.toC = colourFromValue(need("colour"), what());
    } else if (type == "animation") {
        const Value stateValue = need("state");
        const std::string& state = stateValue.asString();
        const Value view = p.get("view");
        if (view.isString())
            ent->setAnimation(view.asString(), state);
        else
            ent->setAnimation(state);
        const Value loop = p.get("loop");
        if (loop.isBool()) ent->setAnimationLoop(loop.asBool());
    } else {
        throw GameError(what() + ": unknown element type '" + type + "'");
    }
}

void CutsceneThread::applyElement(Play&, Element& e, double progress) {
    if (e.data.type == "soundparam") {
        manager_.scene().engine().audio().rampParam(e.handle, e.paramName, lerp(e.fromN, e.toN, progress));
        return;
    }
    Entity* ent = subjectOf(e);
    if (!ent) return;  // deleted while the element ran
    const std::string& type = e.data.type;
    if (type == "move")
        ent->setPosition(lerp(e.fromV, e.toV, progress));
    else if (type == "fade")
        ent->setAlpha(lerp(e.fromN, e.toN, progress));
    else if (type == "zoom") {
        if (auto* cam = dynamic_cast<Camera*>(ent)) cam->setZoom(lerp(e.fromV, e.toV, progress));
    } else if (type == "scale")
        ent->setScale(lerp(e.fromV, e.toV, progress));
    else if (type == "rotate")
        ent->setRotation(lerp(e.fromN, e.toN, progress));
    else if (type == "colour")
        ent->setColour(lerp(e.fromC, e.toC, progress));
}

void CutsceneThread::finishElement(Play& play, Element& e) {
    e.done = true;
    if (e.data.type == "soundparam") {
        manager_.scene().engine().audio().rampParam(e.handle, e.paramName, e.toN);
        return;
    }
    Entity* ent = subjectOf(e);
    if (!ent) return;
    const std::string& type = e.data.type;
    // End values are set as given, never computed, so they land exactly.
    if (type == "move")
        ent->setPosition(e.toV);
    else if (type == "fade") {
        ent->setAlpha(e.toN);
        if (e.toN >= 1 && ent->kind() == "quad") {
            const auto slot = onOpaque;
            slot();
            (void)play;
        }
    } else if (type == "zoom") {
        if (auto* cam = dynamic_cast<Camera*>(ent)) cam->setZoom(e.toV);
    } else if (type == "scale")
        ent->setScale(e.toV);
    else if (type == "rotate")
        ent->setRotation(e.toN);
    else if (type == "colour")
        ent->setColour(e.toC);
}

void CutsceneThread::finishPlay(const std::shared_ptr<Play>& play) {
    play->ended = true;
    plays_.erase(std::remove(plays_.begin(), plays_.end(), play), plays_.end());
    // A handler that replaces or clears what plays also cancels the after
    // action and the onDead of this end.
    const unsigned replacements = replacements_;
    const auto end = onActionEnd;
    end(play->action.name);
    if (replacements == replacements_) {
        if (!play->action.after.empty() && !dying_) {
            addCurrent(play->action.after);
        } else if (plays_.empty()) {
            const auto dead = onDead;
            dead();
        }
    }
    if (dying_ && plays_.empty()) manager_.retire(*this);
}

// ---------------------------------------------------------------------------
// CutsceneManager

CutsceneManager::CutsceneManager(Scene& scene) : scene_(scene) {}
CutsceneManager::~CutsceneManager() = default;

CutsceneThread& CutsceneManager::createThread(const std::string& name, const std::string& second) {
    auto it = threads_.find(name);
    CutsceneThread* t = nullptr;
    if (it != threads_.end()) {
        t = it->second.get();
    } else {
        auto made = std::make_unique<CutsceneThread>(*this, name);
        t = made.get();
        threads_.emplace(name, std::move(made));
    }
    if (!second.empty()) {
        if (hasAction(second))
            t->setCurrent(second);
        else if (scene_.find(second))
            t->setDefaultSubject(second);
        else
            throw GameError("createThread '" + name + "': '" + second + "' is neither an action nor an entity of scene '" +
                            scene_.name() + "'");
    }
    return *t;
}

CutsceneThread* CutsceneManager::thread(const std::string& name) const {
    auto it = threads_.find(name);
    return it == threads_.end() ? nullptr : it->second.get();
}

std::vector<CutsceneThread*> CutsceneManager::threads() const {
    std::vector<CutsceneThread*> out;
    for (const auto& [n, t] : threads_) out.push_back(t.get());
    return out;
}

void CutsceneManager::destroyThread(const std::string& name) {
    if (CutsceneThread* t = thread(name)) destroyThread(*t);
}

void CutsceneManager::destroyThread(CutsceneThread& t) {
    if (t.dying_) return;
    t.dying_ = true;
    auto it = threads_.find(t.name());
    if (it != threads_.end() && it->second.get() == &t) {
        dying_.push_back(std::move(it->second));
        threads_.erase(it);
    }
    if (t.plays_.empty()) retire(t);
}

void CutsceneManager::retire(CutsceneThread& t) {
    for (auto it = dying_.begin(); it != dying_.end(); ++it) {
        if (it->get() == &t) {
            t.retired_ = true;
            retired_.push_back(std::move(*it));
            dying_.erase(it);
            break;
        }
    }
}

bool CutsceneManager::hasAction(const std::string& name) const {
    return library_.count(name) != 0 || scene_.data().actions.count(name) != 0;
}

ActionData& CutsceneManager::action(const std::string& name) {
    auto it = library_.find(name);
    if (it != library_.end()) return it->second;
    auto d = scene_.data().actions.find(name);
    if (d == scene_.data().actions.end())
        throw GameError("unknown cutscene action '" + name + "' in scene '" + scene_.name() + "'");
    return library_.emplace(name, copyAction(d->second)).first->second;
}

void CutsceneManager::update(double dt) {
    ++updating_;
    struct Done {
        CutsceneManager* m;
        ~Done() {
            if (--m->updating_ == 0) m->retired_.clear();
        }
    } done{this};
    // The outermost update reuses one list; an update from inside a thread's
    // handler makes its own.
    std::vector<CutsceneThread*> nested;
    std::vector<CutsceneThread*>& order = updating_ == 1 ? order_ : nested;
    order.clear();
    for (const auto& [n, t] : threads_) order.push_back(t.get());
    for (const auto& t : dying_) order.push_back(t.get());
    // By place: order_ is not touched again before this loop ends.
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Skip threads whose end came earlier in this pass: they are kept
        // alive in retired_ until the outermost update ends, but not updated.
        CutsceneThread* t = order[i];
        if (!t->retired_) t->update(dt);
    }
}

}  // namespace zorv
