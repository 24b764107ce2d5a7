/*
 * Shows one story when the scene starts and lets other code fetch that same storyteller, which is
 * kept as a scene object.
 */
#include "scenes/fixturestory/FixtureStory.h"

#include <memory>
#include <string>

#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Storyteller.h"

namespace lyrecast {

namespace {
std::shared_ptr<Storyteller> makeStory(Runtime& rt) {
    return rt.loadObject<Storyteller>(kStorytellerPackage, std::string(kFixtureStoryDialog),
                                      static_cast<TravelCamera*>(nullptr), std::string(), zorv::Vector3{0, 64, 0});
}
}  // namespace

void registerFixtureStory(GameRegistry& registry) {
    registry.addScene("fixturestory", [](Runtime& rt) {
        rt.sceneObject<Storyteller>([&rt] { return makeStory(rt); })->start();
    });
}

std::shared_ptr<Storyteller> fixtureStory(Runtime& rt) {
    // The check comes first because the factory below returns null and is there only to satisfy
    // sceneObject. A scene without a storyteller thus gives an error with its name in it, not a
    // null pointer.
    if (!rt.hasSceneObject<Storyteller>())
        throw zorv::GameError("scene '" + rt.scene().name() + "' showed no fixture story");
    return rt.sceneObject<Storyteller>([]() -> std::shared_ptr<Storyteller> { return nullptr; });
}

}  // namespace lyrecast
