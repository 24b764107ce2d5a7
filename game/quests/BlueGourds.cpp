#include "game/quests/BlueGourds.h"

#include "engine/Audio.h"
#include "engine/Entity.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/quests/GourdKit.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kBlue = "blue";

bool blueTrigonWaits(QuestManager& m) { return gourdsComplete(m, kBlue) && trigonNotCollected(m, kBlue); }

void startDarkMoonSong(Runtime& rt, const zorv::Entity& song) {
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.loadSounds(kDarkMoonSongBank);
    audio.playEvent(kDarkMoonSongEvent, song.worldPosition());
}

// The huge tree's trigon, by triangleState when the slot runs.
void blueTrigonMachine(QuestManager& m, const zorv::Value& data) {
    std::shared_ptr<StarterCallbacks> callbacks;
    bool revealable = false;
    switch (intField(data, "triangleState")) {
        case 0:
        case 1:
            if (moonSegment(m) != kDarkMoon) return;
            callbacks = startSceneWithCallbacks(m, "startGoldMasterPuzzle");
            revealable = true;
            break;
        case 2:  // back from the battle: the hearts tell its outcome
            if (persistedHearts(m) > 0) {
                data.set("triangleState", 4);
                startSceneWithCallbacks(m, "startGoldMasterVictory");
            } else {
                data.set("triangleState", 3);
                callbacks = startSceneWithCallbacks(m, "startGoldMasterDefeat");
                const int lost = intField(data, "triangleLostCount") + 1;
                data.set("triangleLostCount", lost);
                addTrigonHint(m, lost, {"ARCHETYPE_DARKTRIGONHINTONE", "ARCHETYPE_DARKTRIGONHINTTWO"});
            }
            break;
        case 3:  // a reload after the loss: she lies there again, the loss counted once already
            callbacks = startSceneWithCallbacks(m, "startGoldMasterDefeat");
            break;
        case 4:
            startSceneWithCallbacks(m, "startGoldMasterRecover");
            data.set("triangleState", 5);
            break;
        default:  // 5: the tree stays split
            startSceneWithCallbacks(m, "startPostGoldMaster");
            break;
    }
    if (!callbacks) return;
    if (revealable) callbacks->set("onRevealed", [data](const CallbackArgs&) { data.set("triangleState", 1); });
    callbacks->set("onBattle", [data](const CallbackArgs&) { data.set("triangleState", 2); });
}

// A saved triangleState that is no state of the trigon (0 to 5) reads as 0,
// the puzzle again; the gourds and a trigon already counted stay as they
// are. The mend is saved, so it is logged once.
void mendTriangleState(QuestManager& m, const zorv::Value& data) {
    const zorv::Value saved = data.get("triangleState");
    if (saved.isNumber()) {
        const double v = saved.asNumber();
        if (v >= 0 && v <= 5 && v == static_cast<int>(v)) return;
    }
    m.runtime().log().write("quest", std::string(kBlueGourdsQuest) + ": triangleState " + saved.toString() +
                                         " is no state of the blue trigon; reading 0");
    data.set("triangleState", 0);
}

void hugeTree(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    const bool complete = gourdsComplete(m, kBlue);
    claim(slots, "goldMaster", [mp, data] {
        if (gourdsComplete(*mp, kBlue)) blueTrigonMachine(*mp, data);
    });
    // No ghoul haunting while the blue trigon's story runs.
    const int state = intField(data, "triangleState");
    if (state != 0 && state != 5) claim(slots, "haunting", [] {});
    // The boor chase keeps away from the tree once the gourds are in.
    if (complete) claim(slots, "boor", [] {});
    if (intField(data, "gourdExodusState") == 0 && moonSegment(m) == kDarkMoon)
        claim(slots, "exodus", [mp, data] {
            if (!blueTrigonWaits(*mp)) return;
            data.set("gourdExodusState", 1);
            startScene(*mp, "startGourdExodus");
        });
}

}  // namespace

void Quest_BlueGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kBlueGourdsQuest);
    giveDefaults(data, {{"triangleState", 0}, {"gourdExodusState", 0}, {"triangleLostCount", 0}});
    mendTriangleState(manager, data);
    Runtime& rt = manager.runtime();
    const bool darkMoon = moonSegment(manager) == kDarkMoon;

    if (darkMoon && intField(data, "triangleState") != 2)
        if (const zorv::Entity* song = rt.scene().find(kDarkMoonSongEntity)) startDarkMoonSong(rt, *song);
    if (darkMoon &&
        sceneAmong(scene, {"hugetree", "waterfalls", "summittemple7", "homecoming", "brisklywalking", "lakeshorelake",
                           "lakeshorebunnystraightaway"}) &&
        blueTrigonWaits(manager))
        startScene(manager, "startBlueTrigonAmbiance");

    if (sceneAmong(scene, {"mountainside", "secret1_footofmountain", "brisklywalking", "waterfalls", "mountaintop"}))
        claimMoonGourd(slots, manager, scene, kDarkMoon);
    if (scene == "mountainlakeshore")
        claim(slots, "ducks", [] {});  // the boor chase's swimming ducks stay out
    else if (scene == "hugetree")
        hugeTree(slots, manager, data);
}

}  // namespace lyrecast
