// The flooded halls as the game plays them: the real scenes over the game's
// data, the quests "Base", "UnwellWell" (unless a test gives its own list) and
// "WellWatch", a quest of the test's own that keeps the scene's quest manager
// and may claim one slot ("watch", or one it takes from the well's quest)
// and leave others empty.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Time.h"
#include "game/SceneRig.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "scenes/shared/WellHalls.h"

namespace wellrig {

struct WellHallRig : scenerig::SceneRig {
    lyrecast::QuestManager* manager = nullptr;
    std::function<void(lyrecast::QuestManager&)> watch;
    std::string watchSlot = "watch";
    std::vector<std::string> silenced;  // slots the test's quest takes and leaves empty
    int savedHearts = 3;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("WellWatch", lyrecast::Quest([this](const std::string&, lyrecast::SetupSlots& s,
                                                                lyrecast::QuestManager& m) {
                              manager = &m;
                              if (watch) s[watchSlot] = zorv::Fn<void()>([this, &m] { watch(m); });
                              for (const auto& name : silenced) s[name] = zorv::Fn<void()>([] {});
                          }));
        prepare();
    }
    // A fresh save and silence (a table's next case); the scene is loaded anew.
    void fresh() {
        engine->persistence().reset();
        engine->persistence().commonVolatile().set("PTimer_WellSong_start", zorv::Value());
        engine->audio().stopMusic();
        manager = nullptr;
        watch = nullptr;
        watchSlot = "watch";
        silenced.clear();
        prepare();
    }
    void prepare() {
        engine->setMoonSegment(0);
        quests({"Base", "UnwellWell", "WellWatch"});
        zorv::Value common = engine->persistence().common();
        common.set("enterNode", 0);
        common.set(lyrecast::RezuzeHealth::kHealthKey, savedHearts);
        common.set(lyrecast::RezuzeHealth::kPhaseKey, 0);
    }
    void quests(const std::vector<std::string>& names) {
        zorv::Value list = zorv::Value::table();
        for (const auto& q : names) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    void wellState(int state) { manager_data().set("state", state); }
    zorv::Value manager_data() {
        zorv::Value data = engine->persistence().common().get("Quest_Data");
        if (!data.isTable()) {
            engine->persistence().common().set("Quest_Data", zorv::Value::table());
            data = engine->persistence().common().get("Quest_Data");
        }
        if (!data.get("UnwellWell").isTable()) data.set("UnwellWell", zorv::Value::table());
        return data.get("UnwellWell");
    }
    // A visit that comes with the song already elapsed seconds in.
    void songElapsed(double elapsed) {
        engine->audio().beginMusicCue(lyrecast::wellhalls::kSongCue);
        engine->persistence().commonVolatile().set("PTimer_WellSong_start",
                                                   engine->getAbsoluteTimeInSeconds() - elapsed);
    }
    void load(const std::string& scene) {
        engine->loadScene(scene);
        loadedAt = now();
    }
    double now() const { return engine->time().getRunningTimeInSeconds(); }
    // Frames until the game clock is the seconds past the load.
    void runGame(double seconds) {
        while (now() - loadedAt < seconds - 1e-9) engine->frame();
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    int oxygen() { return hero().health->getHealth(); }
    zorv::Value savedHeartsNow() { return engine->persistence().common().get(lyrecast::RezuzeHealth::kHealthKey); }

    double loadedAt = 0;
};

}  // namespace wellrig
