/*
 * Runs the chapter of the storm, the lost key and the dream. At collection Quest_GourdIntro takes
 * a snapshot of the gourd and trigon statistics, moves the tutorial on, claims the slots that many
 * scenes share and then calls the helper of the current scene. The claimed lambdas run later, and
 * their callbacks write flags into the quest data that other scenes read: the key picked up at the
 * lake changes the dialog in the estate and the dog and girl in the woods. The order of reads and
 * writes matters most in the estate, where one slot rewrites dreamState during the start.
 */
#include "game/quests/GourdIntro.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/Engine.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace {

// The scenes of the storm's weather, sky and ambiance.
constexpr std::array<const char*, 6> kHomeRegion = {"mountainmeadow", "cabin",         "upslopewoods1",
                                                    "upslopewoods2",  "upslopewoods3", "upslopewoods4"};
// The scenes where the storm or the rain falls.
constexpr std::array<const char*, 5> kRainScenes = {"upslopewoods3", "upslopewoods2", "upslopewoods1", "cabin",
                                                    "mountainmeadow"};
// The moon-phase scenes that play the dawn music outside the dark and the
// bright moon.
constexpr std::array<const char*, 11> kDawnScenes = {
    "mountaintop",   "mountainside",   "secret1_footofmountain", "mountainlakeshore", "lakeshorebunnystraightaway",
    "brisklywalking", "lakeshorelake", "waterfalls",             "hugetree",          "homecoming",
    "summittemple7"};


// What the chapter's conditions read from the statistics.
struct Progress {
    bool threeGourds = false;   // the gourds of the meadow, the cabin and the first wood
    bool fiveGourds = false;    // every gold gourd
    bool meadowTrigon = false;  // the meadow's trigon is won
    // Kept apart from threeGourds because this gourd alone moves tutorialState from 1 to 2 and
    // turns the storm into rain.
    bool cabinGourd = false;

    // Lambdas copy the result, so a gourd collected during a scene changes their choices only from
    // the next start on.
    static Progress now(QuestManager& m) {
        const auto stats = getStats(m.runtime());
        Progress p;
        p.cabinGourd = stats->isGourdCompleted("cabin");
        p.threeGourds = stats->isGourdCompleted("mountainmeadow") && p.cabinGourd &&
                        stats->isGourdCompleted("upslopewoods1");
        // Compared with 1 because the value is a fraction: four of the five gold gourds would give
        // 0.8.
        p.fiveGourds = stats->getGourdPercentage("gold") >= 1;
        p.meadowTrigon = stats->isTriangleCompleted("mountainmeadow");
        return p;
    }
};

bool flag(const zorv::Value& data, const char* field) { return data.get(field).truthy(); }

// The value is fixed when the callback is made, not when it fires. Only the pointer to the field
// name is kept, so pass a string literal or another string that outlives the callback.
CallbackRoutine setter(zorv::Value data, const char* field, zorv::Value value) {
    return CallbackRoutine([data, field, value](const CallbackArgs&) { data.set(field, value); });
}

void addEntry(QuestManager& m, const char* book, const char* entry) {
    addLogBookEntry(m.runtime().engine(), book, entry);
}

// Either tutorial's onOpenMegatome ends the tutorials.
void megatomeTutorial(QuestManager& m, const zorv::Value& data, const char* starter) {
    startSceneWithCallbacks(m, starter)->set("onOpenMegatome", setter(data, "tutorialState", 3));
}

// ---- the chapter frame on the narrator's stage
void archetype(SetupSlots& slots, QuestManager& m, const zorv::Value& data, const Progress& p) {
    QuestManager* mp = &m;
    claim(slots, "archetype", [mp, data, p] {
        // Moves at most one step per start. The first visit plays the intro and stores 1; visits
        // then do nothing until the meadow's trigon is won, when the outro plays and stores 2. The
        // start after that plays the trifecta intro, and from 3 on nothing is left.
        switch (intField(data, "archetypeState")) {
            case 0:
                startScene(*mp, "startGourdIntro");
                data.set("archetypeState", 1);
                break;
            case 1:
                if (!p.meadowTrigon) break;
                startScene(*mp, "startGourdOutro");
                data.set("archetypeState", 2);
                break;
            case 2:
                startScene(*mp, "startTrifectaIntro");
                data.set("archetypeState", 3);
                break;
            default:
                break;
        }
    });
}

void meadow(SetupSlots& slots, QuestManager& m, const Progress& p) {
    QuestManager* mp = &m;
    claim(slots, "music", [mp] { startScene(*mp, "startUnsettledMood"); });
    claim(slots, "vododazuz", [] {});  // no story girl in the meadow
    claim(slots, "mushrooms", [mp, p] {
        if (!p.meadowTrigon) startScene(*mp, "startMushrooms");
    });
}

void cabin(SetupSlots& slots, QuestManager& m, const zorv::Value& data, const Progress& p) {
    QuestManager* mp = &m;
    // Handled at collection, outside any slot, so it does not depend on which quest wins the
    // cabin's slots. The flag is cleared even when the key is already found and the clue is no
    // longer wanted.
    if (flag(data, "doDreamClue")) {
        data.set("doDreamClue", false);
        if (!flag(data, "pickedUpKey")) addEntry(m, "ARCHETYPE", "ARCHETYPE_LOSTKEYCLUE");
    }
    if (flag(data, "pickedUpKey") && !p.fiveGourds) addEntry(m, "DEDARUVA", "DEDARUVA_FOUNDKEYTHOUGHTS");

    claim(slots, "lyrecastTutorial", [mp, data] {
        switch (intField(data, "tutorialState")) {
            case 0: startScene(*mp, "startNonInteractiveTadpoles"); break;
            case 1: megatomeTutorial(*mp, data, "startLyrecastTutorial"); break;
            case 2: megatomeTutorial(*mp, data, "startMegatomeTutorial"); break;
            default: break;
        }
    });
    claim(slots, "dog", [mp, data, p] {
        const int tutorial = intField(data, "tutorialState");
        if (tutorial == 1) {
            startScene(*mp, "startTutorialDuvozidi");
        } else if (tutorial == 2) {
            // The dog's walk to the girl spans three scenes: the cheer in the estate stores 1,
            // this slot stores 2, and the first wood plays the move and stores 3. At 3 the cabin
            // shows no dog here, because the first wood keeps it beside her.
            const int toGirl = intField(data, "dogToGirlState");
            if (toGirl == 1) {
                startScene(*mp, "startUpslope1Duvozidi");
                data.set("dogToGirlState", 2);
            } else if (toGirl == 0) {
                startScene(*mp, p.threeGourds ? "startCabinDuvozidi" : "startWellDuvozidi");
            }
        }
    });
    claim(slots, "vododazuz", [mp, data, p] {
        // With the key found and a gold gourd still missing, neither branch applies: the girl is
        // then at the first wood's lake, set up by firstWood.
        if (!flag(data, "pickedUpKey") && p.threeGourds)
            startScene(*mp, "startWellVododAzuz", "GIRL_LOSTKEY");
        else if (p.fiveGourds)
            startScene(*mp, "startRockVododAzuz", "GIRL_CABINSHEEP", false);
    });
    claim(slots, "sheep", [mp, p] {
        if (p.fiveGourds) startScene(*mp, "startSheep");
    });
    claim(slots, "music", [mp, data, p] {
        // Read before it is cleared below, so only the first cabin start after going inside counts
        // as coming out. The clearing stands outside the gourd test, so a stale flag does not
        // outlast the third gourd.
        const bool comingOut = flag(data, "inEstate");
        if (!p.threeGourds)
            startSceneWithCallbacks(*mp, "startCabinMusic", comingOut)
                ->set("onEnterCabin", setter(data, "inEstate", true));
        if (comingOut) data.set("inEstate", false);
    });
}

// The waking machine of the cabin interior.
void wakeInEstate(QuestManager& m, const zorv::Value& data, int dreamState) {
    auto killer = m.runtime().setupObject<RezuzeKiller>(RezuzeKiller::kPackage);
    const bool wakeUp = killer->shouldWakeUp();
    const bool unconscious = killer->shouldUnconscious();
    // Comes first, so an unconscious hero overrides a pending dream or waking. Otherwise the dream
    // takes two starts: with 1 the cutscene plays and 2 is stored, and the next estate start wakes
    // the hero and stores 3. The lake's callbacks store 2 directly and so skip the cutscene.
    if (unconscious) {
        startScene(m, "startUnconsciousRezuze");
        data.set("dreamState", 3);
    } else if (dreamState == 2 || wakeUp) {
        // The cheer happens on the first waking with the key in hand; didDedaruvaCheer stops a
        // repeat, which would also send the dog back to the beginning of its walk.
        const bool cheer = flag(data, "pickedUpKey") && !flag(data, "didDedaruvaCheer");
        startScene(m, "startWakingRezuze", flag(data, "dedaruvaInCabin"), cheer, cheer, flag(data, "dreamLeft"));
        if (cheer) {
            data.set("didDedaruvaCheer", true);
            data.set("dogToGirlState", 1);
        }
        data.set("dreamState", 3);
    } else if (dreamState == 1) {
        startScene(m, "startDreamCutscene", "estate");
        // Waits a frame, so a slot of this same start that reads the data itself still finds 1.
        nextFrame(m, [data] { data.set("dreamState", 2); });
    }
    // Only after both answers have been read and used; left standing, they would drive the next
    // estate start as well.
    if (wakeUp || unconscious) killer->reset();
}

// `dreamState` and `tutorialState` as the collection found them: the waking
// machine changes the first while the other slots of the start read it.
void estate(SetupSlots& slots, QuestManager& m, const zorv::Value& data, const Progress& p) {
    QuestManager* mp = &m;
    const int dreamState = intField(data, "dreamState");
    const int tutorialState = intField(data, "tutorialState");
    const bool dreaming = dreamState == 1;

    claim(slots, "leftChair", [mp, data, p, dreaming] {
        if (dreaming) return;
        // The first match wins, so later progress hides earlier talk: with five gourds the sheep
        // dialog is used even if the key was never found, and three gourds without the key give
        // the lost key dialog.
        const char* dialog = p.fiveGourds                 ? "DEDARUVA_CABINSHEEP"
                             : flag(data, "pickedUpKey") ? "DEDARUVA_FOUNDKEY"
                             : p.threeGourds             ? "DEDARUVA_LOSTKEY"
                                                         : "DEDARUVA_STORM";
        // Turned into a std::string so that the text is compared; two `const char*` would compare
        // addresses.
        if (std::string(dialog) != "DEDARUVA_LOSTKEY") {
            startScene(*mp, "startLeftDedaruvaChair", dialog);
            return;
        }
        startScene(*mp, "startLostKeyDedaruva", dialog);
        data.set("doDreamClue", true);
        // The hook needs the character that the starter above sets up, so it must come after it.
        // The story can be heard again, and lostKeyDedaruva keeps the entries to the first time.
        hookFunction(mp->get<TravellerDedaruva>("Dedaruva"), &TravellerDedaruva::onStoryDone,
                     zorv::Fn<void()>([mp, data] {
                         if (flag(data, "lostKeyDedaruva")) return;
                         data.set("lostKeyDedaruva", true);
                         addEntry(*mp, "DEDARUVA", "DEDARUVA_LOSTKEYTHOUGHTS");
                         addEntry(*mp, "ARCHETYPE", "ARCHETYPE_LOSTKEYTHOUGHTS");
                     }));
    });
    claim(slots, "rightChair", [mp, data, p, dreaming] {
        if (dreaming || !p.threeGourds) return;
        const bool pickedUpKey = flag(data, "pickedUpKey");
        // Between finding the key and winning the meadow's trigon the chair is only for sitting.
        // Before the key, and again after the trigon, it offers the dream.
        if (pickedUpKey && !p.meadowTrigon) {
            startScene(*mp, "startRightSittableChair");
            return;
        }
        startSceneWithCallbacks(*mp, "startRightSittableDreamChair", pickedUpKey, true)
            ->set("onDream", CallbackRoutine([mp, data](const CallbackArgs&) {
                      // Makes the next estate start play the dream cutscene. Dreaming again is
                      // fine for the list, since adding a quest it already holds changes nothing.
                      data.set("dreamState", 1);
                      mp->getData("ChaseTheBoor").set("doTopWarp", true);
                      mp->addQuest("PinkGourds");
                      mp->addQuest("BlueGourds");
                  }));
    });
    claim(slots, "vododazuz", [mp, p, dreaming] {
        if (!p.threeGourds && !dreaming) startScene(*mp, "startRightChairVododAzuz", "GIRL_STORM");
    });
    // Uses the value from collection on purpose: Quest_GourdIntro stores 1 after the claims of the
    // first estate start, so a lambda reading the data would miss the 0 and leave the dog out.
    claim(slots, "dog", [mp, tutorialState] {
        if (tutorialState == 0) startScene(*mp, "startSittingDog");
    });
    // An empty claim still takes the slot, which keeps quests asked later from filling it.
    claim(slots, "megatome", [] {});  // the megatome's exit set piece never runs again
    claim(slots, "outro", [] {});
    claim(slots, "dream", [mp, data, dreamState] { wakeInEstate(*mp, data, dreamState); });
    claim(slots, "music", [mp, p, dreaming] {
        const int moon = mp->runtime().engine().moonSegment();
        // Awake with three gourds, the cabin music plays at any moon; in the dream it plays only
        // at segment 0 or 4, and at other segments neither starter runs. Awake with fewer gourds,
        // the unsettled mood is stopped.
        if (p.threeGourds && (moon == 0 || moon == 4 || !dreaming))
            startScene(*mp, "startCabinMusic");
        else if (!dreaming)
            startScene(*mp, "startUnsettledMoodStop");
    });
}

void firstWood(SetupSlots& slots, QuestManager& m, const zorv::Value& data, const Progress& p) {
    QuestManager* mp = &m;
    if (!flag(data, "warpedIn")) {
        claim(slots, "music", [mp] { startScene(*mp, "startUnsettledMood"); });
        claim(slots, "warp", [mp] { startScene(*mp, "startWarpIntro"); });
        // Set at collection and not in the slot, so the warp intro is claimed for one start only.
        data.set("warpedIn", true);
    }
    claim(slots, "door", [mp, data] {
        if (flag(data, "doorOpened")) {
            startScene(*mp, "startOpenDoor");
            return;
        }
        startScene(*mp, "startTourDoor");
        hookFunction(mp->getRezuze(), &TravellerRezuze::onOpenDoor,
                     zorv::Fn<void()>([data] { data.set("doorOpened", true); }));
    });
    claim(slots, "doorKey", [mp] { startScene(*mp, "startMissingKey"); });
    claim(slots, "vododazuz", [mp, data, p] {
        if (flag(data, "pickedUpKey") && !p.fiveGourds) startScene(*mp, "startLakeVododAzuz", "GIRL_FOUNDKEY");
    });
    claim(slots, "dog", [mp, data] {
        const int toGirl = intField(data, "dogToGirlState");
        if (toGirl == 2) {
            startScene(*mp, "startMoveToGirlDuvozidi");
            data.set("dogToGirlState", 3);
        } else if (toGirl == 3) {
            startScene(*mp, "startGirlDuvozidi");
        }
    });
    claim(slots, "lyrecastTutorial", [mp, data] {
        // Covers a hero who left the cabin without opening the megatome: the state stays 2 until
        // onOpenMegatome stores 3.
        if (intField(data, "tutorialState") == 2) megatomeTutorial(*mp, data, "startMegatomeTutorial");
    });
}

void introLake(SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    if (!flag(data, "pickedUpKey")) {
        claim(slots, "key", [mp, data] {
            auto callbacks = startSceneWithCallbacks(*mp, "startKey");
            callbacks->set("onPickedUpKey", setter(data, "pickedUpKey", true));
            callbacks->set("onTransitionToA", setter(data, "dreamState", 2));
        });
    } else if (getStats(m.runtime())->getTrianglePercentage("gold") <= 0) {
        claim(slots, "chair", [mp, data] {
            startSceneWithCallbacks(*mp, "startChair")->set("onTransitionToA", setter(data, "dreamState", 2));
        });
    }
}

}  // namespace

void Quest_GourdIntro(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    QuestManager* mp = &manager;
    const zorv::Value data = manager.getData(kGourdIntroQuest);
    giveDefaults(data, {{"tutorialState", 0},
                        {"archetypeState", 0},
                        {"dreamState", 0},
                        {"pickedUpKey", false},
                        {"doorOpened", false},
                        {"warpedIn", false},
                        {"lostKeyDedaruva", false},
                        {"doDreamClue", false},
                        {"didDedaruvaCheer", false},
                        {"dogToGirlState", 0},
                        {"inEstate", false},
                        {"dedaruvaInCabin", true},
                        {"dreamLeft", false}});

    // Song mode stays open in every scene once its tutorial has begun.
    const int tutorial = intField(data, "tutorialState");
    if (tutorial == 2 || tutorial == 3) LyrecastMode::of(manager.runtime())->unlockLyrecastMode();
    const Progress p = Progress::now(manager);
    // Written before the slots run, so the cabin's tutorial and dog already see 2 on this start,
    // while the local `tutorial` keeps the 1 it was read with.
    if (tutorial == 1 && p.cabinGourd) data.set("tutorialState", 2);
    if (scene == "estate") manager.addQuest("GoldGourds");

    if (!isSideB(scene))
        claim(slots, "theme", [mp, p] { mp->setTheme(p.meadowTrigon ? "day" : "gloom"); });
    if (among(kHomeRegion, scene)) {
        claim(slots, "sky", [mp, p] {
            if (p.fiveGourds && !p.meadowTrigon) startScene(*mp, "startFiveGourdSky");
        });
        // upslopewoods4 belongs to the home region but not to kRainScenes, so it gets the quiet
        // forest from the start.
        const bool calm = p.fiveGourds || scene == "upslopewoods4";
        claim(slots, "ambiance", [mp, calm] {
            if (calm)
                mp->setAmbiance("env", "envForestQuiet");
            else
                mp->setAmbiance("envStorm", "envRain");
        });
    }
    const int moon = manager.runtime().engine().moonSegment();
    if (moon != 0 && moon != 4 && among(kDawnScenes, scene))
        claim(slots, "music", [mp] { startScene(*mp, "startPinkDawnMusic"); });

    if (scene == "archetype") {
        archetype(slots, manager, data, p);
    } else if (scene == "mountainmeadow") {
        meadow(slots, manager, p);
    } else if (scene == "cabin") {
        cabin(slots, manager, data, p);
    } else if (scene == "estate") {
        estate(slots, manager, data, p);
    } else if (scene == "upslopewoods1") {
        firstWood(slots, manager, data, p);
    } else if (scene == "upslopewoods4") {
        claim(slots, "tongue", [] {});  // no tongue bridge in this chapter
    } else if (scene == "lakeshorelake") {
        introLake(slots, manager, data);
    } else if (scene == "mountainmeadowback") {
        claim(slots, "music", [mp] { startScene(*mp, "startSecretMusic"); });
        claim(slots, "moonMagic", [mp] { startScene(*mp, "startMoonMagic"); });
    } else if (scene == "mountainside") {
        if (!flag(data, "pickedUpKey")) claim(slots, "keyThoughts", [mp] { startScene(*mp, "startKeyThoughts"); });
    } else if (scene == "homecoming") {
        // Written at collection without a claim, replacing whatever was stored, even a 3 from an
        // earlier waking, so the next estate start plays the cutscene again.
        data.set("dreamState", 1);  // any entry into homecoming makes the hero a dreamer
    }

    if (among(kRainScenes, scene)) {
        // The second wood's storm takes its rain and its first bolt's timing.
        const bool secondWood = scene == "upslopewoods2";
        // Goes from storm to rain with the cabin's gourd and ends with the fifth gold gourd, even
        // before the trigon is won, in step with the calm ambiance above.
        claim(slots, "rain", [mp, p, secondWood] {
            if (p.meadowTrigon) return;
            if (!p.cabinGourd && secondWood)
                startScene(*mp, "startStorm", true, false);
            else if (!p.cabinGourd)
                startScene(*mp, "startStorm");
            else if (!p.fiveGourds)
                startScene(*mp, "startRain");
        });
    }
    // After the claims: the first estate start of the chapter begins the tutorials.
    if (scene == "estate" && tutorial == 0 && intField(data, "tutorialState") == 0) data.set("tutorialState", 1);
}

}  // namespace lyrecast
