// The epilogue scene "endscene4": the girl and the deer. The shared epilogue
// build (scenes/shared/Epilogue.h); the cinema's point "startWalkers" walks
// the walker "body" to node 1 and "bodyshield" to node 3. Its row plays
// "DeerSpooked" beside StartCinema and "GirlKneel" on "girlThread" at song
// time 101.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kEndScene4 = "endscene4";

void registerEndScene4(GameRegistry& registry);

}  // namespace lyrecast
