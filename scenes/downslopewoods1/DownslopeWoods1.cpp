/*
 * Sets up a woodland scene through the shared adventure start, giving it a table of exits and one
 * extra step that ties a music cue to the hero's first arrival at a node.
 */
#include "scenes/downslopewoods1/DownslopeWoods1.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/FirstArrival.h"

namespace lyrecast {

const ExitTable& downslopeWoods1Exits() {
    // Built once on first use; later calls return the same table.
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
        // The callback runs long after this function returns, so it captures the audio driver's
        // address and nothing local.
        zorv::AudioDriver* audio = &rt.engine().audio();
        onFirstArrival(*s.hero, kMoodNode, zorv::Fn<void()>([audio] { audio->beginMusicCue(kMoodCue); }));
    };
    startWithExits(rt, downslopeWoods1Exits(), o);
}

}  // namespace

void registerDownslopeWoods1(GameRegistry& registry) { registry.addScene(kDownslopeWoods1Scene, start); }

}  // namespace lyrecast
