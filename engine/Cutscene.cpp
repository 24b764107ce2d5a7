#include "Cutscene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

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
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
        Value& params = c.elements[i].params;
        params = Value();  // the original's tables then have one holder each, which the copy needs not note
        const Value& source = a.elements[i].params;
        params = source.isTable() ? source.deepCopy() : Value::table();
    }
    return c;
}

// Applies a field of an element's override that rewrites the element itself
// (a "subject" text, a "start" or "duration" number) to e, when e is given;
// false for a field of the element's parameters.
bool rewriteElement(ActionElementData* e, const std::string& key, const Value& v) {
    if (key == "subject" && v.isString()) {
        if (e) e->subject = v.asString();
    } else if (key == "start" && v.isNumber()) {
        if (e) e->start = v.asNumber();
    } else if (key == "duration" && v.isNumber()) {
        if (e) e->duration = v.asNumber();
    } else {
        return false;
    }
    return true;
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
            for (const auto& [param, pv] : v.asTable().fields)
                if (!rewriteElement(&e, param, pv)) e.params.set(param, pv.isTable() ? pv.deepCopy() : pv);
        } else {
            throw GameError("override '" + key + "' for action '" + a.name + "' is neither a subject, a duration nor an element's parameters");
        }
    }
}

// ---- Copying an action into a play that is reused (see the top of the header)

// A parameter that is there; nullptr when the table lacks it (or `params` is
// no table). Reads in place: no copy of the value (nor of a long string).
const Value* param(const Value& params, const char* key) {
    if (!params.isTable()) return nullptr;
    const auto& fields = params.asTable().fields;
    const auto it = fields.find(key);
    return it == fields.end() ? nullptr : &it->second;
}

// The text of a parameter, or the empty text `none` when it is no text.
const std::string& textParam(const Value& params, const char* key, const std::string& none) {
    const Value* v = param(params, key);
    return v && v->isString() ? v->asString() : none;
}

// The table a value holds when nothing else holds it (it may be written
// again); nullptr otherwise.
Table* ownTable(const Value& v) {
    const TablePtr t = v.tablePtr();
    return t && t.use_count() == 2 ? t.get() : nullptr;  // v and t
}

// Deeper than this a copy is made afresh by deepCopy (which also copes with a
// table that holds itself).
constexpr int kReuseDepth = 16;

void assignDeep(Value& dst, const Value& src, int depth);

// dst's fields become deep copies of src's with over's parameters on top
// (over may be null; a nil in it removes the key). dst keeps its own nodes
// and tables where the keys agree, so an unchanged set of keys allocates
// nothing.
void assignFields(Table& dst, const Table* src, const Table* over, int depth) {
    using Fields = std::map<std::string, Value>;
    static const Fields kNoFields;
    const Fields& a = src ? src->fields : kNoFields;
    const Fields& b = over ? over->fields : kNoFields;
    Fields& out = dst.fields;
    auto d = out.begin();
    auto s = a.begin();
    auto o = b.begin();
    const auto skipRewrites = [&] {
        while (o != b.end() && rewriteElement(nullptr, o->first, o->second)) ++o;
    };
    skipRewrites();
    while (s != a.end() || o != b.end()) {
        const bool fromOver = o != b.end() && (s == a.end() || o->first <= s->first);
        const std::string& key = fromOver ? o->first : s->first;
        const Value& value = fromOver ? o->second : s->second;
        while (d != out.end() && d->first < key) d = out.erase(d);
        const bool have = d != out.end() && d->first == key;
        if (fromOver && value.isNil()) {
            if (have) d = out.erase(d);
        } else if (have) {
            assignDeep(d->second, value, depth + 1);
            ++d;
        } else {
            const auto made = out.emplace_hint(d, key, Value());
            assignDeep(made->second, value, depth + 1);
            d = std::next(made);
        }
        if (fromOver) {
            if (s != a.end() && s->first == key) ++s;
            ++o;
            skipRewrites();
        } else {
            ++s;
        }
    }
    out.erase(d, out.end());
}

// dst becomes a deep copy of src (with over's parameters on top when src is
// an element's parameter table), in dst's own table where it has one.
void assignTable(Value& dst, const Table* src, const Table* over, int depth) {
    Table* own = ownTable(dst);
    if (!own) {
        dst = Value::table();
        own = &dst.asTable();
    }
    const std::size_t n = src ? src->list.size() : 0;
    own->list.resize(n);
    for (std::size_t i = 0; i < n; ++i) assignDeep(own->list[i], src->list[i], depth + 1);
    assignFields(*own, src, over, depth);
}

void assignDeep(Value& dst, const Value& src, int depth) {
    if (!src.isTable()) {
        dst = src;
    } else if (depth > kReuseDepth) {
        dst = src.deepCopy();
    } else {
        assignTable(dst, &src.asTable(), nullptr, depth);
    }
}

// Whether no one but the value holds any table in it (none was handed out,
// as a command's argument record is).
bool heldOnlyHere(const Value& v, int depth) {
    if (!v.isTable()) return true;
    if (depth > kReuseDepth || !ownTable(v)) return false;
    const Table& t = v.asTable();
    for (const Value& x : t.list)
        if (!heldOnlyHere(x, depth + 1)) return false;
    for (const auto& [key, x] : t.fields)
        if (!heldOnlyHere(x, depth + 1)) return false;
    return true;
}

bool heldOnlyByItsPlay(const ActionData& copy) {
    for (const auto& e : copy.elements)
        if (!heldOnlyHere(e.params, 0)) return false;
    return true;
}

// Whether an element's override renames an element: such overrides are
// applied one after the other, as written.
bool renamesAnElement(const Value& overrides) {
    if (!overrides.isTable()) return false;
    for (const auto& [key, v] : overrides.asTable().fields)
        if (v.isTable() && v.asTable().has("name")) return true;
    return false;
}

// The play's copy `dst` of the action `src` with the overrides, written into
// what dst already holds. `over` is scratch room for the elements' override
// tables. Bad overrides raise the errors applyOverrides raises, before dst
// is written.
void copyActionInto(ActionData& dst, const ActionData& src, const Value& overrides,
                    std::vector<const Table*>& over) {
    const std::string* subject = &src.subject;
    double duration = src.duration;
    over.assign(src.elements.size(), nullptr);
    if (!overrides.isNil()) {
        if (!overrides.isTable()) throw GameError("overrides for action '" + src.name + "' must be a table");
        for (const auto& [key, v] : overrides.asTable().fields) {
            if (key == "subject" && v.isString()) {
                subject = &v.asString();
            } else if (key == "duration" && v.isNumber()) {
                duration = v.asNumber();
            } else if (v.isTable()) {
                std::size_t i = 0;
                while (i < src.elements.size() && elementName(src.elements[i]) != key) ++i;
                if (i == src.elements.size())
                    throw GameError("action '" + src.name + "' has no element '" + key + "'");
                over[i] = &v.asTable();
            } else {
                throw GameError("override '" + key + "' for action '" + src.name +
                                "' is neither a subject, a duration nor an element's parameters");
            }
        }
    }
    dst.name = src.name;
    dst.subject = *subject;
    dst.duration = duration;
    dst.after = src.after;
    dst.points = src.points;
    dst.elements.resize(src.elements.size());
    for (std::size_t i = 0; i < src.elements.size(); ++i) {
        const ActionElementData& s = src.elements[i];
        ActionElementData& d = dst.elements[i];
        d.type = s.type;
        d.subject = s.subject;
        d.start = s.start;
        d.duration = s.duration;
        if (const Table* o = over[i])
            for (const auto& [param, pv] : o->fields) rewriteElement(&d, param, pv);
        assignTable(d.params, s.params.isTable() ? &s.params.asTable() : nullptr, over[i], 0);
    }
}

// Points in time order, the order of the data kept among equal times.
void sortPoints(std::vector<ActionPointData>& points) {
    const auto earlier = [](const ActionPointData& a, const ActionPointData& b) { return a.time < b.time; };
    for (auto i = points.begin(); i != points.end(); ++i)
        std::rotate(std::upper_bound(points.begin(), i, *i, earlier), i, std::next(i));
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

// What an element changes at every frame it runs, resolved from its type
// when its play starts.
// (Other: an unknown type, refused when the element begins.)
enum class ElementKind { Other, Move, Fade, Zoom, Scale, Rotate, Colour, SoundParam, Animation, Sound, Command, Wait };

ElementKind elementKind(const std::string& type) {
    static constexpr std::pair<std::string_view, ElementKind> kKinds[] = {
        {"move", ElementKind::Move},       {"fade", ElementKind::Fade},         {"zoom", ElementKind::Zoom},
        {"scale", ElementKind::Scale},     {"rotate", ElementKind::Rotate},     {"colour", ElementKind::Colour},
        {"soundparam", ElementKind::SoundParam}, {"animation", ElementKind::Animation},
        {"sound", ElementKind::Sound},     {"command", ElementKind::Command},   {"wait", ElementKind::Wait}};
    for (const auto& [name, kind] : kKinds)
        if (type == name) return kind;
    return ElementKind::Other;
}

struct CutsceneThread::Element {
    const ActionElementData* data = nullptr;  // in the play's action
    ElementKind kind = ElementKind::Other;
    std::string subject;
    Entity* entity = nullptr;        // the subject found at the scene's entity epoch below
    std::uint64_t entityEpoch = 0;   // 0: find it again
    double start = 0, duration = 0;
    Ease ease = Ease::Linear;
    bool begun = false, done = false;
    bool followOffset = false;  // move: the subject's follow offset moves, not its position
    Vector3 fromV, toV;
    double fromN = 0, toN = 0;
    Colour fromC, toC;
    int handle = 0;         // soundparam: the event
    std::string paramName;  // soundparam: its parameter
    // animation: its parameters in the play's copy, found when the copy is
    // made (nullptr when absent); the copy's tables keep their nodes while
    // the play holds them.
    const Value* state = nullptr;
    const Value* view = nullptr;
    const Value* loop = nullptr;
    // animation without a duration of its own: the length found for the
    // subject `lengthOf` at the scene's data epoch `lengthEpoch` (0: none yet),
    // which holds while the copy stays as it is.
    const Entity* lengthOf = nullptr;
    std::uint64_t lengthEpoch = 0;
    double length = 0;
};

struct CutsceneThread::Play {
    ActionData action;  // the play's own copy
    std::vector<Element> elements;
    std::vector<const Table*> overrides;  // scratch room of copyActionInto
    std::vector<ActionPointData> points;  // in time order
    std::size_t nextPoint = 0;
    double duration = 0;
    double elapsed = 0;
    bool dropped = false;  // replaced or cleared: nothing more happens
    bool ended = false;
    // Ended in the outermost pass, which reads nothing more of it once its
    // onDead is raised: a spare from then on though the pass still holds it,
    // so the onDead that plays the same action again plays it in this play.
    bool released = false;
    // The setCurrentAnimation call the copy was made for (from: none when
    // another call made it, or the copy failed).
    struct Animation {
        const ActionData* from = nullptr;  // the scene's copy of the action
        const std::string* key = nullptr;  // the name it is kept under
        // The scene's writable copy of the action, made once action() hands it
        // out: `from` is the copy a play would make only while there is none.
        const std::unique_ptr<ActionData>* rewritten = nullptr;
        std::string subject, element, state, view;
        bool hasView = false;
        bool same(const ActionData& action, const std::string& s, const std::string& el, const std::string& st,
                  const std::string* v) const {
            return from == &action && subject == s && element == el && state == st && hasView == (v != nullptr) &&
                   (!v || view == *v);
        }
        // In place: the strings of the call before keep their room.
        void remember(const ActionData& action, const std::string& keptAs,
                      const std::unique_ptr<ActionData>& handedOut, const std::string& s, const std::string& el,
                      const std::string& st, const std::string* v) {
            from = &action;
            key = &keptAs;
            rewritten = &handedOut;
            subject = s;
            element = el;
            state = st;
            hasView = v != nullptr;
            if (v) view = *v;
        }
    } madeFor;
};

CutsceneThread::CutsceneThread(CutsceneManager& manager, std::string name)
    : manager_(manager), name_(std::move(name)) {}

CutsceneThread::~CutsceneThread() = default;

std::shared_ptr<CutsceneThread::Play> CutsceneThread::takeSpare(const ActionData& source) {
    // A spare nobody holds (a pass under way may still hold a dropped play),
    // or one released by the pass that ended it.
    auto same = spare_.end(), oldest = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
        if (it->use_count() != 1 && !(*it)->released) continue;
        if (oldest == spare_.end()) oldest = it;
        if ((*it)->action.name == source.name) same = it;
    }
    auto pick = same != spare_.end() ? same : spare_.size() < kMostSpares ? spare_.end() : oldest;
    if (pick == spare_.end()) return std::make_shared<Play>();
    std::shared_ptr<Play> play = std::move(*pick);
    spare_.erase(pick);
    play->released = false;
    return play;
}

std::shared_ptr<CutsceneThread::Play> CutsceneThread::makePlay(const ActionData& source, const Value& overrides,
                                                               std::shared_ptr<Play> play) {
    if (!play) play = takeSpare(source);
    play->madeFor.from = nullptr;  // until a setCurrentAnimation says what it was for
    ActionData& action = play->action;
    if (renamesAnElement(overrides)) {
        copyActionInto(action, source, Value(), play->overrides);
        applyOverrides(action, overrides);
    } else {
        copyActionInto(action, source, overrides, play->overrides);
    }
    play->elements.resize(action.elements.size());
    for (std::size_t i = 0; i < action.elements.size(); ++i) {
        const ActionElementData& d = action.elements[i];
        Element& e = play->elements[i];
        e.data = &d;
        e.kind = elementKind(d.type);
        const Value* ease = param(d.params, "ease");
        e.ease = ease ? easeFrom(*ease) : Ease::Linear;
        const bool animation = e.kind == ElementKind::Animation;
        e.state = animation ? param(d.params, "state") : nullptr;
        e.view = animation ? param(d.params, "view") : nullptr;
        e.loop = animation ? param(d.params, "loop") : nullptr;
        e.lengthOf = nullptr;
        e.lengthEpoch = 0;
    }
    resetPlay(*play);
    return play;
}

void CutsceneThread::resetPlay(Play& play) {
    const ActionData& action = play.action;
    Scene& scene = manager_.scene();
    const std::string none;
    double end = action.duration;
    for (std::size_t i = 0; i < action.elements.size(); ++i) {
        const ActionElementData& d = action.elements[i];
        Element& e = play.elements[i];
        const std::string& subject =
            !d.subject.empty() ? d.subject : !action.subject.empty() ? action.subject : defaultSubject_;
        if (e.subject != subject) {
            // The subject found for the name before (see subjectOf) serves a play of the same name.
            e.subject = subject;
            e.entity = nullptr;
            e.entityEpoch = 0;
        }
        e.start = std::max(0.0, d.start);
        e.duration = std::max(0.0, d.duration);
        e.begun = e.done = false;
        e.followOffset = false;
        e.fromV = e.toV = Vector3{};
        e.fromN = e.toN = 0;
        e.fromC = e.toC = Colour{};
        e.handle = 0;
        e.paramName.clear();
        if (e.kind == ElementKind::Animation && e.duration <= 0) {
            // Without a duration of its own the element lasts the animation.
            if (const Entity* ent = subjectOf(e)) {
                const bool viewed = e.view && e.view->isString();
                if (viewed && ent == e.lengthOf && e.lengthEpoch == scene.dataEpoch()) {
                    // The same sheet, state and subject as the play before, and no sheet added since.
                    e.duration = e.length;
                } else {
                    const std::string& state = e.state && e.state->isString() ? e.state->asString() : none;
                    e.duration = viewed ? ent->animationLength(e.view->asString(), state) : ent->animationLength(state);
                    // Without a view the subject's own sheet counts, which its plays may change.
                    e.lengthOf = viewed ? ent : nullptr;
                    e.lengthEpoch = scene.dataEpoch();
                    e.length = e.duration;
                }
            }
        }
        end = std::max(end, e.start + e.duration);
    }
    play.points = action.points;
    sortPoints(play.points);
    for (const auto& p : play.points) end = std::max(end, p.time);
    play.nextPoint = 0;
    play.duration = end;
    play.elapsed = 0;
    play.dropped = false;
    play.ended = false;
}

void CutsceneThread::keepSpare(std::shared_ptr<Play> play) {
    if (spare_.capacity() < kMostSpares) spare_.reserve(kMostSpares);  // once: keeping a spare allocates nothing
    if (spare_.size() >= kMostSpares) spare_.erase(spare_.begin());
    spare_.push_back(std::move(play));
}

void CutsceneThread::start(const std::shared_ptr<Play>& play, bool replace) {
    if (replace) dropAll();
    plays_.push_back(play);
    manager_.markBusy(*this);
}

void CutsceneThread::setCurrent(std::string_view action, const Value& overrides) {
    start(makePlay(manager_.playable(action), overrides), true);
}

void CutsceneThread::prepare(std::string_view name, const Value& overrides) {
    if (!manager_.hasAction(name) || spare_.size() >= kMostSpares) return;
    const ActionData& source = manager_.playable(name);
    for (const auto& p : spare_)
        if (p->action.name == source.name) return;
    keepSpare(makePlay(source, overrides, std::make_shared<Play>()));
}

void CutsceneThread::setCurrent(const ActionData& action) { start(makePlay(action, Value()), true); }

void CutsceneThread::setCurrentAnimation(std::string_view action, const std::string& subject,
                                         const std::string& element, const std::string& state,
                                         const std::string* view) {
    static const std::string kSubject = "subject", kState = "state", kView = "view";
    // The spare takeSpare would pick, found without looking the action up by
    // name: the latest nobody holds that was made for the action kept under
    // this name, unless a later one played an action of that name since.
    auto again = spare_.end();
    for (auto it = spare_.end(); it != spare_.begin();) {
        --it;
        if (it->use_count() != 1) continue;
        const Play::Animation& made = (*it)->madeFor;
        if (made.from && *made.key == action) {
            again = it;
            for (auto later = std::next(it); later != spare_.end(); ++later)
                if (later->use_count() == 1 && (*later)->action.name == made.from->name) again = spare_.end();
            break;
        }
    }
    if (again != spare_.end() && !*(*again)->madeFor.rewritten &&
        (*again)->madeFor.same(*(*again)->madeFor.from, subject, element, state, view) &&
        heldOnlyByItsPlay((*again)->action)) {
        // The copy it holds is the one this call would make.
        std::shared_ptr<Play> play = std::move(*again);
        spare_.erase(again);
        resetPlay(*play);
        start(play, true);
        return;
    }
    const auto kept = manager_.entry(action);
    const ActionData& source = kept->second.playable();
    std::shared_ptr<Play> play = takeSpare(source);
    if (!kept->second.copy && play->madeFor.same(source, subject, element, state, view) && heldOnlyByItsPlay(play->action)) {
        // The copy it holds is the one this call would make.
        resetPlay(*play);
        start(play, true);
        return;
    }
    if (!animationOverrides_.isTable()) animationOverrides_ = Value::table();
    auto& fields = animationOverrides_.asTable().fields;
    // The table holds the subject and this one element, or is made anew.
    if (fields.size() != 2 || !fields.count(element) || !fields.at(element).isTable()) {
        fields.clear();
        fields[kSubject] = Value(std::string());
        fields[element] = Value::table();
    }
    fields.at(kSubject).setString(subject);
    auto& params = fields.at(element).asTable().fields;
    params[kState].setString(state);
    if (view)
        params[kView].setString(*view);
    else
        params.erase(kView);
    play = makePlay(source, animationOverrides_, std::move(play));
    play->madeFor.remember(source, kept->first, kept->second.copy, subject, element, state, view);
    start(play, true);
}

void CutsceneThread::addCurrent(std::string_view action, const Value& overrides) {
    start(makePlay(manager_.playable(action), overrides), false);
}

void CutsceneThread::addCurrent(const ActionData& action) { start(makePlay(action, Value()), false); }

void CutsceneThread::queueAction(std::string_view action, const Value& overrides) {
    const ActionData& data = manager_.playable(action);
    if (plays_.empty()) {
        start(makePlay(data, overrides), false);
        return;
    }
    queue_.push_back({data.name, overrides});
}

std::vector<std::string> CutsceneThread::queued() const {
    std::vector<std::string> out;
    for (const auto& q : queue_) out.push_back(q.action);
    return out;
}

void CutsceneThread::dropAll() {
    queue_.clear();
    for (auto& p : plays_) {
        p->dropped = true;
        keepSpare(std::move(p));
    }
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

Entity* CutsceneThread::subjectOf(Element& e) const {
    const Scene& scene = manager_.scene();
    if (e.entityEpoch != scene.entityEpoch()) {
        e.entity = scene.find(e.subject);
        e.entityEpoch = scene.entityEpoch();
    }
    return e.entity && !e.entity->isDeleted() ? e.entity : nullptr;
}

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
        // The snapshot holds it until the pass ends.
        const std::shared_ptr<Play>& p = snapshot[i];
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
        // The play is held by the pass and cannot be reused meanwhile, so its
        // point's name stays in place.
        const std::string& pointName = play.points[play.nextPoint++].name;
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
    const Value& p = e.data->params;
    // The element's description, built only for an error or a log line.
    auto what = [&] { return "action '" + play.action.name + "' element '" + elementName(*e.data) + "'"; };
    const std::string& type = e.data->type;
    const std::string none;

    if (e.kind == ElementKind::Wait) return;
    if (e.kind == ElementKind::Sound) {
        const std::string& event = textParam(p, "event", none);
        if (event.empty()) throw GameError(what() + ": a sound element needs an 'event'");
        scene.engine().audio().playEvent(event);
        e.done = true;
        return;
    }
    if (e.kind == ElementKind::SoundParam) {
        AudioDriver& audio = scene.engine().audio();
        const Value handle = p.get("soundEvent");
        e.handle = handle.isNumber() ? static_cast<int>(handle.asNumber()) : 0;
        e.paramName = textParam(p, "param", none);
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
    if (e.kind == ElementKind::Command) {
        e.done = true;
        const std::string& command = textParam(p, "command", none);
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

    if (e.kind == ElementKind::Move) {
        e.fromV = ent->getPosition();
        Value dest = p.get("destination");
        if (p.get("followOffset").isTable()) {
            e.followOffset = true;
            e.fromV = ent->getFollowOffset();
            e.toV = tableVector(p.get("followOffset").asTable());
        } else if (dest.isString()) {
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
    } else if (e.kind == ElementKind::Fade) {
        e.fromN = ent->getAlpha();
        e.toN = need("alpha").asNumber();
    } else if (e.kind == ElementKind::Zoom) {
        auto* cam = dynamic_cast<Camera*>(ent);
        if (!cam) throw GameError(what() + ": subject '" + e.subject + "' is not a camera");
        e.fromV = cam->getZoom();
        const Value z = need("zoom");
        e.toV = z.isNumber() ? Vector3{z.asNumber(), z.asNumber(), 1} : vectorFromValue(z, what());
    } else if (e.kind == ElementKind::Scale) {
        e.fromV = ent->getScale();
        const Value s = need("scale");
        e.toV = s.isNumber() ? Vector3{s.asNumber(), s.asNumber(), s.asNumber()} : vectorFromValue(s, what());
    } else if (e.kind == ElementKind::Rotate) {
        e.fromN = ent->getRotation();
        e.toN = need("rotation").asNumber();
    } else if (e.kind == ElementKind::Colour) {
        e.fromC = ent->getColour();
        e.toC = colourFromValue(need("colour"), what());
    } else if (e.kind == ElementKind::Animation) {
        // Read in place: a long animation name is not copied.
        if (!e.state || e.state->isNil()) throw GameError(what() + ": missing parameter 'state'");
        const std::string& state = e.state->asString();
        if (e.view && e.view->isString())
            ent->setAnimation(e.view->asString(), state);
        else
            ent->setAnimation(state);
        if (e.loop && e.loop->isBool()) ent->setAnimationLoop(e.loop->asBool());
    } else {
        throw GameError(what() + ": unknown element type '" + type + "'");
    }
}

void CutsceneThread::applyElement(Play&, Element& e, double progress) {
    if (e.kind == ElementKind::SoundParam) {
        manager_.scene().engine().audio().rampParam(e.handle, e.paramName, lerp(e.fromN, e.toN, progress));
        return;
    }
    Entity* ent = subjectOf(e);
    if (!ent) return;  // deleted while the element ran
    switch (e.kind) {
        case ElementKind::Move:
            if (e.followOffset)
                ent->setFollowOffset(lerp(e.fromV, e.toV, progress));
            else
                ent->setPosition(lerp(e.fromV, e.toV, progress));
            break;
        case ElementKind::Fade: ent->setAlpha(lerp(e.fromN, e.toN, progress)); break;
        case ElementKind::Zoom:
            if (auto* cam = dynamic_cast<Camera*>(ent)) cam->setZoom(lerp(e.fromV, e.toV, progress));
            break;
        case ElementKind::Scale: ent->setScale(lerp(e.fromV, e.toV, progress)); break;
        case ElementKind::Rotate: ent->setRotation(lerp(e.fromN, e.toN, progress)); break;
        case ElementKind::Colour: ent->setColour(lerp(e.fromC, e.toC, progress)); break;
        case ElementKind::SoundParam:
        case ElementKind::Animation:
        case ElementKind::Sound:
        case ElementKind::Command:
        case ElementKind::Wait:
        case ElementKind::Other: break;
    }
}

void CutsceneThread::finishElement(Play& play, Element& e) {
    e.done = true;
    if (e.kind == ElementKind::SoundParam) {
        manager_.scene().engine().audio().rampParam(e.handle, e.paramName, e.toN);
        return;
    }
    Entity* ent = subjectOf(e);
    if (!ent) return;
    // End values are set as given, never computed, so they land exactly.
    switch (e.kind) {
        case ElementKind::Move:
            if (e.followOffset)
                ent->setFollowOffset(e.toV);
            else
                ent->setPosition(e.toV);
            break;
        case ElementKind::Fade:
            ent->setAlpha(e.toN);
            if (e.toN >= 1 && ent->kind() == "quad") {
                const auto slot = onOpaque;
                slot();
                (void)play;
            }
            break;
        case ElementKind::Zoom:
            if (auto* cam = dynamic_cast<Camera*>(ent)) cam->setZoom(e.toV);
            break;
        case ElementKind::Scale: ent->setScale(e.toV); break;
        case ElementKind::Rotate: ent->setRotation(e.toN); break;
        case ElementKind::Colour: ent->setColour(e.toC); break;
        case ElementKind::SoundParam:
        case ElementKind::Animation:
        case ElementKind::Sound:
        case ElementKind::Command:
        case ElementKind::Wait:
        case ElementKind::Other: break;
    }
}

void CutsceneThread::finishPlay(const std::shared_ptr<Play>& play) {
    play->ended = true;
    plays_.erase(std::remove(plays_.begin(), plays_.end(), play), plays_.end());
    keepSpare(play);
    // A handler that replaces or clears what plays also cancels the after
    // action and the onDead of this end.
    const unsigned replacements = replacements_;
    const auto end = onActionEnd;
    end(play->action.name);
    if (replacements == replacements_) {
        if (!play->action.after.empty() && !dying_) {
            addCurrent(play->action.after);
        } else if (plays_.empty() && !queue_.empty() && !dying_) {
            Queued next = std::move(queue_.front());
            queue_.pop_front();
            addCurrent(next.action, next.overrides);
        } else if (plays_.empty()) {
            const auto dead = onDead;
            if (updating_ == 1) play->released = true;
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
        reorder_ = true;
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
    reorder_ = true;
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
            reorder_ = true;
            retired_.push_back(std::move(*it));
            dying_.erase(it);
            break;
        }
    }
}

bool CutsceneManager::hasAction(std::string_view name) const {
    return library_.find(name) != library_.end() || scene_.findAction(std::string(name)) != nullptr;
}

CutsceneManager::Library::iterator CutsceneManager::entry(std::string_view name) {
    if (auto it = library_.find(name); it != library_.end()) return it;
    const std::string key(name);
    const ActionData* d = scene_.findAction(key);
    if (!d) throw GameError("unknown cutscene action '" + key + "' in scene '" + scene_.name() + "'");
    return library_.emplace(key, Kept{d, nullptr}).first;
}

const ActionData& CutsceneManager::playable(std::string_view name) { return entry(name)->second.playable(); }

ActionData& CutsceneManager::action(std::string_view name) {
    Kept& kept = entry(name)->second;
    if (!kept.copy) kept.copy = std::make_unique<ActionData>(copyAction(*kept.data));
    return *kept.copy;
}

void CutsceneManager::markBusy(const CutsceneThread& t) {
    if (t.rank_ < order_.size() && order_[t.rank_] == &t) busy_[t.rank_ / 64] |= std::uint64_t{1} << (t.rank_ % 64);
}

void CutsceneManager::reorder() {
    // A thread left out (retired) keeps a stale place, which markBusy sees
    // is no longer its own.
    order_.clear();
    for (const auto& [n, t] : threads_) order_.push_back(t.get());
    for (const auto& t : dying_) order_.push_back(t.get());
    busy_.assign((order_.size() + 63) / 64, 0);
    for (std::size_t i = 0; i < order_.size(); ++i) {
        order_[i]->rank_ = i;
        if (!order_[i]->plays_.empty()) markBusy(*order_[i]);
    }
    reorder_ = false;
}

std::size_t CutsceneManager::nextBusy(std::size_t i) const {
    const std::size_t end = order_.size();
    while (i < end) {
        const std::uint64_t word = busy_[i / 64] >> (i % 64);
        if (word) return std::min(end, i + static_cast<std::size_t>(std::countr_zero(word)));
        i = (i / 64 + 1) * 64;
    }
    return end;
}

void CutsceneManager::update(double dt) {
    ++updating_;
    struct Done {
        CutsceneManager* m;
        ~Done() {
            if (--m->updating_ == 0) m->retired_.clear();
        }
    } done{this};
    if (updating_ > 1) {
        // An update from inside a thread's handler visits every thread of
        // its own list.
        std::vector<CutsceneThread*> order;
        for (const auto& [n, t] : threads_) order.push_back(t.get());
        for (const auto& t : dying_) order.push_back(t.get());
        for (CutsceneThread* t : order)
            if (!t->retired_) t->update(dt);
        return;
    }
    // The order stays as it was at the start for the whole pass (a thread
    // made meanwhile has no place in it yet and waits for the next frame);
    // a thread that starts playing meanwhile is visited if its place is
    // still ahead.
    if (reorder_) reorder();
    for (std::size_t i = nextBusy(0); i < order_.size(); i = nextBusy(i + 1)) {
        // Skip threads whose end came earlier in this pass: they are kept
        // alive in retired_ until the outermost update ends, but not updated.
        CutsceneThread* t = order_[i];
        if (!t->retired_) t->update(dt);
        if (t->retired_ || t->plays_.empty()) busy_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
    }
}

}  // namespace zorv
