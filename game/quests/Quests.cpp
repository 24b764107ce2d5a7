#include "game/quests/Quests.h"

#include "game/quests/ChaseOldBones.h"
#include "game/quests/ExtendTongue.h"
#include "game/quests/MeetDedaruva.h"
#include "game/quests/ReturnMegatome.h"
#include "game/quests/UpslopeWoodsTour.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

// One line per quest, in the order of the new game's list, then in the order
// the story adds them.
void registerQuests(GameRegistry& registry) {
    registry.addQuest(kMeetDedaruvaQuest, Quest_MeetDedaruva);
    registry.addQuest(kChaseOldBonesQuest, Quest_ChaseOldBones);
    registry.addQuest(kExtendTongueQuest, Quest_ExtendTongue);
    registry.addQuest(kUpslopeWoodsTourQuest, Quest_UpslopeWoodsTour);
    registry.addQuest(kReturnMegatomeQuest, Quest_ReturnMegatome);
}

}  // namespace lyrecast
