/*
 * Raises a saved flag when homecoming is entered and spends it in the estate's dream slot, so
 * several visits in a row still give one dream.
 */
#include "game/quests/VisitHomecoming.h"

#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"

namespace lyrecast {

void Quest_VisitHomecoming(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kVisitHomecomingQuest);
    giveDefaults(data, {{"shouldDream", false}});
    if (scene == "homecoming") {
        data.set("shouldDream", true);
    } else if (scene == "estate") {
        QuestManager* mp = &manager;
        claim(slots, "dream", [mp, data] {
            if (!data.get("shouldDream").truthy()) return;
            startScene(*mp, "startDreamCutscene", "titlescreen");
            // Cleared last, so a starter that throws keeps the dream for the retry.
            data.set("shouldDream", false);
        });
    }
}

}  // namespace lyrecast
