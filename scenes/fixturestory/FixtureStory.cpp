#include "scenes/fixturestory/FixtureStory.h"

#include <memory>
#include <string>

#include "engine/Math.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Storyteller.h"

namespace lyrecast {

void registerFixtureStory(GameRegistry& registry) {
    registry.addScene("fixturestory", [](Runtime& rt) {
        auto story = rt.loadObject<Storyteller>(kStorytellerPackage, std::string(kFixtureStoryDialog),
                                                static_cast<TravelCamera*>(nullptr), std::string(),
                                                zorv::Vector3{0, 64, 0});
        story->start();
    });
}

}  // namespace lyrecast
