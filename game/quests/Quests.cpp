#include "game/quests/Quests.h"

#include "game/quests/BlueGourds.h"
#include "game/quests/ChaseOldBones.h"
#include "game/quests/ChaseTheBoor.h"
#include "game/quests/Concert.h"
#include "game/quests/DefeatTheBoor.h"
#include "game/quests/DefeatTheGhoul.h"
#include "game/quests/ExtendTongue.h"
#include "game/quests/GoldGourds.h"
#include "game/quests/GourdIntro.h"
#include "game/quests/MeetDedaruva.h"
#include "game/quests/MoonEffects.h"
#include "game/quests/PinkGourds.h"
#include "game/quests/PostGoldGourds.h"
#include "game/quests/ReturnMegatome.h"
#include "game/quests/UnwellWellQuest.h"
#include "game/quests/UpslopeWoodsTour.h"
#include "game/quests/VisitHomecoming.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

// One line per quest, in the order of the new game's list, then in the order
// the story adds them.
void registerQuests(GameRegistry& registry) {
    registry.addQuest(kUnwellWellQuest, Quest_UnwellWell);
    registry.addQuest(kChaseTheBoorQuest, Quest_ChaseTheBoor);
    registry.addQuest(kVisitHomecomingQuest, Quest_VisitHomecoming);
    registry.addQuest(kDefeatTheBoorQuest, Quest_DefeatTheBoor);
    registry.addQuest(kMeetDedaruvaQuest, Quest_MeetDedaruva);
    registry.addQuest(kChaseOldBonesQuest, Quest_ChaseOldBones);
    registry.addQuest(kExtendTongueQuest, Quest_ExtendTongue);
    registry.addQuest(kMoonEffectsQuest, Quest_MoonEffects);
    registry.addQuest(kUpslopeWoodsTourQuest, Quest_UpslopeWoodsTour);
    registry.addQuest(kReturnMegatomeQuest, Quest_ReturnMegatome);
    registry.addQuest(kGourdIntroQuest, Quest_GourdIntro);
    registry.addQuest(kGoldGourdsQuest, Quest_GoldGourds);
    registry.addQuest(kPinkGourdsQuest, Quest_PinkGourds);
    registry.addQuest(kBlueGourdsQuest, Quest_BlueGourds);
    registry.addQuest(kPostGoldGourdsQuest, Quest_PostGoldGourds);
    registry.addQuest(kConcertQuest, Quest_Concert);
    registry.addQuest(kDefeatTheGhoulQuest, Quest_DefeatTheGhoul);
}

}  // namespace lyrecast
