/*
 * Applies a theme to a scene in two passes. The first reads the "Theme" value of each entity and
 * turns it into a decision: delete, or keep with an optional colour and animation. The second
 * carries the decisions out. Malformed data throws during the first pass, so a failed call leaves
 * the entities as they were.
 */
#include "game/runtime/Themes.h"

#include <optional>
#include <vector>

#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Value.h"

namespace lyrecast {

namespace {

struct ThemeChoice {
    std::string name;
    std::optional<zorv::Colour> colour;
    std::optional<std::string> spriteState;
};

// The outer optional separates deletion from a kept entity that needs no change: the latter holds
// a ThemeChoice whose colour and spriteState are both empty.
struct Decision {
    zorv::Entity* entity = nullptr;
    std::optional<ThemeChoice> keep;  // nothing: delete
};

// Being noreturn, it lets decide() end in a call to it without returning a value.
[[noreturn]] void bad(const zorv::Scene& scene, const zorv::Entity& e, const std::string& what) {
    throw zorv::GameError("scene '" + scene.name() + "' entity '" + e.name() + "': theme data " + what);
}

double component(const zorv::Scene& scene, const zorv::Entity& e, const zorv::Value& v) {
    if (!v.isNumber()) bad(scene, e, "has a Colour component that is not a number (" + v.toString() + ")");
    return v.asNumber();
}

// The list part wins: once it has entries, named fields are not read. [10, 20, 30] gives alpha
// 255.
zorv::Colour colourOf(const zorv::Scene& scene, const zorv::Entity& e, const zorv::Value& v) {
    if (!v.isTable()) bad(scene, e, "has a Colour that is not a colour table");
    const zorv::Table& t = v.asTable();
    if (!t.list.empty()) {
        if (t.list.size() < 3 || t.list.size() > 4) bad(scene, e, "has a Colour list that is not [r, g, b] or [r, g, b, a]");
        return {component(scene, e, t.list[0]), component(scene, e, t.list[1]), component(scene, e, t.list[2]),
                t.list.size() > 3 ? component(scene, e, t.list[3]) : 255.0};
    }
    // A missing named component counts as 255, so {r=10} becomes (10, 255, 255, 255) and an empty
    // table becomes opaque white.
    auto field = [&](const char* k) {
        const zorv::Value c = v.get(k);
        return c.isNil() ? 255.0 : component(scene, e, c);
    };
    return {field("r"), field("g"), field("b"), field("a")};
}

ThemeChoice readRecord(const zorv::Scene& scene, const zorv::Entity& e, const zorv::Value& v) {
    const zorv::Value name = v.get("Name");
    if (!name.isString()) bad(scene, e, "has a record without a Name text");
    ThemeChoice c{name.asString(), std::nullopt, std::nullopt};
    if (const zorv::Value colour = v.get("Colour"); !colour.isNil()) c.colour = colourOf(scene, e, colour);
    if (const zorv::Value state = v.get("SpriteState"); !state.isNil()) {
        if (!state.isString()) bad(scene, e, "has a SpriteState that is not a text");
        c.spriteState = state.asString();
    }
    return c;
}

// A record is a table with fields and no list part; a list has list entries only.
bool isRecord(const zorv::Value& v) { return v.isTable() && v.asTable().list.empty() && !v.asTable().fields.empty(); }
// An empty table, or one with both parts, is neither record nor list, so decide() rejects it.
bool isList(const zorv::Value& v) { return v.isTable() && !v.asTable().list.empty() && v.asTable().fields.empty(); }

std::optional<ThemeChoice> decide(const zorv::Scene& scene, const zorv::Entity& e, const zorv::Value& data,
                                  const std::string& theme) {
    if (data.isString()) {
        if (data.asString() != theme) return std::nullopt;
        return ThemeChoice{theme, std::nullopt, std::nullopt};
    }
    if (isRecord(data)) {
        // The whole record is read before its name is compared, so a bad Colour is reported even
        // under another theme.
        ThemeChoice c = readRecord(scene, e, data);
        if (c.name != theme) return std::nullopt;
        return c;
    }
    if (isList(data)) {
        // Every alternative is checked, so bad data shows whatever the theme.
        std::optional<ThemeChoice> chosen;
        for (const zorv::Value& alt : data.asTable().list) {
            ThemeChoice c;
            if (alt.isString())
                c = ThemeChoice{alt.asString(), std::nullopt, std::nullopt};
            else if (isRecord(alt))
                c = readRecord(scene, e, alt);
            else
                bad(scene, e, "has an alternative that is neither a theme name nor a record (" + alt.toString() + ")");
            // The first match wins, but the loop runs on to check the rest. For "gloom", the list
            // ["gloom", {Name: "gloom", Colour: ...}] keeps the entity untinted.
            if (!chosen && c.name == theme) chosen = c;
        }
        return chosen;
    }
    bad(scene, e, "is neither a theme name, a record nor a list (" + data.toString() + ")");
}

}  // namespace

void applyTheme(zorv::Scene& scene, const std::string& theme) {
    std::vector<Decision> decisions;
    for (zorv::Entity* e : scene.entities()) {
        const zorv::Value data = e->data.get("Theme");
        if (data.isNil()) continue;
        decisions.push_back({e, decide(scene, *e, data, theme)});
    }
    for (const Decision& d : decisions) {
        // An empty keep must be dealt with first, since the lines below dereference it.
        if (!d.keep) {
            d.entity->deleteThis();
            continue;
        }
        if (d.keep->colour) d.entity->setColour(*d.keep->colour);
        if (d.keep->spriteState) d.entity->setAnimation(*d.keep->spriteState);
    }
}

}  // namespace lyrecast
