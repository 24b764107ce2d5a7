/*
 * Gives objects and entities fields that hold either a plain value or a callable slot, where nil
 * and an empty slot both count as missing. Reads through get climb a chain of bases, while raw
 * reads stop at the object itself; hooks use the raw kind, replacing and redirecting the climbing
 * kind. The rest is helpers for numbers, lists counted from 1, text, debug dumps and a thread's
 * death handler.
 */
#include "game/runtime/Callbacks.h"

#include <exception>
#include <set>

#include "engine/Cutscene.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace lyrecast {

namespace {

bool emptyField(const DynField& f) {
    if (const auto* v = std::get_if<zorv::Value>(&f)) return v->isNil();
    return std::get<DynSlot>(f).empty();
}

}  // namespace

bool isNil(const DynField& f) { return emptyField(f); }

const char* kindName(const DynField& f) {
    if (const auto* v = std::get_if<zorv::Value>(&f)) return v->kindName();
    const auto& s = std::get<DynSlot>(f);
    if (s.holdsDispatcher()) return "dispatcher";
    if (s.holdsRoutine()) return "function";
    return "nil";
}

// ------------------------------------------------------------- DynObject

DynField DynObject::raw(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? DynField{zorv::Value()} : it->second;
}

void DynObject::setRaw(const std::string& name, DynField value) {
    // Storing nothing removes the name, which lets get fall through to a base's value again.
    if (emptyField(value))
        fields_.erase(name);
    else
        fields_[name] = std::move(value);
}

DynField DynObject::get(const std::string& name) const {
    for (const DynObject* o = this; o; o = o->super_.get()) {
        auto it = o->fields_.find(name);
        if (it != o->fields_.end()) return it->second;
    }
    return zorv::Value();
}

void DynObject::set(const std::string& name, DynField value) {
    // Writes where the name is already held, nearest first, otherwise on the last base. With a on
    // b on c, a name held by b changes for every object built on b, and a name held nowhere lands
    // on c, not a.
    DynObject* o = this;
    while (!o->holds(name) && o->super_) o = o->super_.get();
    o->setRaw(name, std::move(value));
}

void DynObject::call(const std::string& name, const ScriptArgs& args) const {
    // Works on a copy, so the handler may replace or clear the field while it runs. A missing
    // field does nothing.
    const DynField f = get(name);
    if (const auto* s = std::get_if<DynSlot>(&f)) {
        safeCall(*s, args);
        return;
    }
    const auto& v = std::get<zorv::Value>(f);
    if (v.isNil()) return;
    throw zorv::GameError(std::string("attempt to call a ") + v.kindName() + " value (field " + name + ")");
}

DynObject& inherit(DynObject& object, DynObjectPtr base) {
    // Checks the whole chain: with a based on b, making a the base of b reaches b and fails. Such
    // a ring would keep get looping on a missing name. A null base leaves the object without one.
    for (const DynObject* o = base.get(); o; o = o->super_.get())
        zorv::check(o != &object, "inherit: an object cannot be its own base");
    object.super_ = std::move(base);
    return object;
}

DynField rawField(const DynObject* object, const std::string& name) {
    if (!object) return zorv::Value();
    return object->raw(name);
}

DynField rawField(const zorv::Entity* entity, const std::string& name) {
    if (!entity) return zorv::Value();
    const auto& fields = entity->scriptFields();
    auto it = fields.handlers.find(name);
    // A handler that is present but empty is passed over in favour of a plain value of the same
    // name.
    if (it != fields.handlers.end() && it->second) return DynSlot(it->second);
    return fields.values.get(name);
}

void hookFunction(DynObject* object, const std::string& name, const ScriptHandler& listener, zorv::EventLog& log) {
    if (!object || !listener) return;
    // Looks at the object's own field only. A handler inherited from a base is not joined: the
    // listener is stored on the object and hides it from get.
    const DynField current = object->raw(name);
    if (const auto* v = std::get_if<zorv::Value>(&current)) {
        if (!v->isNil()) {
            if (v->isTable()) printTable(log, *v);
            throw zorv::GameError(std::string("cannot hook into type ") + v->kindName());
        }
        object->setRaw(name, DynSlot(listener));
        return;
    }
    object->setRaw(name, hookFunction(std::get<DynSlot>(current), listener));
}

void unhookFunction(DynObject* object, const std::string& name, const ScriptHandler& listener) {
    if (!object || !listener) return;
    const DynField current = object->raw(name);
    if (const auto* v = std::get_if<zorv::Value>(&current)) {
        if (v->isNil()) return;
        throw zorv::GameError(std::string("cannot unhook of type ") + v->kindName());
    }
    // If the slot comes back empty, setRaw erases the field and a base's handler shows again.
    object->setRaw(name, unhookFunction(std::get<DynSlot>(current), listener));
}

DynField replaceFunction(DynObject& object, const std::string& name, const ScriptHandler& routine) {
    // The old field comes from the same object in the chain that set writes to, so the caller can
    // put it back with set.
    DynField old = object.get(name);
    object.set(name, DynSlot(routine));
    return old;
}

void redirectSafeFunctions(DynObject& source, const DynObjectPtr& target, const std::vector<std::string>& names) {
    // Held weakly, so the redirect does not keep the target alive and does nothing once it is
    // gone. The name is looked up at each call, so a handler changed later is the one that runs.
    const std::weak_ptr<DynObject> weak = target;
    for (const auto& name : names) {
        source.set(name, DynSlot(ScriptHandler([weak, name](const ScriptArgs& args) {
                       if (auto t = weak.lock()) t->call(name, args);
                   })));
    }
}

void notifyEntity(zorv::Scene& scene, const std::string& entity, const std::string& handler, const ScriptArgs& args) {
    zorv::Entity* e = scene.find(entity);
    // A missing entity or handler is passed over; a plain value in the handler's place or a
    // failing handler is an error that names both.
    if (!e) return;
    const DynField f = rawField(e, handler);
    try {
        if (const auto* s = std::get_if<DynSlot>(&f)) {
            safeCall(*s, args);
        } else {
            const auto& v = std::get<zorv::Value>(f);
            if (!v.isNil()) throw zorv::GameError(std::string("attempt to call a ") + v.kindName() + " value");
        }
    } catch (const std::exception& err) {
        throw zorv::GameError("notifyEntity(" + entity + ", " + handler + ") error: " + err.what());
    }
}

// ------------------------------------------------------------ maths helpers

namespace math {

double random(zorv::Random& rng) { return rng.unit(); }
double random(zorv::Random& rng, double n) { return rng.randFloat(1, n); }
double random(zorv::Random& rng, double a, double b) { return rng.randFloat(a, b); }
long long randInt(zorv::Random& rng, long long a, long long b) { return rng.randInt(a, b); }

// The bounds come first and the value last, unlike std::clamp: clamp(0, 10, 12) gives 10.
double clamp(double lower, double upper, double value) {
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

bool isBetween(double a, double b, double value) {
    // The ends may come in either order and both count: isBetween(5, 1, 5) gives lo 1, hi 5 and
    // true.
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;
    return value >= lo && value <= hi;
}

}  // namespace math

// ------------------------------------------------------------- list helpers

namespace table {

std::optional<Found> find(const zorv::Value& list, const zorv::Value& value) {
    const auto t = list.tablePtr();
    if (!t) return std::nullopt;
    for (std::size_t i = 0; i < t->list.size(); ++i) {
        const zorv::Value& e = t->list[i];
        // The first nil ends the list, so in {a, nil, b} b is not found. Positions count from 1.
        if (e.isNil()) break;
        if (e == value) return Found{i + 1, e};
    }
    return std::nullopt;
}

zorv::Value findvalue(const zorv::Value& table, const zorv::Value& value) {
    const auto t = table.tablePtr();
    if (!t) return {};
    // Unlike find, this steps over nil entries. The list is tried before the fields, so {10, 20, x
    // = 20} gives 2 for 20, not x.
    for (std::size_t i = 0; i < t->list.size(); ++i)
        if (t->list[i] == value && !value.isNil()) return zorv::Value(static_cast<double>(i + 1));
    for (const auto& [k, v] : t->fields)
        if (v == value) return zorv::Value(k);
    return {};
}

std::size_t countValues(const zorv::Value& table, const zorv::Value& value) {
    const auto t = table.tablePtr();
    if (!t) return 0;
    std::size_t n = 0;
    for (const auto& e : t->list)
        if (e == value && !e.isNil()) ++n;
    for (const auto& [k, v] : t->fields)
        if (v == value) ++n;
    return n;
}

void findAndRemove(const zorv::Value& list, const zorv::Value& value) {
    const auto t = list.tablePtr();
    if (!t) return;
    // Removes each equal entry and closes the gaps, so {a, b, a} without a is {b} and later
    // positions shift. Named fields stay.
    std::erase_if(t->list, [&](const zorv::Value& e) { return e == value; });
}

}  // namespace table

// ------------------------------------------------------------ text and debug

std::vector<std::string> splitString(const std::string& text, const std::string& separator) {
    // An empty separator would be found at the same place again and again without end.
    zorv::check(!separator.empty(), "splitString: empty separator");
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        // A separator at the very start or end adds no empty piece, but two in a row inside the
        // text do: ",a,,b," gives a, an empty string and b.
        if (at != 0) out.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    if (from < text.size()) out.push_back(text.substr(from));
    return out;
}

namespace {

// A table entry prints as its kind, never its contents (tables may hold
// themselves).
std::string shortText(const zorv::Value& v) { return v.isTable() ? std::string("table") : v.toString(); }

void dumpEntries(zorv::EventLog& log, const zorv::TablePtr& t, bool recursive, std::set<const zorv::Table*>& seen) {
    // Each table is dumped once, known by its address, which stops endless recursion; meeting it
    // again prints nothing.
    if (!seen.insert(t.get()).second) return;
    auto entry = [&](const std::string& key, const zorv::Value& v) {
        if (recursive && v.isTable())
            dumpEntries(log, v.tablePtr(), recursive, seen);
        else
            log.log("\t" + key + "\t" + shortText(v));
    };
    for (std::size_t i = 0; i < t->list.size(); ++i) entry(std::to_string(i + 1), t->list[i]);
    for (const auto& [k, v] : t->fields) entry(k, v);
}

}  // namespace

void printTable(zorv::EventLog& log, const zorv::Value& table, const std::optional<std::string>& heading,
                bool recursive) {
    log.log("dumping table: " + heading.value_or(""));
    const auto t = table.tablePtr();
    if (!t) return;
    std::set<const zorv::Table*> seen;
    dumpEntries(log, t, recursive, seen);
}

void printTable(zorv::EventLog& log, const DynObject& object, const std::optional<std::string>& heading) {
    log.log("dumping table: " + heading.value_or(""));
    for (const auto& [k, f] : object.fields()) {
        if (const auto* v = std::get_if<zorv::Value>(&f))
            log.log("\t" + k + "\t" + shortText(*v));
        else
            log.log("\t" + k + "\t" + kindName(f));
    }
}

void printStack(zorv::EventLog&) {}

void onDeadOnce(zorv::CutsceneThread& thread, const zorv::Fn<void()>& routine) {
    zorv::CutsceneThread* t = &thread;
    // Assigned, not hooked, so it takes the place of a handler set earlier.
    t->onDead = zorv::Fn<void()>([t, routine] {
        t->onDead.clear();
        routine();
    });
}

}  // namespace lyrecast
