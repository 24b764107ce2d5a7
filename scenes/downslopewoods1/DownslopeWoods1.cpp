#include "scenes/downslopewoods1/DownslopeWoods1.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

const ExitTable& downslopeWoods1Exits() {
    static const ExitTable table = {
        {0, 2, 1, "summittemple8", 5},
        {39, 37, 38, "downslopewoods2", 0},
    };
    return table;
}

namespace {

constexpr int kMoodNode = 35;
constexpr const char* kMoodCue = "UnsettledMood";

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        zorv::AudioDriver* audio = &rt.engine().audio();
        auto begun = std::make_shared<bool>(false);  // once a visit
        hookFunction(s.hero.get(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([audio, begun](int node, int) {
                         if (node != kMoodNode || *begun) return;
                         *begun = true;
                         audio->beginMusicCue(kMoodCue);
                     }));
    };
    startWithExits(rt, downslopeWoods1Exits(), o);
}

}  // namespace

void registerDownslopeWoods1(GameRegistry& registry) { registry.addScene(kDownslopeWoods1Scene, start); }

}  // namespace lyrecast
