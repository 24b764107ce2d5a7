/*
 * Turns a JSON scene or package file into a SceneData and refuses bad data with a DataError naming
 * the file, the entry and the problem. Loading has two stages: Reader checks shapes, types, ranges
 * and key names while it builds the structure, then validateReferences checks that the names and
 * node ids used across entries exist and that parent chains end. A scene goes through both stages
 * on loading; a package goes through the first alone, since its names may belong to the scene it
 * joins. The first fault found ends the load, so no half-read SceneData is returned. The SceneData
 * lookups return pointers into its own containers, or nullptr when nothing matches.
 */
#include "SceneData.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "Errors.h"
#include "Json.h"

namespace zorv {

// An entity's "kind" must match one of these exactly, case included, so "Sprite" is refused. The
// list is also printed in the error, so a new kind added here shows up there by itself.
const std::vector<std::string> kKnownKinds = {"sprite", "text", "quad", "listener", "walker", "camera", "gadget"};

// The list sits inside the function so that it is built on the first call, whichever source file
// makes it and however early in start-up that is.
const std::vector<std::string>& entitySignals() {
    static const std::vector<std::string> kSignals = {
        "onStartFollow",       "onStopFollow",         "onEnableFollowAlpha", "onDisableFollowAlpha",
        "onEnableFollowScale", "onDisableFollowScale", "onEnableFollowColour", "onDisableFollowColour",
        "onEnableSprite",      "onDisableSprite"};
    return kSignals;
}

// Compares whole names, case included. Reader::entity relies on it to refuse a misspelled signal
// at load, when the file and the entity can still be named.
bool isEntitySignal(const std::string& name) {
    for (const std::string& s : entitySignals())
        if (s == name) return true;
    return false;
}
// The types an action element may have. Only the type name is checked against this list; the
// element's "params" are read as a free table, whatever the type.
const std::vector<std::string> kKnownActionElements = {"move",   "fade",  "zoom",    "scale", "animation",
                                                       "colour", "rotate", "sound", "soundparam", "command", "wait"};

// Walks the list from the front, so the cost grows with the number of entities and a repeated name
// gives its first entity. The pointer goes into the vector and is void once entities are added or
// removed.
const EntityData* SceneData::entity(const std::string& n) const {
    for (const auto& e : entities)
        if (e.name == n) return &e;
    return nullptr;
}

// Looks up the sheet, then the state within it. A missing sheet and a missing state both give
// nullptr, so a caller cannot tell them apart from the result.
const AnimationData* SceneData::sheetAnimation(const std::string& sheet, const std::string& state) const {
    auto s = sheets.find(sheet);
    if (s == sheets.end()) return nullptr;
    auto a = s->second.find(state);
    return a == s->second.end() ? nullptr : &a->second;
}

// A walk over the list, like entity(). Code that checks many ids builds a hash set instead, as
// read() and validateReferences do.
const NodeData* SceneData::node(int id) const {
    for (const auto& n : nodes)
        if (n.id == id) return &n;
    return nullptr;
}

namespace {

using json = nlohmann::json;

// An exact match by linear search, which is enough for the short lists it is given.
bool known(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Builds the "known: ..." part of the error texts. The separator goes before each item but the
// first, so x, y and z give "x, y, z"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Reads one JSON file into SceneData. `where` strings name the entry being
// read ("entity 'Door'", "action 'Open' element 2"), so every error carries the
// file and the entry.
class Reader {
public:
    // Takes the path only to put it in front of the messages and into SceneData::file; the reader
    // opens nothing itself.
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Messages come out as file, entry, problem, for instance "a.json: entity 'Door': has no
    // "kind"". Being noreturn, it may stand as the last statement of a function that returns a
    // value, as in vector().
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw DataError(file_ + ": " + where + ": " + what);
    }

    // Makes a misspelled key an error instead of a setting silently left at its default. Call it
    // once the value is known to be an object, and add a key to the caller's list whenever the
    // caller starts to read a new one.
    void onlyKeys(const json& obj, const std::string& where, const std::vector<std::string>& allowed) const {
        for (const auto& [k, v] : obj.items())
            if (!known(allowed, k)) fail(where, "unknown key '" + k + "' (known: " + joined(allowed) + ")");
    }

    // Hands back the same value it was given, so a check can stand inside a loop header or an
    // expression. The reference is good for as long as the caller's JSON is.
    const json& object(const json& j, const std::string& where) const {
        if (!j.is_object()) fail(where, std::string("expected an object, found ") + j.type_name());
        return j;
    }
    const json& array(const json& j, const std::string& where) const {
        if (!j.is_array()) fail(where, std::string("expected an array, found ") + j.type_name());
        return j;
    }
    // Accepts whole and fractional JSON numbers alike. The finite check matters to the callers: a
    // NaN is neither below 0 nor above 1, so their range tests would let it through.
    double number(const json& j, const std::string& where) const {
        if (!j.is_number()) fail(where, std::string("expected a number, found ") + j.type_name());
        double v = j.get<double>();
        if (!std::isfinite(v)) fail(where, "the number is not finite");
        return v;
    }
    // Goes by the value and not by how it is written: 3.0 gives 3, while 3.5 is refused. The limit
    // of 1e9 either way keeps the cast within a 32-bit int, as casting a double that does not fit
    // is undefined.
    int integer(const json& j, const std::string& where) const {
        double v = number(j, where);
        if (v != std::floor(v) || std::fabs(v) > 1e9) fail(where, "expected a whole number");
        return static_cast<int>(v);
    }
    std::string string(const json& j, const std::string& where) const {
        if (!j.is_string()) fail(where, std::string("expected a string, found ") + j.type_name());
        return j.get<std::string>();
    }
    bool boolean(const json& j, const std::string& where) const {
        if (!j.is_boolean()) fail(where, std::string("expected true or false, found ") + j.type_name());
        return j.get<bool>();
    }
    // Reads either form of a vector. In an array x and y are required and z is optional; in an
    // object any of the three may be left out. What is left out keeps the value a fresh Vector3
    // has.
    Vector3 vector(const json& j, const std::string& where) const {
        if (j.is_array()) {
            if (j.size() < 2 || j.size() > 3) fail(where, "expected [x, y] or [x, y, z]");
            Vector3 v;
            v.x = number(j[0], where + " x");
            v.y = number(j[1], where + " y");
            if (j.size() == 3) v.z = number(j[2], where + " z");
            return v;
        }
        if (j.is_object()) {
            onlyKeys(j, where, {"x", "y", "z"});
            Vector3 v;
            if (j.contains("x")) v.x = number(j["x"], where + " x");
            if (j.contains("y")) v.y = number(j["y"], where + " y");
            if (j.contains("z")) v.z = number(j["z"], where + " z");
            return v;
        }
        // Reached by anything that is neither an array nor an object. No return follows because
        // fail() never comes back.
        fail(where, std::string("expected a vector ([x, y, z] or {x, y, z}), found ") + j.type_name());
    }
    // With three numbers the alpha stays as the Colour constructor sets it. The components are
    // checked to be finite numbers, but their range is not limited here.
    Colour colour(const json& j, const std::string& where) const {
        if (!j.is_array() || j.size() < 3 || j.size() > 4) fail(where, "expected [r, g, b] or [r, g, b, a]");
        Colour c(number(j[0], where + " red"), number(j[1], where + " green"), number(j[2], where + " blue"));
        if (j.size() == 4) c.a = number(j[3], where + " alpha");
        return c;
    }
    // The position may be negative; the size may be zero but not below.
    Rect rect(const json& j, const std::string& where) const {
        if (!j.is_array() || j.size() != 4) fail(where, "expected [x, y, width, height]");
        Rect r(number(j[0], where), number(j[1], where), number(j[2], where), number(j[3], where));
        if (r.width < 0 || r.height < 0) fail(where, "width and height must not be negative");
        return r;
    }
    // valueFromJson reports under the context text it is handed and knows nothing of this reader,
    // so the file name is put in front here, as fail() does for the other errors.
    Value table(const json& j, const std::string& where) const {
        object(j, where);
        return valueFromJson(j, file_ + ": " + where);
    }

    // Reads one entity on its own, without looking at other entries. What depends on them is
    // checked later: duplicate names in read(), and parents, opacity leaders and start nodes in
    // validateReferences.
    EntityData entity(const json& j, std::size_t index) const {
        // Until the name is known an entry can only be told by its place, counted from 1: index 0
        // is reported as "entity 1". Once the name is read, the errors use it instead.
        std::string where = "entity " + std::to_string(index + 1);
        object(j, where);
        // On a const json, operator[] must not be given a key that is absent, so the reads by key
        // in this class come after a contains() test. Keep that pairing when adding a key.
        if (!j.contains("name")) fail(where, "has no \"name\"");
        EntityData e;
        e.name = string(j["name"], where + " name");
        if (e.name.empty()) fail(where, "the name is empty");
        where = "entity '" + e.name + "'";
        onlyKeys(j, where,
                 {"name", "kind", "gadget", "position", "alpha", "scale", "rotation", "colour", "sheet", "animation",
                  "animations", "text", "hitBox", "drawOrder", "blocking", "screenSpace", "allTouches", "parent",
                  "speed", "locks", "startNode", "followAlpha", "followAlphaScale", "signals", "data"});
        if (!j.contains("kind")) fail(where, "has no \"kind\"");
        e.kind = string(j["kind"], where + " kind");
        if (!known(kKnownKinds, e.kind))
            fail(where, "unknown kind '" + e.kind + "' (known: " + joined(kKnownKinds) + ")");
        // The two checks here tie "gadget" to its kind both ways: a sprite with a "gadget" fails,
        // and so does a gadget whose "gadget" is missing or empty.
        if (j.contains("gadget")) {
            if (e.kind != "gadget") fail(where, "\"gadget\" is only for entities of kind \"gadget\"");
            e.gadget = string(j["gadget"], where + " gadget");
        }
        if (e.kind == "gadget" && e.gadget.empty()) fail(where, "an entity of kind \"gadget\" needs a \"gadget\" type");
        if (j.contains("position")) e.position = vector(j["position"], where + " position");
        if (j.contains("alpha")) {
            e.alpha = number(j["alpha"], where + " alpha");
            // Both ends are allowed, so 0 and 1 pass while 1.01 fails.
            if (e.alpha < 0 || e.alpha > 1) fail(where + " alpha", "must lie between 0 and 1");
        }
        if (j.contains("scale")) {
            const json& s = j["scale"];
            // A single number scales all three axes: 2 gives {2, 2, 2}. Otherwise the value is
            // read as a vector.
            if (s.is_number()) {
                double v = number(s, where + " scale");
                e.scale = {v, v, v};
            } else {
                e.scale = vector(s, where + " scale");
                // A scale of two numbers leaves depth alone: [2, 3] becomes {2, 3, 1}. Without
                // this line z would be whatever vector() leaves there, which is not chosen with
                // scales in mind.
                if (s.is_array() && s.size() == 2) e.scale.z = 1;
            }
        }
        if (j.contains("rotation")) e.rotation = number(j["rotation"], where + " rotation");
        if (j.contains("colour")) e.colour = colour(j["colour"], where + " colour");
        if (j.contains("sheet")) e.sheet = string(j["sheet"], where + " sheet");
        if (j.contains("animation")) e.animation = string(j["animation"], where + " animation");
        if (j.contains("animations")) e.animations = animations(j["animations"], where);
        if (j.contains("text")) e.text = string(j["text"], where + " text");
        if (j.contains("hitBox")) e.hitBox = rect(j["hitBox"], where + " hitBox");
        if (j.contains("drawOrder")) e.drawOrder = number(j["drawOrder"], where + " drawOrder");
        if (j.contains("blocking")) e.blocking = boolean(j["blocking"], where + " blocking");
        if (j.contains("screenSpace")) e.screenSpace = boolean(j["screenSpace"], where + " screenSpace");
        if (j.contains("allTouches")) e.allTouches = boolean(j["allTouches"], where + " allTouches");
        if (j.contains("parent")) e.parent = string(j["parent"], where + " parent");
        // Catches the shortest loop while the entity is at hand. The name is known not to be empty
        // by now, so an entity without a parent cannot trip it. Longer loops need the whole list
        // and are found by validateReferences.
        if (e.parent == e.name) fail(where, "an entity cannot be its own parent");
        if (j.contains("speed")) e.speed = number(j["speed"], where + " speed");
        if (e.speed < 0) fail(where + " speed", "must not be negative");
        if (j.contains("locks")) {
            for (const auto& l : array(j["locks"], where + " locks")) e.locks.push_back(integer(l, where + " locks"));
        }
        // Taken as any whole number here; validateReferences later allows -1 or the id of a node
        // that exists.
        if (j.contains("startNode")) e.startNode = integer(j["startNode"], where + " startNode");
        // The field has three states: unset (key absent or false), an empty string (true, meaning
        // the followed entity), or the name of another entity.
        if (j.contains("followAlpha")) {
            const json& f = j["followAlpha"];
            if (f.is_boolean()) {
                if (f.get<bool>()) e.followAlpha = std::string();
            } else {
                e.followAlpha = string(f, where + " followAlpha");
                // An empty name would be stored exactly as true is, so it is refused rather than
                // given that meaning by accident.
                if (e.followAlpha->empty()) fail(where + " followAlpha", "names no entity (use true for the followed one)");
            }
        }
        if (j.contains("followAlphaScale")) e.followAlphaScale = number(j["followAlphaScale"], where + " followAlphaScale");
        if (j.contains("signals")) {
            // The names are kept in file order, and a name given twice is kept twice.
            for (const auto& sig : array(j["signals"], where + " signals")) {
                std::string name = string(sig, where + " signals");
                if (!isEntitySignal(name))
                    fail(where + " signals", "unknown signal '" + name + "' (known: " + joined(entitySignals()) + ")");
                e.signals.push_back(std::move(name));
            }
        }
        // Without "data" the entity still gets an empty table, so code that reads it need not
        // handle a missing one.
        e.data = j.contains("data") ? table(j["data"], where + " data") : Value::table();
        return e;
    }

    // Serves both an entity's own animations and the sheets; `where` is the owner's label, giving
    // errors such as "entity 'Door' animation 'open'".
    std::map<std::string, AnimationData> animations(const json& j, const std::string& where) const {
        std::map<std::string, AnimationData> out;
        for (const auto& [state, a] : object(j, where + " animations").items()) {
            std::string aw = where + " animation '" + state + "'";
            object(a, aw);
            onlyKeys(a, aw, {"duration", "loop"});
            AnimationData ad;
            // The state is stored in the value as well as in the key, so an AnimationData reached
            // by pointer still knows its name.
            ad.name = state;
            if (a.contains("duration")) ad.duration = number(a["duration"], aw + " duration");
            if (ad.duration < 0) fail(aw, "the duration must not be negative");
            if (a.contains("loop")) ad.loop = boolean(a["loop"], aw + " loop");
            out[state] = ad;
        }
        return out;
    }

    // The name comes from the key in the "actions" object, not from the body. The elements and
    // points keep their file order; they are not sorted by time.
    ActionData action(const std::string& name, const json& j) const {
        std::string where = "action '" + name + "'";
        object(j, where);
        onlyKeys(j, where, {"subject", "duration", "elements", "points", "after"});
        ActionData a;
        a.name = name;
        if (j.contains("subject")) a.subject = string(j["subject"], where + " subject");
        if (j.contains("duration")) a.duration = number(j["duration"], where + " duration");
        if (a.duration < 0) fail(where, "the duration must not be negative");
        if (j.contains("after")) a.after = string(j["after"], where + " after");
        if (j.contains("elements")) {
            std::size_t i = 0;
            for (const auto& el : array(j["elements"], where + " elements")) {
                // Elements have no names, so errors count them from 1: the first is "element 1".
                // Points are counted the same way below.
                std::string ew = where + " element " + std::to_string(++i);
                object(el, ew);
                onlyKeys(el, ew, {"type", "subject", "start", "duration", "params"});
                ActionElementData d;
                if (!el.contains("type")) fail(ew, "has no \"type\"");
                d.type = string(el["type"], ew + " type");
                if (!known(kKnownActionElements, d.type))
                    fail(ew, "unknown element type '" + d.type + "' (known: " + joined(kKnownActionElements) + ")");
                if (el.contains("subject")) d.subject = string(el["subject"], ew + " subject");
                if (el.contains("start")) d.start = number(el["start"], ew + " start");
                if (el.contains("duration")) d.duration = number(el["duration"], ew + " duration");
                // Tested together after both are read, so the message holds for either one.
                // Nothing compares an element's end with the action's duration here.
                if (d.start < 0 || d.duration < 0) fail(ew, "start and duration must not be negative");
                d.params = el.contains("params") ? table(el["params"], ew + " params") : Value::table();
                a.elements.push_back(std::move(d));
            }
        }
        if (j.contains("points")) {
            std::size_t i = 0;
            for (const auto& p : array(j["points"], where + " points")) {
                std::string pw = where + " point " + std::to_string(++i);
                object(p, pw);
                onlyKeys(p, pw, {"name", "time"});
                ActionPointData d;
                if (!p.contains("name")) fail(pw, "has no \"name\"");
                d.name = string(p["name"], pw + " name");
                if (p.contains("time")) d.time = number(p["time"], pw + " time");
                if (d.time < 0) fail(pw, "the time must not be negative");
                a.points.push_back(std::move(d));
            }
        }
        return a;
    }

    // Builds the whole structure section by section. Absent sections leave their containers empty.
    // The nodes must be read before the edges and the named nodes, as both are checked against the
    // ids gathered from them.
    SceneData read(const json& root, const std::string& name, bool package) const {
        object(root, "the file");
        SceneData d;
        d.name = name;
        d.file = file_;
        // The flag changes nothing but the allowed keys. A package with "nodes", "edges",
        // "namedNodes" or "music" stops here, so the sections below that read them find nothing to
        // do for a package.
        if (package)
            onlyKeys(root, "the package", {"entities", "positions", "ranges", "actions", "sheets", "data"});
        else
            onlyKeys(root, "the scene",
                     {"entities", "nodes", "edges", "namedNodes", "positions", "ranges", "actions", "sheets", "music",
                      "data"});

        // Node ids seen so far, so each lookup below is a hash lookup.
        std::unordered_set<int> ids;
        auto hasNode = [&](int id) { return ids.count(id) != 0; };
        if (root.contains("nodes")) {
            std::size_t i = 0;
            for (const auto& n : array(root["nodes"], "nodes")) {
                std::string where = "node entry " + std::to_string(++i);
                object(n, where);
                onlyKeys(n, where, {"id", "position", "lockGroup"});
                if (!n.contains("id")) fail(where, "has no \"id\"");
                NodeData nd;
                nd.id = integer(n["id"], where + " id");
                where = "node " + std::to_string(nd.id);
                // Ids below 0 are kept out of the graph because an entity's start node uses -1 for
                // having none.
                if (nd.id < 0) fail(where, "node ids must not be negative");
                // insert() reports false in `second` when the id was there already, so one lookup
                // both tests and records it.
                if (!ids.insert(nd.id).second) fail(where, "duplicate node id");
                if (n.contains("position")) nd.position = vector(n["position"], where + " position");
                if (n.contains("lockGroup")) nd.lockGroup = integer(n["lockGroup"], where + " lockGroup");
                d.nodes.push_back(nd);
            }
        }
        if (root.contains("edges")) {
            std::size_t i = 0;
            for (const auto& e : array(root["edges"], "edges")) {
                std::string where = "edge " + std::to_string(++i);
                // Checked before the elements are read, since e[0] and e[1] must exist.
                if (!e.is_array() || e.size() != 2) fail(where, "expected [node, node]");
                int a = integer(e[0], where), b = integer(e[1], where);
                where += " [" + std::to_string(a) + ", " + std::to_string(b) + "]";
                if (!hasNode(a)) fail(where, "names the missing node " + std::to_string(a));
                if (!hasNode(b)) fail(where, "names the missing node " + std::to_string(b));
                if (a == b) fail(where, "joins a node to itself");
                d.edges.emplace_back(a, b);
            }
        }
        if (root.contains("namedNodes")) {
            for (const auto& [k, v] : object(root["namedNodes"], "namedNodes").items()) {
                std::string where = "named node '" + k + "'";
                int id = integer(v, where);
                // Refused here, so an entry that gets into namedNodes leads to a node of this same
                // file.
                if (!hasNode(id)) fail(where, "names the missing node " + std::to_string(id));
                d.namedNodes[k] = id;
            }
        }
        if (root.contains("positions")) {
            for (const auto& [k, v] : object(root["positions"], "positions").items())
                d.positions[k] = vector(v, "position '" + k + "'");
        }
        if (root.contains("entities")) {
            std::set<std::string> names;
            std::size_t i = 0;
            for (const auto& e : array(root["entities"], "entities")) {
                // The index goes in from 0 and entity() adds the 1 for its messages.
                EntityData ed = entity(e, i++);
                // Scenes find entities by name, so two of the same name in one file are an error.
                // Clashes between a package and a scene cannot be seen from here.
                if (!names.insert(ed.name).second) fail("entity '" + ed.name + "'", "duplicate entity name");
                d.entities.push_back(std::move(ed));
            }
        }
        if (root.contains("ranges")) {
            std::size_t i = 0;
            std::set<std::pair<std::string, std::string>> names;  // (owner, name): names are per owner
            for (const auto& r : array(root["ranges"], "ranges")) {
                std::string where = "range " + std::to_string(++i);
                object(r, where);
                onlyKeys(r, where, {"name", "owner", "watched", "radius"});
                RangeData rd;
                if (!r.contains("name")) fail(where, "has no \"name\"");
                rd.name = string(r["name"], where + " name");
                where = "range '" + rd.name + "'";
                if (!r.contains("owner")) fail(where, "has no \"owner\"");
                rd.owner = string(r["owner"], where + " owner");
                // Two owners may both have a range called "near", but a second "near" for the same
                // owner fails. Whether the owner exists is left to validateReferences.
                if (!names.insert({rd.owner, rd.name}).second) fail(where, "duplicate range name for owner '" + rd.owner + "'");
                if (r.contains("watched")) rd.watched = string(r["watched"], where + " watched");
                if (r.contains("radius")) rd.radius = number(r["radius"], where + " radius");
                if (rd.radius < 0) fail(where, "the radius must not be negative");
                d.ranges.push_back(std::move(rd));
            }
        }
        if (root.contains("actions")) {
            for (const auto& [k, v] : object(root["actions"], "actions").items()) d.actions[k] = action(k, v);
        }
        if (root.contains("sheets")) {
            for (const auto& [sheet, anims] : object(root["sheets"], "sheets").items())
                d.sheets[sheet] = animations(anims, "sheet '" + sheet + "'");
        }
        if (root.contains("music")) d.music = string(root["music"], "music");
        // The scene's own "data" is stored as `extra`, as an empty table when the file gives none.
        d.extra = root.contains("data") ? table(root["data"], "data") : Value::table();
        return d;
    }

private:
    // The path as it was given to the loader, repeated at the start of the errors.
    std::string file_;
};

}  // namespace

// Checks names and ids that point from one entry to another, and throws on the first that leads
// nowhere. `outer` stands for what the data is to be joined to; it may be null, and then
// everything must be found in `d` itself. The data is only read, never changed.
void validateReferences(const SceneData& d, const std::string& file, const ReferenceScope* outer) {
    auto fail = [&](const std::string& where, const std::string& what) {
        throw DataError(file + ": " + where + ": " + what);
    };
    // A scene of many nodes and entities is checked in n log n time, and a
    // package (no nodes, a few entities) with three small lists.
    std::unordered_set<int> nodes;
    for (const auto& n : d.nodes) nodes.insert(n.id);
    // The data's own nodes are tried first, then the outer scope's. The same order holds for
    // entities and actions below.
    auto hasNode = [&](int id) { return nodes.count(id) != 0 || (outer && outer->hasNode(id)); };
    // The entities by the hash of their names, then by place (so a name the
    // data repeats finds its first entity).
    const std::hash<std::string_view> hash;
    // Each pair is (hash of the name, place in d.entities). Places are used rather than copies of
    // the names, so the list stays small.
    std::vector<std::pair<std::size_t, std::size_t>> names;
    names.reserve(d.entities.size());
    for (std::size_t i = 0; i < d.entities.size(); ++i) names.emplace_back(hash(d.entities[i].name), i);
    // Pairs sort by hash and then by place. If places 0 and 3 both hold "Door", their pairs end up
    // side by side with 0 first.
    std::sort(names.begin(), names.end());
    // Finds an entity of this data only; nullptr may still mean one of the outer scope.
    auto entity = [&](const std::string& name) -> const EntityData* {
        const std::size_t h = hash(name);
        // Place 0 is the lowest there is, so the search lands on the first pair with this hash.
        // The names are then compared in full, as different names can share a hash.
        for (auto it = std::lower_bound(names.begin(), names.end(), std::pair<std::size_t, std::size_t>(h, 0));
             it != names.end() && it->first == h; ++it)
            if (d.entities[it->second].name == name) return &d.entities[it->second];
        return nullptr;
    };
    auto hasEntity = [&](const std::string& name) { return entity(name) || (outer && outer->hasEntity(name)); };
    for (const auto& e : d.entities) {
        const auto where = [&e] { return "entity '" + e.name + "'"; };  // made for a failure only
        // With the next check this allows -1 for no start node: 5 needs a node 5, -1 passes and -2
        // fails.
        if (e.startNode >= 0 && !hasNode(e.startNode))
            fail(where(), "the start node " + std::to_string(e.startNode) + " is missing");
        if (e.startNode < -1) fail(where(), "the start node must be a node id or -1");
        // An empty leader is the "true" form and names nobody, so there is nothing to look up.
        if (e.followAlpha && !e.followAlpha->empty() && !hasEntity(*e.followAlpha))
            fail(where(), "the opacity leader '" + *e.followAlpha + "' is missing");
        if (!e.parent.empty() && !hasEntity(e.parent)) fail(where(), "the parent '" + e.parent + "' is missing");
    }
    // Parent chains: each entity is walked once; a chain that comes back to an
    // entity still being walked loops. A chain that reaches the outer scope
    // ends there (its chains were sound and never come back into this data).
    enum class Mark : unsigned char { Open, Walking, Done };
    std::vector<Mark> marks(d.entities.size(), Mark::Open);
    // Gets the place from the pointer's distance to the start of the vector, so `p` must point
    // into d.entities. That holds for the loop variable and for what entity() returns.
    auto mark = [&](const EntityData* p) -> Mark& { return marks[static_cast<std::size_t>(p - d.entities.data())]; };
    std::vector<const EntityData*> chain;
    for (const auto& e : d.entities) {
        chain.clear();
        // For A under B under C, the walk from A marks all three, and the walks from B and C then
        // stop at once. The chain ends at an entity without a parent, at one already done, or at a
        // parent that entity() does not find here.
        for (const EntityData* p = &e; p && mark(p) != Mark::Done; p = p->parent.empty() ? nullptr : entity(p->parent)) {
            // The entity named is where the walk began, which need not be in the loop itself: with
            // A under B, B under C and C under B, the error names A.
            if (mark(p) == Mark::Walking) fail("entity '" + e.name + "'", "the parent chain loops");
            mark(p) = Mark::Walking;
            chain.push_back(p);
        }
        // Done is set only once the whole chain has ended well. If the marks stayed at Walking, a
        // later entity sharing a parent with this one would be taken for a loop.
        for (const EntityData* p : chain) mark(p) = Mark::Done;
    }
    for (const auto& r : d.ranges) {
        const auto where = [&r] { return "range '" + r.name + "'"; };
        if (!hasEntity(r.owner)) fail(where(), "the owner '" + r.owner + "' is missing");
        // An empty "watched" is allowed and skipped; the owner is always required.
        if (!r.watched.empty() && !hasEntity(r.watched)) fail(where(), "the watched entity '" + r.watched + "' is missing");
    }
    for (const auto& [name, a] : d.actions) {
        // "after" may name an action of this data or of the outer scope; an empty one means the
        // action follows none.
        if (!a.after.empty() && !d.actions.count(a.after) && !(outer && outer->hasAction(a.after)))
            fail("action '" + name + "'", "\"after\" names the missing action '" + a.after + "'");
    }
}

namespace {

// The one path for both kinds of file. The references of a package are not checked here, because a
// parent or owner it names may live in the scene, and checking it alone would refuse good data.
SceneData loadFile(const std::string& path, const std::string& name, bool package) {
    nlohmann::json root = readJsonFile(path);
    Reader reader(path);
    SceneData d = reader.read(root, name, package);
    if (!package) validateReferences(d, path);
    return d;
}

}  // namespace

SceneData loadSceneFile(const std::string& path, const std::string& name) { return loadFile(path, name, false); }

// The result has passed the reader's checks only. Its references still need validateReferences
// with the scope it is to join.
SceneData loadPackageFile(const std::string& path, const std::string& name) { return loadFile(path, name, true); }

}  // namespace zorv
