/*
 * Splits each scene start into collection, done in the entry routine at the end, and slot routines
 * that run later. Collection fills in the saved data, reads whether the gold pedestal is lit,
 * tries to claim the haunting and records progress tied to entering a scene; then one routine for
 * the scene, where there is one, claims its slots. Those slots capture a copy of the Call, so both
 * flags in it must be set before the scene routine is called. The scenes are linked mainly through
 * dogState: one scene writes where the dog or the hero has been, and the next picks its dog from
 * that number.
 */
#include "game/quests/PostGoldGourds.h"

#include <array>
#include <optional>

#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/RezuzeKiller.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace {

// The scenes this quest haunts (each scene's startGhoulHaunting).
constexpr std::array kHauntedScenes = {
    "upslopewoods2",          "upslopewoods3", "mountaintop",       "mountainside",
    "secret1_footofmountain", "secret2_stoneshelter", "mountainlakeshore", "lakeshorebunnystraightaway",
    "lakeshorelake",          "brisklywalking", "waterfalls",        "hugetree",
    "summittemple7",          "homecoming"};

// The moon talks by segment: the speaker's prefix and this part of the id.
constexpr std::array kMoonNames = {"DARKMOON",   "CRESCENTWAX", "HALFWAX",  "ALMOSTWAX",
                                   "BRIGHTMOON", "ALMOSTWANE",  "HALFWANE", "CRESCENTWANE"};

// One call's view of the quest: its data and what the call read once.
struct Call {
    // goldLit and hauntedHere are values of the collection and stay fixed in every captured copy,
    // while data is read again at each use, so a slot or callback sees fields changed since.
    QuestManager* manager;
    zorv::Value data;
    bool goldLit = false;
    bool hauntedHere = false;

    Runtime& rt() const { return manager->runtime(); }
    zorv::Engine& engine() const { return rt().engine(); }

    // Flags count from 1 to 3 here, as the table is read by its own keys; claimGrave writes the
    // same entry through the list behind it, at flag - 1.
    bool talked(std::size_t flag) const { return data.get("talkedToGrave").get(flag).truthy(); }
    bool allGravesTalked() const { return talked(1) && talked(2) && talked(3); }
    std::string moonTalk(const std::string& speaker) const {
        // The remainder keeps the index inside the eight names: segment 4 with "GIRL" gives
        // "GIRL_BRIGHTMOON", and a segment of 9 would read entry 1, CRESCENTWAX.
        return speaker + "_" + kMoonNames[static_cast<std::size_t>(engine().moonSegment()) % kMoonNames.size()];
    }
    // A pink trigon won with its pedestal dark, or a blue one.
    bool leadToGrove() const {
        // Each colour is tested by itself, so a won pink trigon already on its pedestal does not
        // hide a blue one still waiting. A percentage below 1 counts as not won.
        auto stats = getStats(rt());
        const zorv::Value grove = engine().persistence().sceneBranch("summittowercaves");
        return (stats->getTrianglePercentage("pink") >= 1 && !grove.get("pinkActive").truthy()) ||
               (stats->getTrianglePercentage("blue") >= 1 && !grove.get("blueActive").truthy());
    }
    // The cabin's talks; speaker "DEDARUVA" or "GIRL".
    std::optional<std::string> specialTalk(const std::string& speaker) const {
        auto stats = getStats(rt());
        const bool pink = stats->getTrianglePercentage("pink") >= 1;
        const bool blue = stats->getTrianglePercentage("blue") >= 1;
        // The full set is tested first because it also satisfies the pink and blue tests. With
        // both colours won but the set incomplete, neither single-colour line fits and the caller
        // falls back to the regular talk.
        if (stats->allTrianglesComplete()) return speaker + "_SEEKTRIGONTRIFECTA";
        if (blue && !pink) return speaker + "_DARKMOONTRIGONCOLLECTED";
        if (pink && !blue) return speaker + "_BRIGHTMOONTRIGONCOLLECTED";
        return std::nullopt;
    }
    // The first match wins: the boor's key is spoken of until the grotto is discovered, even when
    // all graves have talked, and the moon talk in turn outranks the one about the yellow beam.
    std::string regularTalk(const std::string& speaker) const {
        if (!data.get("discoveredGrotto").truthy() && manager->getData("DefeatTheBoor").get("pickedUpKey").truthy())
            return speaker + "_FOUNDBOORKEY";
        if (allGravesTalked()) return moonTalk(speaker);
        if (goldLit) return speaker + "_AFTERYELLOWBEAM";
        return speaker == "GIRL" ? "GIRL_YELLOWTRIGONCOLLECTED" : "DEDARUVA_BEFOREYELLOWBEAM";
    }
};

zorv::Value defaults(QuestManager& manager) {
    const zorv::Value data = manager.getData(kPostGoldGourdsQuest);
    zorv::Value graves = zorv::Value::table();
    // Three entries, one for each grave flag. The table is built on every call but stored only
    // when the save has no talkedToGrave yet, so earlier talks are kept.
    for (int i = 0; i < 3; ++i) graves.asTable().push(false);
    giveDefaults(data, {{"discoveredGrove", false},
                        {"discoveredGrotto", false},
                        {"didMeadowThoughts", false},
                        {"shouldGrottoHaunting", false},
                        {"talkedToGrave", graves},
                        {"dogState", 0},
                        {"groveDogState", 0}});
    return data;
}

void claimNothing(SetupSlots& slots, std::initializer_list<const char*> names) {
    // An empty routine still counts as filled, so quests collected after this one cannot put their
    // own content in the slot.
    for (const char* n : names) claim(slots, n, [] {});
}

// The grave of the scene: its talk sets its flag; once all have talked the
// girl's book gains her supermother-tree entry (the logbook keeps it once).
void claimGrave(SetupSlots& slots, const Call& c, std::size_t flag) {
    claim(slots, "grave", [c, flag] {
        auto callbacks = startSceneWithCallbacks(*c.manager, "startGraveGhost");
        callbacks->set("onTalkedToGrave", [c, flag](const CallbackArgs&) {
            c.data.get("talkedToGrave").asTable().list.at(flag - 1) = true;
            if (c.allGravesTalked()) addLogBookEntry(c.engine(), "GIRL", "GIRL_SUPERMOTHERTREE");
        });
    });
}

// The cabin leaves dogState at 1, so coming from there starts the gate dog at stage 4 and puts the
// state back to 0; a later visit with 0 gets stage 1. Any other state starts no dog but keeps the
// slot taken.
void meadow(SetupSlots& slots, const Call& c) {
    QuestManager* m = c.manager;
    claimNothing(slots, {"vododazuz"});
    claim(slots, "dog", [c, m] {
        const int state = intField(c.data, "dogState");
        if (state == 0) {
            startScene(*m, "startCuriousGateDog", 1);
        } else if (state == 1) {
            startScene(*m, "startCuriousGateDog", 4);
            c.data.set("dogState", 0);
        }
    });
    claim(slots, "sheep", [m] { startScene(*m, "startHideSomeSheep"); });
    claim(slots, "beams", [m] { startScene(*m, "startPedestalBeams"); });
}

void cabin(SetupSlots& slots, const Call& c) {
    QuestManager* m = c.manager;
    if (c.goldLit) claim(slots, "thoughts", [m] { startScene(*m, "startTrigonGroveThoughts"); });
    // The special talk is chosen when the slot runs. The hook replaces it once the story is done,
    // and regularTalk is evaluated at that moment, so it follows the data and moon of then.
    claim(slots, "dedaruva", [c, m] {
        const auto special = c.specialTalk("DEDARUVA");
        startScene(*m, "startChoppingDedaruva", special.value_or(c.regularTalk("DEDARUVA")), false, true);
        if (!special) return;
        TravellerDedaruva* woodcutter = m->get<TravellerDedaruva>("Dedaruva");
        hookFunction(woodcutter, &TravellerDedaruva::onStoryDone,
                     zorv::Fn<void()>([c, woodcutter] { woodcutter->setDialog(c.regularTalk("DEDARUVA")); }));
    });
    claim(slots, "vododazuz", [c, m] {
        const auto special = c.specialTalk("GIRL");
        startScene(*m, "startRockVododAzuz", special.value_or(c.regularTalk("GIRL")), true);
        if (!special) return;
        TravellerVododAzuz* girl = m->get<TravellerVododAzuz>("VododAzuz");
        hookFunction(girl, &TravellerVododAzuz::onStoryDone,
                     zorv::Fn<void()>([c, girl] { girl->setDialog(c.regularTalk("GIRL")); }));
    });
    // The guiding dog: sent again after a grove visit while a won trigon waits.
    claim(slots, "dog", [c, m] {
        // State 5 means the grove was reached. If a won trigon still waits, both dog states
        // restart at 0, so the switch below sends the dog out afresh.
        const bool lead = c.leadToGrove();
        if (lead && intField(c.data, "dogState") == 5) {
            c.data.set("dogState", 0);
            c.data.set("groveDogState", 0);
        }
        // Once the safe room has been seen and no trigon waits, the slot does nothing and dogState
        // keeps its value.
        if (c.data.get("discoveredGrove").truthy() && !lead) return;
        // The starter's stage is not the state itself: state 2, set in the estate, passes 2, but
        // state 3, set in the first wood, passes 1. Other states start no dog here, yet still
        // become 1 below.
        switch (intField(c.data, "dogState")) {
            case 0: startScene(*m, "startLeadGateDog", 0); break;
            case 2: startScene(*m, "startLeadGateDog", 2); break;
            case 3: startScene(*m, "startLeadGateDog", 1); break;
            default: break;
        }
        c.data.set("dogState", 1);
    });
    claim(slots, "sheep", [m] { startScene(*m, "startSomeSheep"); });
    claim(slots, "music", [m] { startScene(*m, "startDarkFlute2"); });
}

// The dream fields a chair's dream writes.
CallbackRoutine dreamOf(QuestManager* m, bool left) {
    // The writes wait until the chair reports a dream, so merely entering the estate changes none
    // of these fields. The left chair stores dreamLeft as true, the right one as false.
    return [m, left](const CallbackArgs&) {
        const zorv::Value intro = m->getData("GourdIntro");
        intro.set("dreamLeft", left);
        intro.set("dreamState", 1);
        intro.set("dedaruvaInCabin", false);
        m->getData("ChaseTheBoor").set("doTopWarp", true);
        m->getData("PinkGourds").set("believeStage", 0);
    };
}

void estate(SetupSlots& slots, const Call& c) {
    QuestManager* m = c.manager;
    // Read at collection, so both chairs decide by the same value. The test below stops at its
    // first true part; the defeat router is reached only with a dreamState other than 0, 2 or 3,
    // such as 1.
    const int dreamState = intField(m->getData("GourdIntro"), "dreamState");
    // The defeat router is set up for the scene by this test.
    const bool dreams = dreamState == 0 || dreamState == 2 || dreamState == 3 ||
                        c.rt().setupObject<RezuzeKiller>(RezuzeKiller::kPackage)->shouldWakeUp();
    // Both chair slots are claimed even when no dream is due, which keeps chairs of quests
    // collected later out of the estate.
    claim(slots, "leftChair", [m, dreams] {
        if (dreams) startSceneWithCallbacks(*m, "startLeftSittableDreamChair")->set("onDream", dreamOf(m, true));
    });
    claim(slots, "rightChair", [m, dreams] {
        if (dreams)
            startSceneWithCallbacks(*m, "startRightSittableDreamChair", false, false)->set("onDream", dreamOf(m, false));
    });
    claimNothing(slots, {"vododazuz"});
    // No dog appears here; the slot only records the way taken, for the cabin's choice of stage.
    claim(slots, "dog", [c] { c.data.set("dogState", 2); });
    // With dreamState 1 the music needs segment 0 or 4. At segment 2, say, the slot is left open
    // for a quest collected later.
    const int moon = c.engine().moonSegment();
    if (moon == 0 || moon == 4 || dreamState != 1) claim(slots, "music", [m] { startScene(*m, "startCabinMusic"); });
}

void firstWood(SetupSlots& slots, const Call& c) {
    QuestManager* m = c.manager;
    claimNothing(slots, {"vododazuz", "dedaruva"});
    claim(slots, "dog", [c] { c.data.set("dogState", 3); });
    claim(slots, "music", [m] { startScene(*m, "startDarkFlute2"); });
}

void logBridge(SetupSlots& slots, const Call& c) {
    claimGrave(slots, c, 2);
    // talked(2) is the value at collection, so a talk during this visit stops the haunted grave
    // from the next entry on.
    if (!c.talked(2) && c.goldLit && c.hauntedHere)
        claim(slots, "hauntedGrave", [m = c.manager] { startScene(*m, "startHauntedGrave"); });
}

void thirdWood(SetupSlots& slots, const Call& c) {
    QuestManager* m = c.manager;
    if (c.goldLit && c.hauntedHere) claim(slots, "hauntedDoor", [m] { startScene(*m, "startHauntedDoor"); });
}

void chasm(SetupSlots& slots, const Call& c) {
    claimGrave(slots, c, 3);
    // Unlike the log bridge, this asks for neither the lit pedestal nor hauntedHere: the chasm is
    // not among the haunted scenes, so hauntedHere is false here.
    if (!c.talked(3)) claim(slots, "hauntedGrave", [m = c.manager] { startScene(*m, "startHauntedGrave"); });
}

void safeRoom(SetupSlots& slots, const Call& c) {
    QuestManager* m = c.manager;
    claim(slots, "beams", [m] { startScene(*m, "startPedestalBeams"); });
    claim(slots, "dog", [c, m] {
        // State 0 passes even when no trigon waits. Otherwise the early return leaves both dog
        // states untouched.
        if (intField(c.data, "dogState") != 0 && !c.leadToGrove()) return;
        startScene(*m, "startLeadingDog");
        // A saved grove state of 3 or more starts over at 0, while 2 is kept and handed to the
        // grove's starter.
        if (intField(c.data, "groveDogState") >= 3) c.data.set("groveDogState", 0);
        c.data.set("dogState", 4);
    });
    claim(slots, "music", [m] { startScene(*m, "startTrifectaMusic"); });
}

void grove(SetupSlots& slots, const Call& c) {
    QuestManager* m = c.manager;
    claim(slots, "dog", [c, m] {
        // The dog resumes from its last reported state; each later report overwrites it, a report
        // without arguments counting as 0.
        auto callbacks = startSceneWithCallbacks(*m, "startLeadingDog", intField(c.data, "groveDogState"));
        callbacks->set("onStateChanged", [c](const CallbackArgs& args) {
            c.data.set("groveDogState", args.empty() ? zorv::Value(0) : args[0]);
        });
        c.data.set("dogState", 5);
    });
    claimGrave(slots, c, 1);
    claim(slots, "warpPuzzle", [m] { startSceneWithCallbacks(*m, "startLyrecastBlocks"); });
    claim(slots, "music", [m] { startScene(*m, "startTrifectaMusic"); });
}

// Uses the same test as claim: a slot whose name is present but whose routine is empty still
// counts as free.
bool filled(const SetupSlots& slots, const std::string& slot) {
    auto it = slots.find(slot);
    return it != slots.end() && it->second;
}

bool isHauntedScene(const std::string& scene) {
    for (const char* s : kHauntedScenes)
        if (scene == s) return true;
    return false;
}

}  // namespace

void Quest_PostGoldGourds(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    Call c{&manager, defaults(manager)};
    zorv::Engine& engine = c.engine();
    c.goldLit = engine.persistence().sceneBranch("summittowercaves").get("goldActive").truthy();

    // A resume from the title: the narrator's word on the moon of today.
    if (engine.lastSceneName() == "titlescreen" && c.allGravesTalked())
        addLogBookEntry(engine, "ARCHETYPE", c.moonTalk("ARCHETYPE"));

    // The haunting, not under a bright stone shelter, and not between the third
    // trigon and the last chapter.
    if (!filled(slots, "haunting") && isHauntedScene(scene) &&
        !(scene == "secret2_stoneshelter" && engine.moonSegment() != 0) &&
        !(getStats(c.rt())->allTrianglesComplete() && !manager.hasQuest("DefeatTheGhoul")))
        c.hauntedHere = claim(slots, "haunting", [m = &manager] { startScene(*m, "startGhoulHaunting"); });

    if (scene == "cabin" && !c.data.get("didMeadowThoughts").truthy()) {
        c.data.set("didMeadowThoughts", true);
        addLogBookEntry(engine, "DEDARUVA", "DEDARUVA_REZUZEMEADOWTHOUGHTS");
        addLogBookEntry(engine, "GIRL", "GIRL_REZUZEMEADOWTHOUGHTS");
    }
    if (scene == "mountainmeadowback") {
        c.data.set("discoveredGrotto", true);
        c.data.set("shouldGrottoHaunting", true);
    }
    if (scene == "summittemple2") c.data.set("discoveredGrove", true);
    // The flag is cleared even when this start is not haunted, so the chance passes with one
    // entry. If another quest already filled grottoExit, the flag stays set for a later entry.
    if (scene == "upslopewoods3" && c.data.get("shouldGrottoHaunting").truthy() && !filled(slots, "grottoExit")) {
        if (c.hauntedHere) claim(slots, "grottoExit", [m = &manager] { startScene(*m, "startGrottoExitHaunting"); });
        c.data.set("shouldGrottoHaunting", false);
    }

    // Scenes not named here get no slots beyond the haunting and grotto exit above.
    if (scene == "mountainmeadow")
        meadow(slots, c);
    else if (scene == "cabin")
        cabin(slots, c);
    else if (scene == "estate")
        estate(slots, c);
    else if (scene == "upslopewoods1")
        firstWood(slots, c);
    else if (scene == "upslopewoods2")
        logBridge(slots, c);
    else if (scene == "upslopewoods3")
        thirdWood(slots, c);
    else if (scene == "upslopewoods4")
        chasm(slots, c);
    else if (scene == "summittemple2")
        safeRoom(slots, c);
    else if (scene == "summittowercaves")
        grove(slots, c);
}

}  // namespace lyrecast
