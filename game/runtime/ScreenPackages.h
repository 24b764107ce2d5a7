// Registers the constructors of the runtime's screen packages with the game's
// registry: "CropBars" (CropBars(initial mode, thread)) and "MessageBox"
// (MessageBox()). The packages "Fades" and "PageTransitions" are data only and
// need no registration.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerScreenPackages(GameRegistry& registry);

}  // namespace lyrecast
