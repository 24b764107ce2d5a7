// The portrait twins of the sign-in panels (TwitterLogin.h), opened by the
// logbook view: the same two variants and states over the entities of the
// package "TwitterLoginPortrait" ("PTWITTER_" names). Unlike the landscape
// panels they place the sign-in part higher and the account name otherwise,
// swipe out only once they have swiped in, and set neither text hints nor
// the cancel button's place.
#pragma once

#include <memory>

#include "game/story/TwitterLogin.h"

namespace lyrecast {

extern const PanelLayout kPortraitPanel;

// The panel of the device's variant, portrait.
std::shared_ptr<TwitterPanel> TwitterLoginPortrait(Runtime& rt, bool settings = false);

// Registers "TwitterLoginPortrait" (constructors TwitterLoginPortrait,
// TwitterLoginPortraitAccounts and TwitterLoginPortraitXAuth, each given bool settings).
void registerTwitterLoginPortrait(GameRegistry& registry);

}  // namespace lyrecast
