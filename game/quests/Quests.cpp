#include "game/quests/Quests.h"

#include "game/quests/BlueGourds.h"
#include "game/quests/ExtendTongue.h"
#include "game/quests/GoldGourds.h"
#include "game/quests/MeetDedaruva.h"
#include "game/quests/PinkGourds.h"
#include "game/quests/UpslopeWoodsTour.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

// One line per quest, in the order of the new game's list, then in the order
// the story adds them.
void registerQuests(GameRegistry& registry) {
    registry.addQuest(kMeetDedaruvaQuest, Quest_MeetDedaruva);
    registry.addQuest(kExtendTongueQuest, Quest_ExtendTongue);
    registry.addQuest(kUpslopeWoodsTourQuest, Quest_UpslopeWoodsTour);
    registry.addQuest(kGoldGourdsQuest, Quest_GoldGourds);
    registry.addQuest(kPinkGourdsQuest, Quest_PinkGourds);
    registry.addQuest(kBlueGourdsQuest, Quest_BlueGourds);
}

}  // namespace lyrecast
