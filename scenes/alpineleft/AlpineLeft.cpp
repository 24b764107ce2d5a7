/*
 * Holds the exit table of "alpineleft" and starts the scene through the shared startWithExits,
 * after turning the music reset off.
 */
#include "scenes/alpineleft/AlpineLeft.h"

#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// In a row the first node is where she enters and the third where she leaves: leaving at 49 leads
// to "alpineright" at 0, whose own row 0 leads back to 50.
const ExitTable& alpineLeftExits() {
    static const ExitTable table = {
        {0, 2, 1, "alpinestart", 84},
        {26, 28, 27, "alpinestart", 0},
        {51, 53, 52, "alpinestart", 72},
        {50, 48, 49, "alpineright", 0},
        {70, 68, 69, "alpineright", 41},
        {19, 71, 18, "summittemple4", 60},
        {21, 71, 20, "summittemple4", 60},
        {23, 72, 22, "summittemple4", 60},
        {25, 73, 24, "summittemple4", 60},
    };
    return table;
}

namespace {

void start(Runtime& rt) {
    // Must come before startWithExits, so that the flag is already false while the start runs.
    rt.engine().persistence().commonVolatile().set(zorv::kResetMusicKey, false);
    startWithExits(rt, alpineLeftExits(), {});
}

}  // namespace

void registerAlpineLeft(GameRegistry& registry) { registry.addScene(kAlpineLeftScene, start); }

}  // namespace lyrecast
