/*
 * Registers the story, sign-in, dialog, inventory, menu and logbook packages by passing one
 * registry to a register function from each piece's own header. A new package of this group needs
 * its header and its call added here.
 */
#include "game/story/StoryPackages.h"

#include "game/runtime/Registry.h"
#include "game/story/AdventureMegaMenu.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Inventory.h"
#include "game/story/LogBook.h"
#include "game/story/Storyteller.h"
#include "game/story/TwitterLogin.h"
#include "game/story/TwitterLoginPortrait.h"

namespace lyrecast {

void registerStoryPackages(GameRegistry& registry) {
    registerStoryteller(registry);
    registerTwitterLogin(registry);
    registerTwitterLoginPortrait(registry);
    registerDialogStarter(registry);
    registerInterestingObject(registry);
    registerInventory(registry);
    registerAdventureMegaMenu(registry);
    registerLogBook(registry);
}

}  // namespace lyrecast
