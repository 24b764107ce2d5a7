// The data of one scene or package, as read from its JSON file under data/
// (data/scenes/<name>.json, data/packages/<name>.json). docs/data-format.md
// describes the same format with an example.
//
// A file is one JSON object; every key is optional:
//   "entities":   [ entity, ... ]            in file order (also the load order)
//   "nodes":      [ {"id": int, "position": vec, "lockGroup": int}, ... ]
//   "edges":      [ [a, b], ... ]            undirected, between node ids
//   "namedNodes": { name: node id, ... }
//   "positions":  { name: vec, ... }          named positions
//   "ranges":     [ {"name", "owner", "watched", "radius"}, ... ]
//   "actions":    { name: action, ... }
//   "sheets":     { sheet: { state: {"duration": seconds, "loop": bool}, ... }, ... }
//                 the animations of a sprite sheet, for every entity showing
//                 that sheet (an entity's own "animations" come first)
//   "music":      cue name begun when the scene loads
//   "data":       any table kept as SceneData::extra
// An entity object:
//   "name" (required, unique), "kind" (required, one of kKnownKinds),
//   "gadget" (kind "gadget" only: the gadget type), "position": vec,
//   "alpha": 0..1, "scale": number or vec, "rotation": degrees,
//   "colour": [r, g, b] or [r, g, b, a], "sheet", "animation",
//   "animations": { state: {"duration": seconds, "loop": bool}, ... },
//   "text", "hitBox": [x, y, width, height] relative to the position,
//   "drawOrder": number, "blocking": bool, "screenSpace": bool,
//   "allTouches": bool (its touch slots see every touch of the screen),
//   "parent": entity name, "speed": number, "locks": [int, ...],
//   "startNode": node id, "followAlpha": entity name or true (follows the
//   opacity of that entity, or of the entity it follows), "followAlphaScale":
//   number, "signals": [name, ...] (the follower signals it answers to,
//   Entity::emit), "data": { ... }.
// An action object:
//   "subject", "duration", "after": action name,
//   "elements": [ {"type" (one of kKnownActionElements), "subject", "start",
//                  "duration", "params": { ... }}, ... ],
//   "points": [ {"name", "time"}, ... ].
// vec is [x, y] or [x, y, z] or {"x":, "y":, "z":} (missing parts 0).
//
// Loading validates the file and refuses it with a DataError that names the
// file and the entry: a key of the wrong JSON type or an unknown key, an
// unknown entity kind, a duplicate entity name, a duplicate node id, an edge,
// named node or start node naming a missing node, a parent or range naming a
// missing entity, a parent chain that loops, an action element of an unknown
// type, an `after` naming a missing action.
//
// A package file holds entities, actions, positions, ranges and sheets only (no
// node graph). Its references to entities and actions may point into the scene it
// is merged into, so those are checked when it is merged (Scene::mergePackage).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Math.h"
#include "Value.h"

namespace zorv {

struct AnimationData {
    std::string name;
    double duration = 0;   // seconds for one play of the animation
    bool loop = true;
};

struct EntityData {
    std::string name;
    std::string kind;      // "sprite", "text", "walker", "camera", "quad", "gadget", ... (see kKnownKinds)
    std::string gadget;    // for kind "gadget": the gadget type ("gravitygroup", "touchhum", ...)
    Vector3 position;
    double alpha = 1;
    Vector3 scale{1, 1, 1};
    double rotation = 0;   // degrees
    Colour colour;
    std::string sheet;     // animation sheet
    std::string animation; // current animation state
    std::map<std::string, AnimationData> animations;  // by state name
    std::string text;
    std::optional<Rect> hitBox;   // relative to position; no hit box: not touchable
    double drawOrder = 0;  // higher draws above
    bool blocking = false; // blocks touches to what lies below
    bool screenSpace = false;
    bool allTouches = false; // touch slots raised for every touch of the screen
    std::string parent;    // entity name, empty for none
    double speed = 0;      // walkers: travel speed in world units per second
    std::vector<int> locks;  // walkers: lock groups held
    int startNode = -1;      // walkers: node to stand on at load, -1 for none
    // Follows a leader's opacity from the load on (Entity::enableFollowAlpha):
    // the leader's name, or the empty name for the entity it follows.
    std::optional<std::string> followAlpha;
    double followAlphaScale = 1;
    // Signals the entity answers to (Entity::hasSignal, Entity::emit).
    std::vector<std::string> signals;
    Value data;            // the per-entity data table (theme data, quality data, ...)
};

struct NodeData {
    int id = -1;
    Vector3 position;
    int lockGroup = 0;
};

struct RangeData {
    std::string name;
    std::string owner;     // the entity the range belongs to (its centre)
    std::string watched;   // the entity whose distance is measured
    double radius = 0;
};

struct ActionElementData {
    std::string type;      // "move", "fade", "zoom", "scale", "animation", "colour", "rotate", "sound", "soundparam", "command", "wait"
    std::string subject;   // empty: the action's subject
    double start = 0;      // seconds after the action's start
    double duration = 0;
    Value params;          // named parameters (table)
};

struct ActionPointData {
    std::string name;
    double time = 0;
};

struct ActionData {
    std::string name;
    std::string subject;   // default subject entity
    double duration = 0;
    std::vector<ActionElementData> elements;
    std::vector<ActionPointData> points;
    std::string after;     // action played next on the same thread, empty for none
};

struct SceneData {
    std::string name;
    std::string file;      // the path it was read from, for error messages
    std::vector<EntityData> entities;     // in file order
    std::vector<NodeData> nodes;
    std::vector<std::pair<int, int>> edges;  // undirected
    std::map<std::string, int> namedNodes;
    std::map<std::string, Vector3> positions;
    std::vector<RangeData> ranges;
    std::map<std::string, ActionData> actions;
    // Animations by sprite sheet, then by state name.
    std::map<std::string, std::map<std::string, AnimationData>> sheets;
    std::string music;     // cue begun at load, empty for none
    Value extra;           // any further top-level table ("data") of the file

    const EntityData* entity(const std::string& name) const;
    // The sheet's animation of that state; nullptr when the sheets lack it.
    const AnimationData* sheetAnimation(const std::string& sheet, const std::string& state) const;
    const NodeData* node(int id) const;
};

extern const std::vector<std::string> kKnownKinds;
// The follower signals an entity may list (Entity::emit): "onStartFollow",
// "onStopFollow", "onEnableFollowAlpha", "onDisableFollowAlpha",
// "onEnableFollowScale", "onDisableFollowScale", "onEnableFollowColour",
// "onDisableFollowColour", "onEnableSprite", "onDisableSprite".
const std::vector<std::string>& entitySignals();
bool isEntitySignal(const std::string& name);
extern const std::vector<std::string> kKnownActionElements;

// Parses and validates a scene file.
SceneData loadSceneFile(const std::string& path, const std::string& name);
// Parses and validates a package file (see the top of this file).
SceneData loadPackageFile(const std::string& path, const std::string& name);

// What a package's references may also name: the scene it is merged into
// (its nodes, its live entities, its actions). The scene's own entries were
// checked when they came in, and none of them names an entry of the package.
struct ReferenceScope {
    std::function<bool(int)> hasNode;
    std::function<bool(const std::string&)> hasEntity;
    std::function<bool(const std::string&)> hasAction;
};

// Checks the references of a scene's data (parents, opacity leaders, ranges,
// `after` chains, start nodes); DataError naming `file` and the entry. The
// loaders call it on a scene file; Scene::mergePackage calls it on a package
// with the scene as the outer scope, so only the package's own entries are
// walked.
void validateReferences(const SceneData& data, const std::string& file, const ReferenceScope* outer = nullptr);

}  // namespace zorv
