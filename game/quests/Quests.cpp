#include "game/quests/Quests.h"

#include "game/quests/MeetDedaruva.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

// One line per quest, in the order of the new game's list, then in the order
// the story adds them.
void registerQuests(GameRegistry& registry) {
    registry.addQuest(kMeetDedaruvaQuest, Quest_MeetDedaruva);
}

}  // namespace lyrecast
