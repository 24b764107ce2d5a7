/*
 * Turns the saved well state into claims on a scene's slots. Each collection fills in defaults and
 * mends a bad state, then takes the branch for its scene. The state and the engine's resume scene
 * work together: the temples set the resume scene, and the climb-out, or the estate with the state
 * at 1, clears it. Code outside the claimed lambdas runs at collection, the lambdas when their
 * slot starts.
 */
#include "game/quests/UnwellWellQuest.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/quests/QuestKit.h"

namespace lyrecast {

namespace {

// These numbers are saved, so renumbering them changes what old saves mean; 2 is not a state and
// is mended to 0.
enum WellState { kOutside = 0, kInWell = 1, kStagDone = 3, kClimbedOut = 4 };
constexpr const char* kWellResumeScene = "homecoming";

zorv::Persistence& save(QuestManager& m) { return m.runtime().engine().persistence(); }

void setResumeScene(QuestManager& m, const char* scene) {
    save(m).engineBranch().set(zorv::Persistence::kResumeOverrideKey, scene ? zorv::Value(scene) : zorv::Value());
}

// The cabin and homecoming: the climb-out after the stag, and the well.
void wellSide(const std::string& scene, SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    // The state moves to 4 only if the claim succeeds, so a start where the slot is refused leaves
    // the climb-out for a later one.
    if (intField(data, "state") == kStagDone &&
        claim(slots, kRezuzeEntity, [mp] { startScene(*mp, "startClimbOutRezuze"); })) {
        setResumeScene(m, nullptr);
        save(m).setAutoSave(true);
        data.set("state", kClimbedOut);
    }
    const bool outside = intField(data, "state") == kOutside;
    if (scene == "homecoming") {
        claim(slots, "well", [mp, outside] { startScene(*mp, "startUnwellWell", outside, true); });
        return;
    }
    claim(slots, "well", [mp, outside] { startScene(*mp, "startUnwellWell", outside); });
    if (outside) claim(slots, "mushroomWell", [mp] { startScene(*mp, "startMushroomUnwellWell"); });
}

// The flooded temples.
void temples(const std::string& scene, SetupSlots& slots, QuestManager& m, const zorv::Value& data) {
    QuestManager* mp = &m;
    // Read before the state is set to 1 below, so the first entry from 0 falls in and a later one
    // at 1 starts under water.
    const bool falling = intField(data, "state") == kOutside;
    if (scene == "summittemple3") {
        claim(slots, kRezuzeEntity,
              [mp, falling] { startScene(*mp, falling ? "startFallingRezuze" : "startUnderwaterRezuze"); });
    } else {
        claim(slots, kRezuzeEntity, [mp] { startScene(*mp, "startUnderwaterRezuze"); });
        claim(slots, "stag", [mp, data] {
            startSceneWithCallbacks(*mp, "startStagPuzzle")
                ->set("onPuzzleCompleted", CallbackRoutine([mp, data](const CallbackArgs&) {
                          // Runs only when the puzzle is completed; leaving earlier keeps the
                          // state as it was.
                          save(*mp).setAutoSave(true);
                          data.set("notificationState", 1);
                          data.set("state", kStagDone);
                      }));
        });
        claim(slots, "pedestal", [mp] { startScene(*mp, "startDeerPedestal"); });
    }
    claim(slots, "drowning", [mp] { startScene(*mp, "startDrownLogic"); });
    claim(slots, "music", [mp] { startScene(*mp, "startWellMusic"); });
    if (scene == "summittemple3") data.set("state", kInWell);
    setResumeScene(m, kWellResumeScene);
}

// A saved well state that is none of the four reads as outside, said once
// (it is written back as 0).
void mendWellState(const zorv::Value& data, QuestManager& m) {
    const zorv::Value state = data.get("state");
    if (state.isNumber()) {
        // Compared as doubles, so 1.5 is not cut down to 1 but counts as unknown.
        for (const WellState known : {kOutside, kInWell, kStagDone, kClimbedOut})
            if (state.asNumber() == static_cast<double>(known)) return;
    }
    m.runtime().log().log("UnwellWell: saved well state " + state.toString() + " is not a well state: read as outside (0)");
    data.set("state", kOutside);
}

}  // namespace

void Quest_UnwellWell(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kUnwellWellQuest);
    // Defaults come before the mending, so a new save gets its 0 without a log line.
    giveDefaults(data, {{"state", kOutside}, {"notificationState", 0}});
    mendWellState(data, manager);
    if (scene == "cabin" || scene == "homecoming") {
        wellSide(scene, slots, manager, data);
    } else if (scene == "summittemple3" || scene == "summittemple6") {
        temples(scene, slots, manager, data);
    } else if (scene == "estate") {
        // Back from the temples without the stag (she drowned): the well is
        // whole again, and the game no longer resumes at homecoming.
        if (intField(data, "state") == kInWell) {
            // At 3 nothing is touched here, so the climb-out is still to come and the game still
            // resumes at homecoming.
            data.set("state", kOutside);
            setResumeScene(manager, nullptr);
        }
    } else if (scene == "comicszone") {
        data.set("notificationState", 2);
        QuestManager* mp = &manager;
        claim(slots, "exit", [mp] { startScene(*mp, "startExitButton"); });
    }
}

}  // namespace lyrecast
