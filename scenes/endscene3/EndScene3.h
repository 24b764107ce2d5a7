// The epilogue scene "endscene3": the shared epilogue build
// (scenes/shared/Epilogue.h) with no cast of its own; its row of the epilogue
// table gives its sync time, steps, emitters and the way on.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kEndScene3 = "endscene3";

void registerEndScene3(GameRegistry& registry);

}  // namespace lyrecast
