/*
 * Supplies the portrait layout and passes it to the shared factory and registration, so both
 * variants run with these values and no panel code of their own; panels keep a reference to the
 * constant.
 */
#include "game/story/TwitterLoginPortrait.h"


namespace lyrecast {

const PanelLayout kPortraitPanel = {
    .package = "TwitterLoginPortrait",
    .prefix = "PTWITTER_",
    .signInGroupOffset = {0, 140, -75},
    .nameOffsetChooser = {100, 110, -10},
    .nameOffsetNoAccounts = {100, 80, -10},
    .swipeOutBeforeShown = false,
    .textHints = false,
    .cancelOffset = false,
};

std::shared_ptr<TwitterPanel> TwitterLoginPortrait(Runtime& rt, bool settings) {
    return makeTwitterPanel(rt, kPortraitPanel, settings);
}

void registerTwitterLoginPortrait(GameRegistry& registry) { registerPanelFamily(registry, kPortraitPanel); }

}  // namespace lyrecast
