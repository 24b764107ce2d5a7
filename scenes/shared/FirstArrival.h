// A routine at the hero's first arrival at a node in this visit: her onNode
// hooked for the scene's life, later arrivals at the node doing nothing (a
// new visit, a new scene start, counts afresh).
#pragma once

#include "engine/Callback.h"

namespace lyrecast {

class TravellerRezuze;

void onFirstArrival(TravellerRezuze& hero, int node, zorv::Fn<void()> routine);

}  // namespace lyrecast
