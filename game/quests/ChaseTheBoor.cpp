/*
 * Leads the boor from scene to scene by one saved field, boorScene, which names where he waits.
 * Collection mends the field, compares it and the moon with the entered scene and claims the
 * slots; the boor's starter runs later, and then either the slot itself or his onDone writes the
 * next scene. The mountaintop arrival and the restored music hang on one-time flags in the same
 * data table.
 */
#include "game/quests/ChaseTheBoor.h"

#include <array>

#include "engine/Engine.h"
#include "game/characters/TravellerBoor.h"
#include "game/quests/QuestKit.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

namespace {

// The chase, scene by scene: where the boor goes next, and whether he moves
// on when he has run off (the registered Boor's onDone) or at once.
struct ChaseRow {
    const char* scene;
    const char* next;
    bool onRunOff;
};
// Each row's next is the scene of the row after it. The last leads to hugetree, which has its own
// branch because something else starts there when the boor is absent.
constexpr std::array kChase = {
    ChaseRow{"mountainside", "mountainlakeshore", false},
    ChaseRow{"mountainlakeshore", "lakeshorebunnystraightaway", true},
    ChaseRow{"lakeshorebunnystraightaway", "brisklywalking", true},
    ChaseRow{"brisklywalking", "waterfalls", true},
    ChaseRow{"waterfalls", "hugetree", true},
};
constexpr const char* kHugeTreeNext = "secret3_hollowtree";

bool boorAwayByMoon(int moon) { return moon == 0 || moon == 4; }

// A saved boorScene that names no scene of the chase reads as its first
// scene; the mend is saved, so it is logged once.
void mendBoorScene(QuestManager& manager, const zorv::Value& data) {
    const zorv::Value saved = data.get("boorScene");
    if (saved.isString()) {
        const std::string& s = saved.asString();
        // Both are valid places without a row of their own, so the loop below would miss them.
        if (s == "hugetree" || s == kHugeTreeNext) return;
        for (const ChaseRow& row : kChase)
            if (s == row.scene) return;
    }
    manager.runtime().log().write("quest", "ChaseTheBoor: boorScene " + saved.toString() +
                                               " names no scene of the chase; reading \"mountainside\"");
    data.set("boorScene", "mountainside");
}

// Sets the registered boor's onDone to move the chase on.
void moveOnWhenRunOff(QuestManager* m, const zorv::Value& data, const char* next) {
    // Call this only after the starter, which registers the Boor. Until he has run off, boorScene
    // keeps its value, so a hero who leaves early can meet him in the same scene again.
    m->get<TravellerBoor>("Boor")->onDone = zorv::Fn<void()>([data, next] { data.set("boorScene", next); });
}

}  // namespace

void Quest_ChaseTheBoor(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kChaseTheBoorQuest);
    giveDefaults(data, {{"doTopWarp", true}, {"boorScene", "mountainside"}, {"shouldRestoreMusic", false}});
    mendBoorScene(manager, data);
    QuestManager* m = &manager;
    zorv::Engine& engine = manager.runtime().engine();
    const int moon = engine.moonSegment();
    // Moon and boorScene are read at each call: at collection for the rows, but for the huge tree
    // when its slot runs.
    const auto boorHere = [data, e = &engine](const std::string& s) {
        return !boorAwayByMoon(e->moonSegment()) && data.get("boorScene") == zorv::Value(s);
    };

    if (isSideB(scene)) claim(slots, "theme", [m] { m->setTheme("pinkdawn"); });

    for (const ChaseRow& row : kChase) {
        if (scene != row.scene || !boorHere(scene)) continue;
        claim(slots, "boor", [m, data, row] {
            startScene(*m, "startRunningBoor");
            // Setting up the mountainside writes "mountainlakeshore" at once, so a second entry
            // finds no boor; at the lakeshore the field changes only when his onDone fires.
            if (row.onRunOff)
                moveOnWhenRunOff(m, data, row.next);
            else
                data.set("boorScene", row.next);
        });
    }
    if (scene == "mountainlakeshore") claim(slots, "ducks", [m] { startScene(*m, "startSwimmingDucks"); });

    if (scene == "mountaintop")
        claim(slots, "intro", [m, data] {
            if (!data.get("doTopWarp").truthy()) return;
            startScene(*m, "startIntro");
            data.set("doTopWarp", false);
        });
    else if (scene == "hugetree")
        claim(slots, "boor", [m, data, boorHere] {
            // The other branch covers a boor who has not come this far, one who has moved on, and
            // a moon that keeps him away.
            if (boorHere("hugetree")) {
                startScene(*m, "introStart");
                moveOnWhenRunOff(m, data, kHugeTreeNext);
            } else {
                startScene(*m, "interactStart");
            }
        });
    else if (scene == "secret1_footofmountain")
        claim(slots, "music", [m, data] {
            if (!data.get("shouldRestoreMusic").truthy()) return;
            data.set("shouldRestoreMusic", false);
            startScene(*m, "startRestoreMusicFromSecret2");
        });
    else if (scene == "secret2_stoneshelter") {
        // Set at collection, so it holds even when other quests have already taken this scene's
        // slots.
        data.set("shouldRestoreMusic", true);
        if (moon != 0) {
            claim(slots, "pell", [m] {
                if (!getStats(m->runtime())->isGourdCompleted("secret2_stoneshelter"))
                    startScene(*m, "startPell");
                else
                    startScene(*m, "startPostGourdPell");
            });
            claim(slots, "thoughts", [m] { startScene(*m, "startThoughts"); });
        }
        claim(slots, "sit", [m] { startScene(*m, "startSittableRock"); });
    }
}

}  // namespace lyrecast
