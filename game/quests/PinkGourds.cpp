/*
 * Runs the bright-moon chapter: the pink gourds, the trigon battle they lead to, and the scenes
 * around the lake that follow. Each collection fills in defaults, mends triangleState, updates the
 * bright dog's stage and then claims slots by scene and moon. The battle is carried by
 * triangleState: the puzzle (0) moves to 1 when the battle starts, the next collection in the
 * island cave turns that into 2 (lost) or 3 (won), and brisklywalking moves 3 to 4. The believe
 * scene passes from lakeshorelake to brisklywalking in the same way through believeStage.
 */
#include "game/quests/PinkGourds.h"

#include <string>

#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/quests/GourdKit.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kPink = "pink";
constexpr const char* kIslandCave = "islandcave";

// True only between the last pink gourd and the first share of the pink trigon; the music and the
// exodus both depend on it.
bool pinkTrigonWaits(QuestManager& m) { return gourdsComplete(m, kPink) && trigonNotCollected(m, kPink); }

// The gold pedestal of the trigon grove is lit (no grove branch: not lit).
bool goldPedestalLit(QuestManager& m) {
    return m.runtime().engine().persistence().sceneBranch("summittowercaves").get("goldActive").truthy();
}

// State 1 means a battle was begun and its outcome not yet read. It has to be saved before the
// hero leaves for the battle, because the island cave's next collection judges the outcome from
// it.
void onBattleToOne(StarterCallbacks& callbacks, const zorv::Value& data) {
    callbacks.set("onBattle", [data](const CallbackArgs&) { data.set("triangleState", 1); });
}

// A saved triangleState that is no state of the trigon (0 to 4) reads as 0,
// the puzzle again; the gourds and a trigon already counted stay as they
// are. The mend is saved, so it is logged once.
void mendPinkTriangleState(QuestManager& m, const zorv::Value& data) {
    const zorv::Value saved = data.get("triangleState");
    if (saved.isNumber()) {
        const double v = saved.asNumber();
        // The range is tested before the cast, since converting a double that does not fit an int
        // is undefined. 3 passes; 2.5 fails the whole-number test and 7 the range test, so both
        // are reset.
        if (v >= 0 && v <= 4 && v == static_cast<int>(v)) return;
    }
    m.runtime().log().write("quest", std::string(kPinkGourdsQuest) + ": triangleState " + saved.toString() +
                                         " is no state of the pink trigon; reading 0");
    data.set("triangleState", 0);
}

// The island cave, at collection: the trigon, the battle's outcome, or the
// defeat shown again after a resumed loss.
void islandCave(QuestManager& m, const zorv::Value& data) {
    // Stays null where no battle can begin from here (victory, or states 3 and 4), and then
    // nothing is hooked at the end.
    std::shared_ptr<StarterCallbacks> callbacks;
    switch (intField(data, "triangleState")) {
        case 0:
            callbacks = startSceneWithCallbacks(m, "startGoldMasterPuzzle");
            break;
        case 1:
            if (persistedHearts(m) <= 0) {
                // Moving to 2 at once means that coming back to the cave shows the defeat again
                // without counting the same loss twice.
                data.set("triangleState", 2);
                callbacks = startSceneWithCallbacks(m, "startGoldMasterDefeat");
                // The count is raised before it picks the hint: the first loss gives 0 + 1 = 1 and
                // the first entry, the second loss the second entry, and later losses add none.
                const int lost = intField(data, "triangleLostCount") + 1;
                data.set("triangleLostCount", lost);
                addTrigonHint(m, lost, {"ARCHETYPE_BRIGHTTRIGONHINTONE", "ARCHETYPE_BRIGHTTRIGONHINTTWO"});
            } else {
                data.set("triangleState", 3);
                startSceneWithCallbacks(m, "startGoldMasterVictory");
            }
            break;
        case 2:
            // Resumed after a loss: the hero still lies beaten before the trigon.
            callbacks = startSceneWithCallbacks(m, "startGoldMasterDefeat");
            break;
        default:  // 3 and 4: the trigon is collected
            break;
    }
    // Hooked after a defeat as well as for the puzzle, so a rematch goes from 2 back to 1 and is
    // judged like the first battle.
    if (callbacks) onBattleToOne(*callbacks, data);
}

void stoneShelter(SetupSlots& slots, QuestManager& m) {
    QuestManager* mp = &m;
    const bool brightMoon = moonSegment(m) == kBrightMoon;
    const bool collected = gourdCollected(m, "secret2_stoneshelter");
    // The musician stays away while the bright-moon gourd waits.
    if (brightMoon && !collected) claim(slots, "pell", [] {});
    // Butterflies show only at the bright moon once this shelter's gourd is collected; otherwise
    // the starter still runs, with false.
    const bool visible = brightMoon && collected;
    claim(slots, "butterflies", [mp, visible] { startScene(*mp, "startButterflies", visible); });
}

void lakePedestal(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    // Progress is read when the slot runs. The gourds are tested first, so the pedestal stays in
    // its early form until the pink gourds are complete, whatever the trigon's state.
    claim(slots, "goldMaster", [mp] {
        if (!gourdsComplete(*mp, kPink))
            startScene(*mp, "startPreGoldMasterPuzzle");
        else if (trigonCollected(*mp, kIslandCave))
            startScene(*mp, "startPostGoldMaster");
        else
            startSceneWithCallbacks(*mp, "startGoldMasterPuzzle");
    });
    // State and moon are checked at collection, the waiting trigon only when the slot runs. If the
    // trigon does not wait yet, the state stays 0 and a later visit can still play the exodus;
    // once started it is saved as 1 and does not return.
    if (intField(data, "gourdExodusState") == 0 && moonSegment(m) == kBrightMoon)
        claim(slots, "exodus", [mp, data] {
            if (!pinkTrigonWaits(*mp)) return;
            data.set("gourdExodusState", 1);
            startScene(*mp, "startGourdExodus");
        });
}

void pinkLake(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    claim(slots, "shore", [mp, data] {
        // Peeking leaves GourdIntro's record uncreated when the save has none; the key then reads
        // as not picked up and the shore exit is set up.
        const bool pickedUpKey = peekQuestData(*mp, "GourdIntro").get("pickedUpKey").truthy();
        if (intField(data, "believeStage") == 0 && pickedUpKey && trigonComplete(*mp, "gold")) {
            // The stage moves on only when onBelieve fires, so leaving before that offers the
            // scene again on the next visit.
            startSceneWithCallbacks(*mp, "startBelieve")->set("onBelieve", [data](const CallbackArgs&) {
                data.set("believeStage", 1);
            });
        } else {
            startScene(*mp, "startShoreExit");
        }
    });
}

void briskWalk(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    claim(slots, "shore", [mp] { startScene(*mp, "startShoreExit"); });
    if (intField(data, "believeStage") == 1)
        claim(slots, "believe", [mp, data] {
            startScene(*mp, "startBelieve");
            // Saved as soon as the scene starts, unlike the lake's half, so it plays once even if
            // the hero leaves in the middle.
            data.set("believeStage", 2);
        });
    claim(slots, "goldMaster", [mp, data] {
        // Only a victory not yet followed up gets the recovery. Moving to 4 keeps it from playing
        // again, and also ends the dog stage reset made at each collection while the state is 3.
        if (intField(data, "triangleState") != 3) return;
        data.set("triangleState", 4);
        startScene(*mp, "startGoldMasterRecover");
    });
}

}  // namespace

void Quest_PinkGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kPinkGourdsQuest);
    giveDefaults(data, {{"believeStage", 0}, {"triangleState", 0}, {"gourdExodusState", 0}, {"triangleLostCount", 0}});
    // Comes before every other use of triangleState, so the code below meets only whole numbers
    // from 0 to 4.
    mendPinkTriangleState(manager, data);
    zorv::Value common = manager.runtime().engine().persistence().common();
    // State 3 takes precedence, so the cabin cannot set stage 6 until the recovery in
    // brisklywalking has moved the state to 4. A victory found by islandCave further down sets 3
    // after this test, so the reset first happens at the next collection.
    if (intField(data, "triangleState") == 3)
        common.set(kBrightDogStageKey, 0);
    else if (scene == "cabin" && trigonCollected(manager, kIslandCave))
        common.set(kBrightDogStageKey, 6);

    QuestManager* mp = &manager;
    const bool brightMoon = moonSegment(manager) == kBrightMoon;
    if (sceneAmong(scene, {"mountainlakeshore", "secret2_stoneshelter", "hugetree", "lakeshorebunnystraightaway",
                      "lakeshorelake"}))
        claimMoonGourd(slots, manager, scene, kBrightMoon);
    // The slot is claimed by moon and scene alone; when it runs without a waiting trigon it starts
    // nothing.
    if (brightMoon && sceneAmong(scene, {"lakecrosspedestal", kIslandCave, "brisklywalking", "lakeshorelake",
                                    "lakeshorebunnystraightaway", "waterfalls", "mountainlakeshore", "hugetree"}))
        claim(slots, "music", [mp] {
            if (pinkTrigonWaits(*mp)) startScene(*mp, "startPinkTrigonAmbiance");
        });
    if (brightMoon && goldPedestalLit(manager) &&
        sceneAmong(scene, {"brisklywalking", "waterfalls", "hugetree", "secret3_hollowtree", "homecoming"}))
        claim(slots, "dog", [mp] { startScene(*mp, "startBrightMoonDog"); });

    // Unlike the other scenes, the cave claims no slots in its branch: its starters run right here
    // during collection, and the battle's outcome is settled at the same time.
    if (scene == kIslandCave)
        islandCave(manager, data);
    else if (scene == "secret2_stoneshelter")
        stoneShelter(slots, manager);
    else if (scene == "lakecrosspedestal")
        lakePedestal(slots, manager, data);
    else if (scene == "lakeshorelake")
        pinkLake(slots, manager, data);
    else if (scene == "brisklywalking")
        briskWalk(slots, manager, data);
}

}  // namespace lyrecast
