#include "game/quests/MeetDedaruva.h"

#include "game/characters/TravellerDedaruva.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"

namespace lyrecast {

namespace {

void meadow(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    claim(slots, "vododazuz", [mp] { startScene(*mp, "startRockVododazuz", "GIRL_TONGUES"); });
    if (data.get("dogScene") == zorv::Value("mountainmeadow"))
        claim(slots, "duvozidi", [mp, data] {
            startScene(*mp, "startDog");
            data.set("dogScene", "cabin");
        });
    if (data.get("tutorialScene") == zorv::Value("mountainmeadow"))
        claim(slots, "tutorial", [mp, data] {
            startScene(*mp, "startControlsTutorial");
            data.set("tutorialScene", "cabin");
        });
    claim(slots, "intro", [mp, data] {
        if (!data.get("meadowIntro").truthy()) return;
        startScene(*mp, "startIntro");
        data.set("meadowIntro", false);
    });
    claim(slots, "music", [mp] { startScene(*mp, "startDarkFlute"); });
    claim(slots, "gate", [mp] { startScene(*mp, "startGate", true, false); });
}

void cabin(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    if (data.get("logScene") == zorv::Value("cabin"))
        claim(slots, "dedaruva", [mp, data] {
            startScene(*mp, "startChoppingDedaruva", "DEDARUVA_INTRO_ADV", true, false);
            hookFunction(mp->get<TravellerDedaruva>("Dedaruva"), &TravellerDedaruva::onGetReady,
                         zorv::Fn<void()>([mp, data] {
                             data.set("logScene", "upslopewoods1");
                             data.set("dogScene", "upslopewoods1");
                             mp->addQuest("UpslopeWoodsTour");
                         }));
        });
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
