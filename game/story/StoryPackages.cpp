#include "game/story/StoryPackages.h"

#include "game/runtime/Registry.h"
#include "game/story/Storyteller.h"
#include "game/story/TwitterLogin.h"
#include "game/story/TwitterLoginPortrait.h"

namespace lyrecast {

void registerStoryPackages(GameRegistry& registry) {
    registerStoryteller(registry);
    registerTwitterLogin(registry);
    registerTwitterLoginPortrait(registry);
}

}  // namespace lyrecast
