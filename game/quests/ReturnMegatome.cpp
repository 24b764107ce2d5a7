#include "game/quests/ReturnMegatome.h"

#include <algorithm>
#include <iterator>

#include "game/quests/QuestKit.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/Statistics.h"

namespace lyrecast {

namespace {

constexpr const char* kGourdIntroQuest = "GourdIntro";

// The post-megatomb music token: the scene that plays the music, and where
// the token goes from there.
struct MusicStop {
    const char* scene;
    const char* next;
};
constexpr MusicStop kMusicStops[] = {
    {"lowridgelineback", "mountainpass"},
    {"mountainpass", "lowridgeline"},
    {"lowridgeline", "mountainpassback"},
    {"mountainpassback", "mountainpass"},
};

// The scenes where the ghoul chases the hero home, with the third argument of
// their startChasingGhoul (forceOffscreen false; summittemple5's goOffscene
// true): the ghoul comes from off scene and its own capture applies.
struct ChaseScene {
    const char* scene;
    bool third;
};
constexpr ChaseScene kChaseScenes[] = {{"lowridgeline", false}, {"summittemple1", false}, {"summittemple5", true}};

// The woods the woodcutter leads her down before the wall door: where he goes
// next, and the weather the scene's oncoming storm raises and its flag.
struct LeadScene {
    const char* scene;
    const char* next;
    const char* weatherEvent;
    const char* weatherFlag;
};
constexpr LeadScene kLeadScenes[] = {
    {"upslopewoods3", "upslopewoods2", "onRain", "hasRain"},
    {"upslopewoods2", "upslopewoods1", "onStorm", "hasStorm"},
};

// Where the rain or the storm of the way home shows.
constexpr const char* kWeatherScenes[] = {"upslopewoods3", "upslopewoods2", "upslopewoods1", "cabin",
                                          "mountainmeadow"};
// Where the quiet forest is heard when no one claimed another ambiance.
constexpr const char* kQuietForestScenes[] = {"mountainmeadow", "cabin",         "upslopewoods1",
                                              "upslopewoods2",  "upslopewoods3", "upslopewoods4"};


std::string text(const zorv::Value& data, const char* field) { return data.get(field).stringOr(""); }
bool flag(const zorv::Value& data, const char* field) { return data.get(field).truthy(); }
bool woodcutterIn(const zorv::Value& data, const std::string& scene) { return text(data, "dedaruvaScene") == scene; }

// A slot kept from the quests before this one, doing nothing.
zorv::Fn<void()> nothing() {
    return [] {};
}

bool isClaimed(const SetupSlots& slots, const std::string& slot) {
    auto it = slots.find(slot);
    return it != slots.end() && it->second;
}

void giveReturnDefaults(QuestManager& manager, const zorv::Value& data) {
    const zorv::Value test = manager.getTestValue(kReturnMegatomeQuest);
    if (data.get("dedaruvaScene").isNil() && test.isTable() && !test.get("dedaruvaScene").isNil())
        data.set("dedaruvaScene", test.get("dedaruvaScene"));
    giveDefaults(data, {{"done", false},
                        {"hasRain", false},
                        {"hasStorm", false},
                        {"didMegatomeExit", false},
                        {"musicScene", "lowridgelineback"},
                        {"dedaruvaScene", "upslopewoods4"},
                        {"upslope1State", 1}});
}

// The estate's exit set piece runs during collection: it needs only the hero
// and the camera, which the manager holds from its construction.
void collectEstate(SetupSlots& slots, QuestManager& manager, const zorv::Value& data) {
    if (flag(data, "didMegatomeExit")) return;
    if (!isClaimed(slots, "megatome")) {
        startScene(manager, "startMegatomeExit");
        nextFrame(manager, [data] {
            data.set("didMegatomeExit", true);
            data.set("dedaruvaScene", "estate");
        });
    }
    claim(slots, "music", nothing());  // no cabin music over the set piece
}

void claimStoneHead(SetupSlots& slots, QuestManager* qm, const zorv::Value& data) {
    claim(slots, "dedaruva", [qm, data] {
        if (!woodcutterIn(data, "upslopewoods4")) return;
        auto callbacks = startSceneWithCallbacks(*qm, "startMegatomeDedaruva");
        unlockProgress(*qm, "BACK_TO_DEDARUVA");
        callbacks->set("onDedaruvaExit", [data](const CallbackArgs&) { data.set("dedaruvaScene", "upslopewoods3"); });
    });
    claim(slots, "Rezuze", nothing());
    if (!woodcutterIn(data, "upslopewoods4")) {
        claim(slots, "face", [qm] { startScene(*qm, "startClosedMouth"); });
        claim(slots, "tongue", nothing());
    }
    claim(slots, "duvozidi", nothing());  // the dog comes with the woodcutter's starter
    claim(slots, "sit", [qm] { startScene(*qm, "startSittableRock", false); });
    claim(slots, "rainbows", [qm] { startScene(*qm, "startHidingRainbows"); });
}

void claimLeadScene(SetupSlots& slots, QuestManager* qm, const zorv::Value& data, const LeadScene& row) {
    // He moves on on the next frame, so the dog's slot of this set-up still
    // finds him here.
    claim(slots, "dedaruva", [qm, data, row] {
        if (!woodcutterIn(data, row.scene)) return;
        startScene(*qm, "startMegatomeDedaruva");
        nextFrame(*qm, [data, row] {
            if (woodcutterIn(data, row.scene)) data.set("dedaruvaScene", row.next);
        });
    });
    claim(slots, "duvozidi", [qm, data, row] {
        if (woodcutterIn(data, row.scene)) startScene(*qm, "startMegatomeDuvozidi");
    });
    claim(slots, "storm", [qm, data, row] {
        if (flag(data, "hasStorm")) return;
        auto callbacks = startSceneWithCallbacks(*qm, "startOncomingStorm");
        callbacks->set(row.weatherEvent, [data, row](const CallbackArgs&) { data.set(row.weatherFlag, true); });
    });
    claim(slots, "music", nothing());
}

void claimWallDoor(SetupSlots& slots, QuestManager* qm, const zorv::Value& data) {
    claim(slots, "dedaruva", [qm, data] {
        const int stage = intField(data, "upslope1State");
        if (!woodcutterIn(data, "upslopewoods1") || stage == 3) return;
        auto callbacks = startSceneWithCallbacks(*qm, "startMegatomeDedaruva", stage);
        // From the next frame on he holds the door open (a door closed by
        // then stays closed).
        if (stage == 1)
            nextFrame(*qm, [data] {
                if (intField(data, "upslope1State") == 1) data.set("upslope1State", 2);
            });
        callbacks->set("onDoorClosed", [data](const CallbackArgs&) {
            data.set("dedaruvaScene", "cabin");
            data.set("upslope1State", 3);
        });
    });
    claim(slots, "duvozidi", [qm, data] {
        if (woodcutterIn(data, "upslopewoods1") && intField(data, "upslope1State") == 1)
            startScene(*qm, "startMegatomeDuvozidi");
    });
    claim(slots, "door", nothing());
    claim(slots, "tour", nothing());
    claim(slots, "wolf", [qm, data] {
        const int stage = intField(data, "upslope1State");
        if (stage == 1 || stage == 2) startSceneWithCallbacks(*qm, "startStalkerWolf");
    });
}

void claimCabin(SetupSlots& slots, QuestManager* qm, const zorv::Value& data) {
    claim(slots, "dedaruva", [qm, data] {
        if (!woodcutterIn(data, "cabin")) return;
        startScene(*qm, "startMegatomeDedaruva");
        unlockProgress(*qm, "BACK_TO_CABIN");
    });
    claim(slots, "duvozidi", [qm, data] {
        if (woodcutterIn(data, "cabin")) startScene(*qm, "startMegatomeDuvozidi");
    });
    claim(slots, "music", [qm] { startScene(*qm, "startReturnMegatomeMusic"); });
}

void claimWeather(const std::string& scene, SetupSlots& slots, QuestManager& manager, const zorv::Value& data) {
    QuestManager* qm = &manager;
    if (among(kWeatherScenes, scene)) {
        claim(slots, "rain", [qm, data, scene] {
            if (flag(data, "hasStorm")) {
                // upslopewoods2's storm takes whether to rain and whether the
                // first bolt strikes at once: rain, and no bolt at once.
                if (scene == "upslopewoods2")
                    startScene(*qm, "startStorm", true, false);
                else
                    startScene(*qm, "startStorm");
            } else if (flag(data, "hasRain")) {
                startScene(*qm, "startRain");
            }
        });
        if ((flag(data, "hasRain") || flag(data, "hasStorm")) &&
            !getStats(manager.runtime())->isTriangleCompleted("mountainmeadow"))
            claim(slots, "ambiance", [qm] { qm->setAmbiance("envStorm", "envRain"); });
    }
    if (among(kQuietForestScenes, scene)) claim(slots, "ambiance", [qm] { qm->setAmbiance("env", "envForestQuiet"); });
}

}  // namespace

void Quest_ReturnMegatome(const std::string& scene, SetupSlots& slots, QuestManager& manager) {
    const zorv::Value data = manager.getData(kReturnMegatomeQuest);
    giveReturnDefaults(manager, data);
    QuestManager* qm = &manager;

    if (!isSideB(scene)) claim(slots, "theme", [qm] { qm->setTheme("gloom"); });
    if (scene == "estate") collectEstate(slots, manager, data);

    for (const ChaseScene& row : kChaseScenes)
        if (scene == row.scene)
            claim(slots, "ghoul", [qm, row] { startSceneWithCallbacks(*qm, "startChasingGhoul", false, row.third); });
    for (const MusicStop& stop : kMusicStops)
        if (scene == stop.scene)
            claim(slots, "music", [qm, data, stop] {
                if (text(data, "musicScene") != stop.scene) return;
                startScene(*qm, "startPostMegatombMusic");
                data.set("musicScene", stop.next);
            });
    for (const LeadScene& row : kLeadScenes)
        if (scene == row.scene) claimLeadScene(slots, qm, data, row);

    if (scene == "megatomb") {
        // She carries the megatome already and enters the usual way.
        claim(slots, "megatome", nothing());
        claim(slots, "Rezuze", nothing());
    } else if (scene == "upslopewoods4") {
        claimStoneHead(slots, qm, data);
    } else if (scene == "upslopewoods1") {
        claimWallDoor(slots, qm, data);
    } else if (scene == "cabin") {
        claimCabin(slots, qm, data);
    } else if (scene == "mountainmeadow") {
        claim(slots, "vododazuz", nothing());  // no story girl in the meadow
    } else if (scene == "archetype") {
        claim(slots, "archetype", [qm, data] {
            startScene(*qm, "startMegatomeOutro");
            data.set("done", true);
            qm->addQuest(kGourdIntroQuest);
        });
    }
    claimWeather(scene, slots, manager, data);
}

}  // namespace lyrecast
