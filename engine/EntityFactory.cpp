#include "EntityFactory.h"

#include "Camera.h"
#include "Errors.h"
#include "Gadgets.h"
#include "Scene.h"
#include "Walker.h"

namespace zorv {

std::unique_ptr<Entity> makeEntity(Scene& scene, const EntityData& data) {
    const std::string& k = data.kind;
    if (k == "sprite" || k == "text" || k == "quad" || k == "listener") return std::make_unique<Entity>(scene, data);
    if (k == "walker") return std::make_unique<Walker>(scene, data);
    if (k == "camera") return std::make_unique<Camera>(scene, data);
    if (k == "gadget") return makeGadget(scene, data);
    throw DataError("scene '" + scene.name() + "': entity '" + data.name + "': unknown kind '" + k + "'");
}

}  // namespace zorv
