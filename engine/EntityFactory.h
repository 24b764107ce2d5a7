// Makes the engine object for an entity of the scene data, by its kind:
//   "sprite", "text", "quad"  -> Entity
//   "listener"                -> Entity (a whole-screen touch listener, see Input.h)
//   "walker"                  -> Walker
//   "camera"                  -> Camera
//   "gadget"                  -> the gadget type's class (makeGadget, Gadgets.h)
// An unknown kind is a DataError naming the entity and the kind.
//
// An entity is made in the room of its scene (a memory resource the scene
// gives back whole when it goes): the pointer to it ends it by running its
// destructor only.
#pragma once

#include <memory>
#include <memory_resource>
#include <new>

#include "Entity.h"
#include "SceneData.h"

namespace zorv {

class Scene;

struct EntityEnd {
    void operator()(Entity* e) const noexcept { std::destroy_at(e); }
};
using EntityPtr = std::unique_ptr<Entity, EntityEnd>;

EntityPtr makeEntity(Scene& scene, const EntityData& data, std::pmr::memory_resource& room);

// An entity of class T made in the room.
template <class T>
EntityPtr makeEntityIn(std::pmr::memory_resource& room, Scene& scene, const EntityData& data) {
    void* place = room.allocate(sizeof(T), alignof(T));
    return EntityPtr(::new (place) T(scene, data));
}

}  // namespace zorv
