/*
 * Claims the slots of four woods and steps their saved stage numbers onward. Each scene has its
 * own function and stage fields, while done is shared by the last two. Most slot bodies read their
 * stage when they run, but some values are taken at collection. A stage moves by a callback, by a
 * write after the starter has returned, or by one put off to the next frame.
 */
#include "game/quests/UpslopeWoodsTour.h"

#include "game/hero/TravellerRezuze.h"
#include "game/quests/MeetDedaruva.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"

namespace lyrecast {

namespace {

// Sets the field to the value when the callback is raised.
CallbackRoutine setting(const zorv::Value& data, const char* field, zorv::Value value) {
    // The field name is kept as a bare pointer, so pass a string literal or other text that
    // outlives the callback.
    return CallbackRoutine([data, field, value](const CallbackArgs&) { data.set(field, value); });
}

void woods1(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    claim(slots, "tour", [mp, data] {
        const int state = intField(data, "tourState");
        // The tour needs MeetDedaruva's logScene to be this wood; the door and welcome slots do
        // not check it.
        if (mp->getData(kMeetDedaruvaQuest).get("logScene") != zorv::Value("upslopewoods1")) return;
        if (state < 1 || state > 3) return;
        auto cb = startSceneWithCallbacks(*mp, "startTourIntro", state);
        // Put off a frame because the welcome slot tests for 1: an immediate 2 would silence it
        // whenever this slot ran first.
        if (state == 1) nextFrame(*mp, [data] { data.set("tourState", 2); });
        cb->set("onDoorOpened", CallbackRoutine([mp, data](const CallbackArgs&) {
                    data.set("tourState", 3);
                    unlockProgress(*mp, "OPEN_WALL_DOOR");
                }));
        cb->set("onDoorClosed", setting(data, "tourState", 4));
    });
    claim(slots, "door", [mp, data] {
        if (intField(data, "tourState") != 4) startScene(*mp, "startTourDoor");
    });
    claim(slots, "welcome", [mp, data] {
        if (intField(data, "tourState") == 1) startScene(*mp, "startWelcomeNotes");
    });
}

// The wolf at the log bridge; see the header for the machine.
void wolf(QuestManager& m, const zorv::Value& data) {
    // One case runs per start. The callbacks only save the next number, which a later run of this
    // slot acts on; values outside 1 to 4 start nothing.
    switch (intField(data, "wolfState")) {
        case 1: {
            auto cb = startSceneWithCallbacks(m, "startWolfEncounter");
            cb->set("onMoveToAmbush", setting(data, "wolfState", 2));
            cb->set("onBattle", setting(data, "wolfState", 3));
            break;
        }
        case 2: {
            auto cb = startSceneWithCallbacks(m, "startAmbushWolfEncounter");
            cb->set("onMoveToAmbush", setting(data, "wolfState", 2));
            cb->set("onBattle", setting(data, "wolfState", 3));
            break;
        }
        case 3: {
            // The state moves on once the starter has run, so a retried slot
            // sets the party up as the first try would have.
            auto cb = startSceneWithCallbacks(m, "startPostWolfEncounter");
            data.set("wolfState", 4);
            // If the tour is not resumed before the scene ends, the saved 4 makes the next start
            // take the case below.
            cb->set("onResumeTour", setting(data, "wolfState", 5));
            break;
        }
        case 4:
            startScene(m, "startResumableTour");
            // Written last, so a starter that throws leaves 4 in place for the retry.
            data.set("wolfState", 5);
            break;
        default:
            break;
    }
}

void woods2(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    const int wolfState = intField(data, "wolfState");
    claim(slots, "flag", [mp] { startScene(*mp, "startWindFlag"); });
    claim(slots, "chimes", [mp] { startScene(*mp, "startWindChimes"); });
    claim(slots, "grave", [mp] { startSceneWithCallbacks(*mp, "startGraveGhost"); });
    claim(slots, "wolf", [mp, data] { wolf(*mp, data); });
    // Read at collection: the wolf's slot moves 3 on to 4 and 4 to 5.
    claim(slots, "music", [mp, wolfState] { startScene(*mp, "startTourMusic", wolfState >= 3 && wolfState <= 5); });
}

void woods3(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    if (!data.get("done").truthy()) {
        claim(slots, "dedaruva", [mp, data] {
            const int state = intField(data, "tourState3");
            if (state != 1 && state != 2) return;
            auto cb = startSceneWithCallbacks(*mp, state == 1 ? "startTourDedaruva" : "startWaitingTourDedaruva");
            // The duvozidi and Rezuze slots start only at 1, so the 2 waits a frame to let them
            // see it.
            if (state == 1) nextFrame(*mp, [data] { data.set("tourState3", 2); });
            cb->set("onExit", setting(data, "tourState3", 3));
        });
        claim(slots, "duvozidi", [mp, data] {
            if (intField(data, "tourState3") == 1) startScene(*mp, "startTourDuvozidi");
        });
        claim(slots, "Rezuze", [mp, data] {
            if (intField(data, "tourState3") == 1) startScene(*mp, "startTourRezuze");
        });
    }
    claim(slots, "door", [mp, data] {
        // Only 1 gives the locked door and its hook; any other number gives the open one.
        if (intField(data, "doorState3") != 1) {
            startScene(*mp, "startOpenDoor");
            return;
        }
        startScene(*mp, "startDoor");
        hookFunction(mp->getRezuze(), &TravellerRezuze::onOpenDoor,
                     zorv::Fn<void()>([data] { data.set("doorState3", 2); }));
    });
}

void woods4(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    // His stage of this start: back after the tongue he sits with his
    // after-tongue dialog. Taken at collection, so the dog's slot gets the
    // same stage whichever slot runs first.
    int stage = intField(data, "tourState4");
    // A saved 3 with the tongue extended becomes 4; stages 1 and 2 are left alone even then.
    if (stage == 3 && m.getData("ExtendTongue").get("extended").truthy()) stage = 4;
    // A later quest that took the woodcutter's slot (the ghoul's chapter
    // keeps him away) leaves the rock without his talk and the dog that
    // waits with him out.
    const bool withWoodcutter = claim(slots, "dedaruva", [mp, data, stage] {
        // The 4 is saved only when this slot runs; if the claim failed, 3 stays and the stage is
        // worked out again next time.
        if (stage != intField(data, "tourState4")) data.set("tourState4", stage);
        startScene(*mp, "startTourDedaruva", stage);
        if (stage == 1) nextFrame(*mp, [data] { data.set("tourState4", 2); });
        if (stage == 1 || stage == 2) {
            // Set up again at stage 2, since that means he has walked in but the camera tour has
            // not happened.
            auto cb = startSceneWithCallbacks(*mp, "setupTourCamera");
            cb->set("onTour", CallbackRoutine([data](const CallbackArgs&) {
                        // Both change together: 3 stops the camera setup, and done drops the
                        // dedaruva, duvozidi and Rezuze slots of upslopewoods3 and the Rezuze slot
                        // here from the next collection.
                        data.set("tourState4", 3);
                        data.set("done", true);
                    }));
        }
    });
    claim(slots, "sit", [mp, withWoodcutter] { startScene(*mp, "startSittableRock", withWoodcutter); });
    claim(slots, "duvozidi", [mp, stage, withWoodcutter] {
        if (withWoodcutter && stage >= 1 && stage <= 4) startScene(*mp, "startTourDuvozidi", stage);
    });
    if (!data.get("done").truthy()) claim(slots, "Rezuze", [mp] { startScene(*mp, "startTourRezuze"); });
    claim(slots, "flag", [mp] { startScene(*mp, "startWindFlag"); });
    claim(slots, "grave", [mp] { startSceneWithCallbacks(*mp, "startGraveGhost"); });
}

}  // namespace

void Quest_UpslopeWoodsTour(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kUpslopeWoodsTourQuest);
    giveDefaults(data, {{"done", false},
                        {"wolfState", 1},
                        {"tourState", 1},
                        {"tourState3", 1},
                        {"tourState4", 1},
                        {"doorState3", 1}});
    // Must be the boolean true, not merely a truthy value. It follows the defaults and comes
    // before the scene branches, so those read done already set.
    if (manager.getTestValue(kUpslopeWoodsTourQuest) == zorv::Value(true)) data.set("done", true);
    if (scene == "upslopewoods1")
        woods1(slots, manager, data);
    else if (scene == "upslopewoods2")
        woods2(slots, manager, data);
    else if (scene == "upslopewoods3") {
        // Its extended field is what upslopewoods4 reads to turn stage 3 into 4.
        manager.addQuest("ExtendTongue");
        woods3(slots, manager, data);
    } else if (scene == "upslopewoods4")
        woods4(slots, manager, data);
}

}  // namespace lyrecast
