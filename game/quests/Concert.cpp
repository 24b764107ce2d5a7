/*
 * Turns one condition, all trigons complete and the outro not yet begun, into the set-ups that
 * lead the hero to the amphitheatre and on to the closing scene. It is worked out at collection
 * for the moon and the wells, and asked again inside the door and boor routines when they run. The
 * narrator's stage ends it by setting outroDone and passes the story on to DefeatTheGhoul.
 */
#include "game/quests/Concert.h"

#include "engine/Engine.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

void Quest_Concert(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kConcertQuest);
    giveDefaults(data, {{"outroDone", false}, {"homecomingState", 0}});
    QuestManager* m = &manager;
    const auto concertTime = [m, data] {
        return getStats(m->runtime())->allTrianglesComplete() && !data.get("outroDone").truthy();
    };
    const bool concertNow = concertTime();
    if (concertNow) manager.runtime().engine().setMoonSegment(0);

    if (scene == "homecoming") {
        // The slot is held outside concert time too, but its routine then does nothing.
        claim(slots, "door", [m, concertTime] {
            if (concertTime()) startScene(*m, "startLockedDoor");
        });
        claim(slots, "boor", [m, data, concertTime] {
            if (!concertTime()) return;
            startSceneWithCallbacks(*m, "startInviterBoor", intField(data, "homecomingState"))
                ->set("onBoorMoved", [data](const CallbackArgs&) { data.set("homecomingState", 1); });
        });
        // Claimed only in concert time, so otherwise the well is left to other quests.
        if (concertNow) claim(slots, "well", [m] { startScene(*m, "startUnwellWell", false, false); });
    } else if (scene == "cabin") {
        if (concertNow) {
            claim(slots, "well", [m] { startScene(*m, "startUnwellWell", false); });
            // An empty routine occupies the slot, so a quest asked later cannot set up its own
            // well there.
            claim(slots, "mushroomWell", [] {});
        }
    } else if (scene == "hugetree") {
        claim(slots, "boor", [m, concertTime] {
            if (concertTime()) startScene(*m, "startInviterBoor");
        });
    } else if (scene == "summittemple7") {
        claim(slots, "boor", [m, concertTime] {
            if (concertTime()) startScene(*m, "startLeadingBoor");
        });
    } else if (scene == "amphitheatre") {
        // Not tied to concert time: each collection in this scene writes 3 and claims the
        // concert's slots.
        manager.getData("GourdIntro").set("dreamState", 3);
        claim(slots, "music", [m] { startScene(*m, "startConcertMusic"); });
        claim(slots, "intro", [m] { startScene(*m, "startConcertIntro"); });
        claim(slots, "people", [m] { startScene(*m, "startTalkablePeople"); });
    } else if (scene == "archetype" && !data.get("outroDone").truthy()) {
        claim(slots, "archetype", [m, data] {
            // From here on concertTime is false, so the next collection no longer forces the moon
            // and leaves this stage's slot to other quests.
            data.set("outroDone", true);
            startScene(*m, "startTrifectaOutro");
            m->addQuest("DefeatTheGhoul");
        });
    }
}

}  // namespace lyrecast
