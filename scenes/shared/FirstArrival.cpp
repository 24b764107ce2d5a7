/*
 * Hooks the hero's node arrivals to run a routine once.
 */
#include "scenes/shared/FirstArrival.h"

#include <memory>
#include <utility>

#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"

namespace lyrecast {

void onFirstArrival(TravellerRezuze& hero, int node, zorv::Fn<void()> routine) {
    // Shared, so copies of the hook see one flag; it is set before the routine runs, so a nested
    // arrival cannot repeat it.
    auto done = std::make_shared<bool>(false);
    hookFunction(&hero, &TravellerRezuze::onNode,
                 zorv::Fn<void(int, int)>([node, done, routine = std::move(routine)](int at, int) {
                     if (at != node || *done) return;
                     *done = true;
                     routine();
                 }));
}

}  // namespace lyrecast
