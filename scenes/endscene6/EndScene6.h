// The epilogue scene "endscene6": the shared epilogue build
// (scenes/shared/Epilogue.h) with no cast of its own; its row of the epilogue
// table gives its sync time, steps, emitters and the way on.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kEndScene6 = "endscene6";

void registerEndScene6(GameRegistry& registry);

}  // namespace lyrecast
