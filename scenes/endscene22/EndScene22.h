// The epilogue's second scene "endscene22": the wolf mother on her rock. The
// shared epilogue build (scenes/shared/Epilogue.h) with the wolf
// (TravellerWolf over the walker "wolf", no hero) snapped to node 3; the
// cinema's point "walkWolf" walks her to node 0, where her travel animation
// ends and she plays "idletohowl" of the sheet "Wolfmother". It leads on to
// "endscene3" with the assets kept and at least 2 s of loading.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kEndScene22 = "endscene22";

void registerEndScene22(GameRegistry& registry);

}  // namespace lyrecast
