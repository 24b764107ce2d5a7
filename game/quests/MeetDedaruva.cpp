#include "game/quests/MeetDedaruva.h"

#include "game/characters/TravellerDedaruva.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"

namespace lyrecast {

namespace {

// The controls tutorial waits for the girl, the dog and the gate's interest,
// so it is set up only where this quest sets up all three: a later quest that
// took one of their slots (the storm chapter leaves the girl out) leaves the
// tutorial out too rather than have it wait for what no slot brings.
void meadow(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    const bool girl =
        claim(slots, "vododazuz", [mp] { startScene(*mp, "startRockVododazuz", "GIRL_TONGUES"); });
    const bool dog = data.get("dogScene") == zorv::Value("mountainmeadow") &&
                     claim(slots, "duvozidi", [mp, data] {
                         startScene(*mp, "startDog");
                         data.set("dogScene", "cabin");
                     });
    claim(slots, "intro", [mp, data] {
        if (!data.get("meadowIntro").truthy()) return;
        startScene(*mp, "startIntro");
        data.set("meadowIntro", false);
    });
    claim(slots, "music", [mp] { startScene(*mp, "startDarkFlute"); });
    const bool gate = claim(slots, "gate", [mp] { startScene(*mp, "startGate", true, false); });
    if (girl && dog && gate && data.get("tutorialScene") == zorv::Value("mountainmeadow"))
        claim(slots, "tutorial", [mp, data] {
            startScene(*mp, "startControlsTutorial");
            data.set("tutorialScene", "cabin");
        });
}

// The cabin's dog and controls tutorial both wait for the chopping
// woodcutter, so they are set up only where this quest sets him up: once he
// has got ready (logScene moved on), a dog or tutorial field still at "cabin"
// sets up nothing rather than wait for a woodcutter no slot brings.
void cabin(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    if (data.get("logScene") != zorv::Value("cabin")) return;
    const bool woodcutter = claim(slots, "dedaruva", [mp, data] {
        startScene(*mp, "startChoppingDedaruva", "DEDARUVA_INTRO_ADV", true, false);
        hookFunction(mp->get<TravellerDedaruva>("Dedaruva"), &TravellerDedaruva::onGetReady,
                     zorv::Fn<void()>([mp, data] {
                         data.set("logScene", "upslopewoods1");
                         data.set("dogScene", "upslopewoods1");
                         mp->addQuest("UpslopeWoodsTour");
                     }));
    });
    if (!woodcutter) return;  // a later quest's woodcutter, not this quest's to wait for
    if (data.get("dogScene") == zorv::Value("cabin"))
        claim(slots, "duvozidi", [mp, data] {
            if (intField(data, "dogState") == 0) {
                startScene(*mp, "startMeetDog");
                data.set("dogState", 1);
            } else {
                startScene(*mp, "startWaitingDog");
            }
        });
    if (data.get("tutorialScene") == zorv::Value("cabin"))
        claim(slots, "tutorial", [mp, data] {
            startScene(*mp, "startControlsTutorial");
            data.set("tutorialScene", "upslopewoods1");
        });
}

void estate(SetupSlots& slots, QuestManager& m) {
    QuestManager* mp = &m;
    claim(slots, "leftChair", [mp] { startScene(*mp, "startLeftSittableChair"); });
    claim(slots, "rightChair", [mp] { startScene(*mp, "startRightSittableChair"); });
    claim(slots, "music", [mp] { startScene(*mp, "startCabinMusic"); });
}

}  // namespace

void Quest_MeetDedaruva(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kMeetDedaruvaQuest);
    giveDefaults(data, {{"meadowIntro", true},
                        {"tutorialScene", "mountainmeadow"},
                        {"logScene", "cabin"},
                        {"dogScene", "mountainmeadow"},
                        {"dogState", 0}});
    if (scene == "mountainmeadow")
        meadow(slots, manager, data);
    else if (scene == "cabin")
        cabin(slots, manager, data);
    else if (scene == "estate")
        estate(slots, manager);
}

}  // namespace lyrecast
