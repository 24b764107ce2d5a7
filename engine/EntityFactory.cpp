/*
 * Picks an entity's class by comparing its kind with fixed names in turn: the first match builds
 * the object in the given room, and a kind that matches none throws, so null is not returned.
 */
#include "EntityFactory.h"

#include "Camera.h"
#include "Errors.h"
#include "Gadgets.h"
#include "Scene.h"
#include "Walker.h"

namespace zorv {

EntityPtr makeEntity(Scene& scene, const EntityData& data, std::pmr::memory_resource& room) {
    const std::string& k = data.kind;
    if (k == "sprite" || k == "text" || k == "quad" || k == "listener") return makeEntityIn<Entity>(room, scene, data);
    if (k == "walker") return makeEntityIn<Walker>(room, scene, data);
    if (k == "camera") return makeEntityIn<Camera>(room, scene, data);
    if (k == "gadget") return makeGadget(scene, data, room);
    throw DataError("scene '" + scene.name() + "': entity '" + data.name + "': unknown kind '" + k + "'");
}

}  // namespace zorv
