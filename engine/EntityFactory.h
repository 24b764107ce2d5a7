// Makes the engine object for an entity of the scene data, by its kind:
//   "sprite", "text", "quad"  -> Entity
//   "listener"                -> Entity (a whole-screen touch listener, see Input.h)
//   "walker"                  -> Walker
//   "camera"                  -> Camera
//   "gadget"                  -> the gadget type's class (makeGadget, Gadgets.h)
// An unknown kind is a DataError naming the entity and the kind.
#pragma once

#include <memory>

#include "Entity.h"
#include "SceneData.h"

namespace zorv {

class Scene;

std::unique_ptr<Entity> makeEntity(Scene& scene, const EntityData& data);

}  // namespace zorv
