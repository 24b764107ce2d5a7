/*
 * Registers how CropBars and MessageBox are built, each by a lambda that receives the scene's
 * Runtime. The argument types given to addPackage form the signature that a later load request has
 * to match.
 */
#include "game/runtime/ScreenPackages.h"

#include <memory>

#include "engine/Cutscene.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/MessageBox.h"
#include "game/runtime/Registry.h"

namespace lyrecast {

void registerScreenPackages(GameRegistry& registry) {
    registry.addPackage<CropBars, CropMode, zorv::CutsceneThread*>(
        kCropBarsPackage, [](Runtime& rt, CropMode mode, zorv::CutsceneThread* thread) {
            return std::make_shared<CropBars>(rt, std::move(mode), thread);
        });
    registry.addPackage<MessageBox>(kMessageBoxPackage, [](Runtime& rt) { return std::make_shared<MessageBox>(rt); });
}

}  // namespace lyrecast
