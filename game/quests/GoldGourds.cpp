/*
 * Sets up the gold gourd scenes in two phases. At collection Quest_GoldGourds fills the data's
 * defaults and claims slots for the scene; the claimed lambdas do the scene work later, when they
 * run. Progress lives in the quest data that the lambdas capture and the starters' callbacks
 * write, so a pick-up or a battle decides what the next start shows. A condition tested outside a
 * lambda holds as of collection, one inside sees what earlier slots of the same start have
 * changed.
 */
#include "game/quests/GoldGourds.h"

#include "game/quests/GourdKit.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/SimpleLyrecastGate.h"

namespace lyrecast {

namespace {

constexpr const char* kGold = "gold";
constexpr const char* kMeadow = "mountainmeadow";
constexpr const char* kFirstWood = "upslopewoods1";
constexpr const char* kYellowBattle = "combatyellowgoldmaster";
constexpr const char* kGourdIntro = "GourdIntro";
constexpr const char* kPostGoldGourds = "PostGoldGourds";

// The yellow battle came back with the hero alive.
bool yellowDefeated(QuestManager& m) { return battleResult(m, kYellowBattle) == zorv::Value("defeated"); }

// The hidden gold gourd; once the fifth is in, the woodcutter and the dog
// think of the cabin's sheep.
void gourdSlot(SetupSlots& slots, QuestManager& m, const std::string& scene) {
    QuestManager* mp = &m;
    claim(slots, "gourd", [mp, scene] {
        Gourd* gourd = hideGourd(*mp, scene);
        // Completion is asked at the pick-up, not at the scene's start, so the entries come with
        // the last gourd in whichever scene that one lies.
        hookFunction(gourd, &Gourd::onCollected, zorv::Fn<void()>([mp] {
                         if (!gourdsComplete(*mp, kGold)) return;
                         addLogbook(*mp, "DEDARUVA", "DEDARUVA_CABINSHEEPTHOUGHTS");
                         addLogbook(*mp, "DUVOZIDI", "DOG_CABINSHEEPTHOUGHTS");
                     }));
    });
}

// The dog that fetches the hero toward the cabin once this scene's gourd is
// collected; the cabin's dog then comes in from this side.
void fetchDogSlot(SetupSlots& slots, QuestManager& m, const zorv::Value& data, bool oneOfTwoCollected,
                  int fromSide) {
    QuestManager* mp = &m;
    claim(slots, "dog", [mp, data, oneOfTwoCollected, fromSide] {
        // The gourd must already be in the scene: gourdSlot hides it, and Quest_GoldGourds claims
        // that slot first. Both slots hook the same onCollected, so both hooks have to run at the
        // pick-up.
        Gourd* gourd = mp->get<Gourd>(kGourdObject);
        startScene(*mp, "startPuzzleFetchDog");
        hookFunction(gourd, &Gourd::onCollected, zorv::Fn<void()>([mp, data, oneOfTwoCollected, fromSide] {
                         // Fixed at collection. The meadow passes whether the first wood's gourd
                         // is in, and the first wood passes true because it gets here only with
                         // the meadow's gourd, so the entries come with the second of the two.
                         if (oneOfTwoCollected) {
                             addLogbook(*mp, "DEDARUVA", "DEDARUVA_THOUGHTS");
                             addLogbook(*mp, "GIRL", "GIRL_LOSTKEYTHOUGHTS");
                         }
                         data.set("puzzleDogState", fromSide);
                     }));
    });
}

// onBattle has to store 2 before the battle's scene takes over, since the return to the meadow
// picks its branch in goldTrigonMachine by that value.
void setTrigonCallbacks(StarterCallbacks& callbacks, const zorv::Value& data) {
    callbacks.set("onRevealed", [data](const CallbackArgs&) { data.set("triangleState", 1); });
    callbacks.set("onBattle", [data](const CallbackArgs&) { data.set("triangleState", 2); });
}

// The meadow's trigon, by triangleState when the slot runs.
void goldTrigonMachine(QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    switch (intField(data, "triangleState")) {
        case 0:
            setTrigonCallbacks(*startSceneWithCallbacks(m, "startGoldMasterPuzzle"), data);
            break;
        case 2:
            if (yellowDefeated(m)) {
                startSceneWithCallbacks(m, "startGoldMasterVictory");
                nextFrame(m, [data] { data.set("triangleState", 3); });
            } else {
                startScene(m, "startGoldMasterDefeat");
                // Raised before the hint is asked for, so the first loss passes 1, not 0. The
                // state stays 2 after a loss, and the next meadow start reads the battle result
                // again.
                const int lost = intField(data, "triangleLostCount") + 1;
                data.set("triangleLostCount", lost);
                addTrigonHint(m, lost,
                              {"ARCHETYPE_GOLDTRIGONHINTONE", "ARCHETYPE_GOLDTRIGONHINTTWO",
                               "ARCHETYPE_GOLDTRIGONHINTTHREE"});
            }
            break;
        case 3:
            startSceneWithCallbacks(m, "startGoldMasterRecover");
            nextFrame(m, [data] { data.set("triangleState", 4); });
            addLogbook(m, "DUVOZIDI", "DOG_YELLOWTRIGONTHOUGHTS", false);
            // State 3 gives way to 4 on the next frame, so the recovery and this insertion belong
            // to a single start.
            mp->addQuestAfter(kPostGoldGourds, kGoldGourdsQuest);
            break;
        default:  // 1 revealed and waiting for the battle; 4 all done
            break;
    }
}

// The meadow gate, once the trigon is won.
void gateMachine(QuestManager& m, const zorv::Value& data) {
    // From a won trigon with a stored 0: the first start raises it to 1, shows the gate locked
    // without the triangle and then stores 2. The next start reads 2 and shows it locked with the
    // triangle. Once onOpened has stored 3, later starts show it unlocked, still with the
    // triangle.
    if (intField(data, "triangleState") < 3) return;
    if (intField(data, "meadowGateState") == 0) data.set("meadowGateState", 1);
    const int state = intField(data, "meadowGateState");
    const bool locked = state != 3;
    const bool showTriangle = state != 1;
    startScene(m, "startGate", locked, showTriangle);
    hookFunction(m.get<SimpleLyrecastGate>("Gate"), &SimpleLyrecastGate::onOpened,
                 zorv::Fn<void()>([data] { data.set("meadowGateState", 3); }));
    if (state == 1) data.set("meadowGateState", 2);
}

void meadowDayGroup(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    claim(slots, "goldMaster", [mp, data] { goldTrigonMachine(*mp, data); });
    claim(slots, "sheep", [mp, data] {
        startScene(*mp, intField(data, "triangleState") < 3 ? "startHideSheep" : "startHideSomeSheep");
    });
    claim(slots, "theme", [mp, data] {
        // The victory's own start still has triangleState 2, so the battle result is asked as
        // well; without it the winning return would come up in gloom.
        mp->setTheme(intField(data, "triangleState") >= 3 || yellowDefeated(*mp) ? "day" : "gloom");
    });
    claim(slots, "music", [mp] {
        if (gourdsComplete(*mp, kGold) && trigonNotCollected(*mp, kGold)) startScene(*mp, "startTriangleAmbiance");
    });
    claim(slots, "gate", [mp, data] { gateMachine(*mp, data); });
    claim(slots, "dog", [mp, data] {
        if (intField(data, "triangleState") >= 3) startScene(*mp, "startCuriousGateDog", 1);
    });
    claim(slots, "exodus", [mp, data] {
        if (intField(data, "gourdExodusState") != 0) return;
        data.set("gourdExodusState", 1);
        startScene(*mp, "startGourdExodus");
    });
}

// The two `dog` claims cannot meet: the fetching dog needs the meadow's gourd uncollected, while
// the day group needs every gold gourd, the meadow's among them.
void meadow(SetupSlots& slots, QuestManager& m, const zorv::Value& data, const zorv::Value& intro) {
    const bool meadowGourd = gourdCollected(m, kMeadow);
    if (!meadowGourd) fetchDogSlot(slots, m, data, gourdCollected(m, kFirstWood), 1);
    if (intField(intro, "dreamState") == 3 && gourdsComplete(m, kGold)) meadowDayGroup(slots, m, data);
}

void cabin(SetupSlots& slots, QuestManager& m, const zorv::Value& data, const zorv::Value& intro) {
    QuestManager* mp = &m;
    // Below 3 the dog is left unclaimed, so that GourdIntro's tutorial dog can have the slot.
    if (intField(intro, "tutorialState") == 3) {
        const bool pickedUpKey = intro.get("pickedUpKey").truthy();
        const bool doorOpened = intro.get("doorOpened").truthy();
        claim(slots, "dog", [mp, data, pickedUpKey, doorOpened] {
            if (pickedUpKey) {
                if (!doorOpened) startScene(*mp, "startKeyDog");
                return;
            }
            // The side is used once: a meadow pick-up stores 1, the next start that gets here
            // passes 1 and writes 0, and the one after that passes 0.
            startScene(*mp, "startPuzzleFetchDog", intField(data, "puzzleDogState"));
            data.set("puzzleDogState", 0);
        });
    }
    if (gourdsComplete(m, kGold) && trigonNotCollected(m, kGold))
        claim(slots, "music", [mp] { startScene(*mp, "startTriangleAmbiance"); });
}

void wolfMachine(QuestManager& m, const zorv::Value& data) {
    // A survived battle runs through two steps in one start: 2 becomes 3 here, then the branch
    // below stores 4 and plays the aftermath, so later starts do nothing. After a lost battle the
    // state stays 2 and the encounter is set up again with 2.
    if (intField(data, "wolfState") == 2 && survivedWolfBattle(m, "combatwolfupslope1")) data.set("wolfState", 3);
    const int state = intField(data, "wolfState");
    if (state <= 2) {
        auto callbacks = startSceneWithCallbacks(m, "startAmbushWolfEncounter", state);
        callbacks->set("onAmbush", [data](const CallbackArgs&) { data.set("wolfState", 1); });
        callbacks->set("onBattle", [data](const CallbackArgs&) { data.set("wolfState", 2); });
    } else if (state == 3) {
        data.set("wolfState", 4);
        startScene(m, "startPostWolfEncounter");
    }
}

void firstWood(SetupSlots& slots, QuestManager& m, const zorv::Value& data, const zorv::Value& intro) {
    QuestManager* mp = &m;
    const bool meadowGourd = gourdCollected(m, kMeadow);
    const bool woodGourd = gourdCollected(m, kFirstWood);
    if (meadowGourd && !woodGourd) {
        fetchDogSlot(slots, m, data, true, 2);
    } else {
        claim(slots, "dog", [mp, intro] {
            if (intro.get("pickedUpKey").truthy()) startScene(*mp, "startKeyDog", intro.get("doorOpened").truthy());
        });
    }
    claim(slots, "wolf", [mp, data] { wolfMachine(*mp, data); });
    // The test sits inside the lambda, so this slot is held even when nothing is started. The
    // cabin tests before claiming and leaves its slot open to other quests.
    claim(slots, "music", [mp] {
        if (gourdsComplete(*mp, kGold) && trigonNotCollected(*mp, kGold)) startScene(*mp, "startTriangleAmbiance");
    });
}

void wolfMusic(SetupSlots& slots, QuestManager& m) {
    QuestManager* mp = &m;
    claim(slots, "music", [mp] {
        if (!gourdsComplete(*mp, kGold)) startScene(*mp, "startWolfMusic");
    });
}

void mushrooms(SetupSlots& slots, QuestManager& m) {
    QuestManager* mp = &m;
    claim(slots, "mushrooms", [mp] {
        if (!trigonCollected(*mp, kMeadow)) startScene(*mp, "startMushrooms");
    });
}

}  // namespace

void Quest_GoldGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kGoldGourdsQuest);
    // Runs at every collection over saved progress, so it may fill only the fields that are
    // missing.
    giveDefaults(data, {{"triangleState", 0},
                        {"triangleLostCount", 0},
                        {"meadowGateState", 0},
                        {"gourdExodusState", 0},
                        {"wolfState", 0},
                        {"puzzleDogState", 0}});
    const zorv::Value intro = peekQuestData(manager, kGourdIntro);
    QuestManager* mp = &manager;

    if (sceneAmong(scene, {kMeadow, "cabin", kFirstWood, "upslopewoods2", "upslopewoods4"})) gourdSlot(slots, manager, scene);
    if (scene == kMeadow) {
        meadow(slots, manager, data, intro);
    } else if (scene == "cabin") {
        cabin(slots, manager, data, intro);
    } else if (scene == kFirstWood) {
        firstWood(slots, manager, data, intro);
    } else if (scene == "upslopewoods2") {
        wolfMusic(slots, manager);
    } else if (scene == "upslopewoods3") {
        wolfMusic(slots, manager);
        mushrooms(slots, manager);
        claim(slots, "treeHouse", [mp] { startScene(*mp, "startDecodedTreeHouse"); });
    } else if (scene == "upslopewoods4") {
        mushrooms(slots, manager);
        // Held so that the megatome chapter's rainbow hiding stays out.
        claim(slots, "rainbows", [] {});
    }
}

}  // namespace lyrecast
