/*
 * Runs the climb to the tower with the ghoul in pursuit, as a set of saved states that decide what
 * each scene sets up. A capture, a wolf battle or a warp out writes the states first, and the next
 * scene's collection reads them to choose the restart, so the order of reads, claims and resets
 * matters throughout. An Ascent value carries the manager and the data table into the routines and
 * callbacks. Scene-specific slots are claimed before the general ghoul and companion claims, which
 * take only what is left.
 */
#include "game/quests/DefeatTheGhoul.h"

#include <array>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/characters/TravellerGhoul.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace {

constexpr const char* kGrove = "summittowercaves";
constexpr const char* kAntechamber = "summittemple5";

// The scenes of the climb, where a game left with the save point set
// resumes in the grove.
constexpr std::array kAscentScenes = {"summittemple5", "megatomb",   "lowridgeline", "summittemple1",
                                      "switchback",    "summithead", "summittower"};

// Tells the next scene how she arrives: 0 warps her into the antechamber, 2 lays her there
// unconscious, and 3 and 4 mark restarts at the switchback and the tower. kRestartTower is also
// the upper bound given to keepInRange, so a value added after it must move that bound.
enum RezuzeState { kWarpingIn = 0, kNormal = 1, kUnconscious = 2, kRestartSwitchback = 3, kRestartTower = 4 };
// kBattleEntered lasts only from the start of the battle until the hero's return. kDead is the
// upper bound of the range check.
enum WolfState { kGuarding = 0, kBattleEntered = 1, kDead = 2 };

bool oneOf(const std::string& scene, std::initializer_list<const char*> scenes) {
    for (const char* s : scenes)
        if (scene == s) return true;
    return false;
}

// A saved state outside its values (a broken or hand-edited save) is read as
// its default and written back so, said once on the log; the quest's other
// fields stay as they are.
void keepInRange(QuestManager& manager, const zorv::Value& data, const char* field, int last, int fallback) {
    const zorv::Value v = data.get(field);
    // The type is tested first, so asNumber is asked only of numbers. With last 4, a saved 4
    // passes, while 2.5, -1 and 5 are replaced by the fallback.
    if (v.isNumber() && v.asNumber() == std::floor(v.asNumber()) && v.asNumber() >= 0 && v.asNumber() <= last) return;
    manager.runtime().log().write("log", std::string(kDefeatTheGhoulQuest) + ": the saved " + field + " " +
                                             v.toString() + " is none of 0 to " + std::to_string(last) +
                                             "; read as " + std::to_string(fallback));
    data.set(field, fallback);
}

// Copied into the routines and callbacks, because those run after the quest function has returned
// and its local value is gone. The manager is not owned and must outlive them.
struct Ascent {
    QuestManager* manager;
    zorv::Value data;

    zorv::Engine& engine() const { return manager->runtime().engine(); }
    int field(const char* name) const { return intField(data, name); }
    // Takes a scene name to resume in, or an empty Value to remove the override.
    void setResumeScene(const zorv::Value& scene) const {
        engine().persistence().engineBranch().set(zorv::Persistence::kResumeOverrideKey, scene);
    }
    // Puts the climb back to its beginning: gate locked, wolf alive, warp-in due. The save point,
    // the story, the dog and defeatedGhoul are left alone.
    void reset() const {
        data.set("templeGateLocked", true);
        data.set("wolfState", kGuarding);
        data.set("RezuzeState", kWarpingIn);
    }
    // The capture of a ghoul set up in the scene: the restart point, then the
    // ghoul's catching sequence into it.
    CallbackRoutine capture(const std::string& scene) const {
        // Copies the whole Ascent, since the callback fires long after the object that made it may
        // be gone.
        return [a = *this, scene](const CallbackArgs&) {
            std::string restart;
            // At the tower the gate stays open and the wolf stays dead, so a catch there costs
            // only the tower itself.
            if (scene == "summittower") {
                a.data.set("templeGateLocked", false);
                a.data.set("wolfState", kDead);
                a.data.set("RezuzeState", kRestartTower);
                // A catch at the summit head also goes back to the switchback, and the wolf guards
                // again even if he was already dead.
                restart = "summittower";
            } else if (scene == "switchback" || scene == "summithead") {
                a.data.set("templeGateLocked", false);
                a.data.set("wolfState", kGuarding);
                a.data.set("RezuzeState", kRestartSwitchback);
                restart = "switchback";
            } else {
                // The reset must come first, as it sets RezuzeState to kWarpingIn, which the next
                // line replaces with kUnconscious.
                a.reset();
                a.data.set("RezuzeState", kUnconscious);
                restart = kAntechamber;
            }
            // The states are written before the sequence starts, because the restart scene chooses
            // its set-up by them.
            a.manager->get<TravellerGhoul>("Ghoul")->doDeathSequence(restart);
        };
    }
    // A ghoul starter whose capture is this quest's.
    template <class... A>
    void ghoul(const std::string& scene, const std::string& starter, A... args) const {
        // The scene given here, not the starter, decides where a capture restarts, so it must be
        // the scene the ghoul is set up in.
        startSceneWithCallbacks(*manager, starter, args...)->set("onKill", capture(scene));
    }
};

// The summit head's wolf (slot "wolf").
void wolfMachine(const Ascent& a) {
    switch (a.field("wolfState")) {
        case kDead: startScene(*a.manager, "startWolfCorpse"); break;
        // Finding this state at the summit head means the battle was won. Entering it wrote wolf 1
        // and Rezuze 3; a win comes back here and makes them 2 and 0, while a loss goes to the
        // switchback, whose restart routine sets the wolf to 0 again.
        case kBattleEntered:
            a.data.set("wolfState", kDead);
            a.data.set("RezuzeState", kWarpingIn);
            startScene(*a.manager, "startAfterWolfBattle");
            break;
        default:
            // A lost battle returns to the switchback: restart there.
            startSceneWithCallbacks(*a.manager, "startWolf")->set("onBattle", [a](const CallbackArgs&) {
                a.data.set("wolfState", kBattleEntered);
                a.data.set("RezuzeState", kRestartSwitchback);
            });
            break;
    }
}

void safeRoom(SetupSlots& slots, const Ascent& a) {
    QuestManager* m = a.manager;
    // Read now and captured by value, because storyState turns from 0 to 1 right after this
    // function returns. A routine that read the field itself would miss the first visit. On that
    // visit Dedaruva is started with true, on a later one with false, and at state 2 neither of
    // the two is claimed.
    const int story = a.field("storyState");
    if (story == 0) claim(slots, "Rezuze", [m] { startScene(*m, "startAscentRezuze"); });
    if (story == 0 || story == 1)
        claim(slots, "Dedaruva", [m, story] { startScene(*m, "startAscentDedaruva", story == 0); });
}

void grove(SetupSlots& slots, const Ascent& a) {
    QuestManager* m = a.manager;
    const int story = a.field("storyState");
    // At story 0 the safe room has not been visited, so the slot is left to the empty companion
    // claim and nobody sits here.
    if (story == 1 || story == 2)
        claim(slots, "dedaruva", [a, m] {
            auto callbacks = startSceneWithCallbacks(*m, "startAscentDedaruva");
            callbacks->set("onEnter", [a](const CallbackArgs&) { a.data.set("storyState", 2); });
            callbacks->set("onGoingToSit", [a](const CallbackArgs&) { a.data.set("saveState", 1); });
        });
    claim(slots, "dog", [a, m] {
        startSceneWithCallbacks(*m, "startLeadingDog", a.field("groveDogState"))
            ->set("onStateChanged", [a](const CallbackArgs& args) {
                // The state reported by the dog goes back into its starter on the next entry; a
                // call without arguments stores 0.
                a.data.set("groveDogState", args.empty() ? zorv::Value(0) : args[0]);
            });
    });
    // Judged at collection, so a save point set during this visit first counts on a later entry,
    // and coming from summittemple2 does not start it.
    if (a.field("saveState") == 1 && a.engine().lastSceneName() != "summittemple2")
        claim(slots, "Rezuze", [m] { startScene(*m, "startPedestalRezuze"); });
    claim(slots, "save", [a, m] {
        // Taken by reference, so that the assignment below changes the registered slot and not a
        // local copy.
        CallbackSlot& warpOut = m->get<StarterCallbacks>("WarpEvents")->slot("onWarpOut");
        warpOut = hookFunction(warpOut, CallbackRoutine([a](const CallbackArgs&) {
                                   // With a save point the climb begins anew after a warp out,
                                   // while saveState stays at 1; without one its states are kept.
                                   if (a.field("saveState") > 0) {
                                       a.reset();
                                       a.data.set("saveState", 1);
                                   }
                                   // Done with or without a save point, unlike the climb scenes,
                                   // which ask for one.
                                   a.setResumeScene(kGrove);
                               }));
    });
}

void antechamber(SetupSlots& slots, const Ascent& a) {
    QuestManager* m = a.manager;
    claim(slots, "warpSequence", [a, m] {
        if (a.field("RezuzeState") != kWarpingIn) return;
        // The starter first: run again while it waits for the ghoul, the slot must still find her warping in.
        startScene(*m, "startWarpInSequence");
        a.data.set("RezuzeState", kNormal);
    });
    claim(slots, "Rezuze", [a, m] {
        if (a.field("RezuzeState") != kUnconscious) return;
        startSceneWithCallbacks(*m, "startUnconsciousRezuze");
        // The reset waits a frame because the ghoul slot of the same set-up also tests for
        // kUnconscious. Cleared at once, the state could be gone before that slot ran, and the
        // wrong ghoul would start.
        nextFrame(*m, [a] { a.data.set("RezuzeState", kNormal); });
    });
    claim(slots, "ghoul", [a] {
        // Only state 2 matters here, so it makes no difference whether the warp slot has already
        // turned 0 into 1.
        if (a.field("RezuzeState") == kUnconscious)
            a.ghoul(kAntechamber, "startGhoulFromMegatome", true);
        else
            a.ghoul(kAntechamber, "startChasingGhoul", true, true);
    });
}

void summitHead(SetupSlots& slots, const Ascent& a) {
    QuestManager* m = a.manager;
    // Remembered before the slots run, since the wolf routine replaces kBattleEntered with kDead.
    // A ghoul routine that read the field after it would start the ordinary chase instead.
    const bool backFromBattle = a.field("wolfState") == kBattleEntered;
    claim(slots, "wolf", [a] { wolfMachine(a); });
    claim(slots, "ghoul", [a, backFromBattle] {
        if (backFromBattle)
            a.ghoul("summithead", "startAfterWolfBattleGhoul", true);
        else
            a.ghoul("summithead", "startChasingGhoul", true, false);
    });
    claim(slots, "exit", [m] { startScene(*m, "startExitSound"); });
}

}  // namespace

void Quest_DefeatTheGhoul(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kDefeatTheGhoulQuest);
    giveDefaults(data, {{"templeGateLocked", true},
                        {"defeatedGhoul", false},
                        {"groveDogState", 0},
                        {"wolfState", kGuarding},
                        {"storyState", 0},
                        {"RezuzeState", kWarpingIn},
                        {"saveState", 0}});
    // Must follow the defaults, or a missing field would be reported as a broken one, and precede
    // the claims, which choose by these states.
    keepInRange(manager, data, "RezuzeState", kRestartTower, kWarpingIn);
    keepInRange(manager, data, "wolfState", kDead, kGuarding);
    const Ascent a{&manager, data};
    QuestManager* m = &manager;

    LyrecastMode::of(manager.runtime())->unlockLyrecastMode();
    // Once the save point is set, entering one of these seven scenes points the resume at the
    // grove; without it the override is not touched here.
    for (const char* s : kAscentScenes)
        if (scene == s && a.field("saveState") > 0) a.setResumeScene(kGrove);

    if (oneOf(scene, {"summittemple1", "summittemple5", "lowridgeline", "megatomb"}))
        claim(slots, "theme", [m] { m->setTheme("gloom"); });
    // Empty routines occupy these slots, so a grave claimed afterwards by another quest, such as
    // the ghost in the hollow tree, is not set up.
    if (oneOf(scene, {"secret3_hollowtree", "upslopewoods2", "upslopewoods4"})) claim(slots, "grave", [] {});
    if (oneOf(scene, {"upslopewoods2", "upslopewoods4"})) claim(slots, "hauntedGrave", [] {});
    if (oneOf(scene, {"switchback", "summithead", "summitridgeback"}))
        claim(slots, "sick", [m] { startScene(*m, "startSickRezuze"); });
    if (oneOf(scene, {"summittemple1", "summittemple5", "lowridgeline"}))
        claim(slots, "archetypeGhost", [m] { startScene(*m, "startArchetypeGhost"); });

    if (scene == "archetype") {
        claim(slots, "archetype", [a, m] {
            // The finale's onKilledGhoul sets the flag, so the same stage plays the intro before
            // the victory and the outro after it.
            startScene(*m, a.data.get("defeatedGhoul").truthy() ? "startGhoulOutro" : "startGhoulIntro");
        });
    } else if (scene == "mountainmeadow") {
        claim(slots, "gate", [m] { startScene(*m, "startGate", false, true); });
    } else if (scene == "summittemple1") {
        claim(slots, "gate", [a, m] {
            startScene(*m, "startGate", a.data.get("templeGateLocked").truthy());
            // Needs the Gate that the starter has just registered. Once opened, the gate stays
            // unlocked on later entries until a reset locks it, as a capture in the lower scenes
            // does.
            hookFunction(m->get<SimpleLyrecastGate>("Gate"), &SimpleLyrecastGate::onOpened,
                         zorv::Fn<void()>([a] { a.data.set("templeGateLocked", false); }));
        });
    } else if (scene == "lowridgeline") {
        claim(slots, "gate", [m] { startScene(*m, "startLockedGate"); });
    } else if (scene == "switchback") {
        // Tested at collection, because the state is put back to kWarpingIn at the end of this
        // same call.
        if (a.field("RezuzeState") == kRestartSwitchback) {
            // Claimed ahead of the general chase further down, which then finds the slot taken: a
            // restart passes true, true, an ordinary entry true, false.
            claim(slots, "ghoul", [a] { a.ghoul("switchback", "startChasingGhoul", true, true); });
            claim(slots, "Rezuze", [a, m] {
                startScene(*m, "startEnterFromGateRezuze");
                // After a lost battle wolfState is still 1; without this the summit head would
                // take the hero's next arrival for a victory.
                a.data.set("wolfState", kGuarding);
            });
        }
    } else if (scene == "summittemple2") {
        safeRoom(slots, a);
        addLogBookEntry(manager.runtime().engine(), "GIRL", "GIRL_GHOULTHOUGHTS");
        addLogBookEntry(manager.runtime().engine(), "DEDARUVA", "DEDARUVA_GHOULTHOUGHTS");
        // Must come after safeRoom, which needs the old value. Only 0 moves up, so the 2 set by
        // entering the grove is kept.
        if (a.field("storyState") == 0) data.set("storyState", 1);
    } else if (scene == kGrove) {
        grove(slots, a);
    } else if (scene == kAntechamber) {
        antechamber(slots, a);
    } else if (scene == "summithead") {
        summitHead(slots, a);
    } else if (scene == "summittower") {
        claim(slots, "finale", [a, m] {
            startSceneWithCallbacks(*m, "startGhoulFinale")->set("onKilledGhoul", [a](const CallbackArgs&) {
                a.data.set("defeatedGhoul", true);
            });
        });
        // As at the switchback, the restart's ghoul has to be claimed before the general one.
        if (a.field("RezuzeState") == kRestartTower)
            claim(slots, "ghoul", [a] { a.ghoul("summittower", "startChasingGhoul", true, true); });
    }
    // The switchback and the tower reach this claim with a free slot only when no restart was due.
    // A capture on the two ridge scenes goes back to the antechamber.
    if (oneOf(scene, {"summittemple1", "lowridgeline", "switchback", "summittower", "summitridge", "summitridgeback"}))
        claim(slots, "ghoul", [a, scene] { a.ghoul(scene, "startChasingGhoul", true, false); });

    // The restart points are used once their slots are claimed.
    if (scene == "switchback" || scene == "summittower") data.set("RezuzeState", kWarpingIn);
    // Going on from the grove to the antechamber therefore plays the warp-in, whatever state the
    // last attempt left.
    if (scene == kGrove) {
        data.set("RezuzeState", kWarpingIn);
        // In the grove itself no override is needed; the warp-out routine or the next climb scene
        // sets it again.
        a.setResumeScene(zorv::Value());
    }

    // Kept last so that the grove's own dedaruva and dog win their slots. In other scenes the
    // empty routines keep these companions out, even if a quest asked later would bring them.
    for (const char* companion : {"dedaruva", "dog", "vododazuz"}) claim(slots, companion, [] {});
}

}  // namespace lyrecast
