/*
 * Passes the nest box entity's taps on to the house's own slots and plays its flash cutscene, with
 * each routine bound to the house's lifeline.
 */
#include "scenes/upslopewoods1/BirdHouse.h"

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

BirdHouse::BirdHouse(Runtime& runtime, zorv::Entity& entity) : runtime_(runtime), entity_(entity) {}

void BirdHouse::start() {
    // The slot is read at the time of the tap, so a handler given to the house after start() is
    // still called.
    entity_.onClick = lifeline_.bind([this] { safeCall(onClick); });
    entity_.onClickUp = lifeline_.bind([this] { safeCall(onClickUp); });
}

void BirdHouse::stop() {
    entity_.onClick.clear();
    entity_.onClickUp.clear();
}

void BirdHouse::flash() {
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    zorv::CutsceneThread& thread = cutscenes.createThread(kFlashThread);
    thread.onDead = lifeline_.bind([this] {
        runtime_.scene().cutscenes().destroyThread(kFlashThread);
        flashing = true;
    });
    thread.setCurrent(kFlashAction);
}

}  // namespace lyrecast
