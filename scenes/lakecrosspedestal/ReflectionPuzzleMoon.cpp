/*
 * Turns an entity's touches into a selection with spotlight and sound, and passes the touch events
 * on through slots of its own. start() binds handlers that change the state before they raise the
 * outer slot, so a listener already sees the new flags; stop() ends a running selection and
 * unbinds them.
 */
#include "scenes/lakecrosspedestal/ReflectionPuzzleMoon.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "scenes/lakecrosspedestal/PuzzleMoon.h"

namespace lyrecast {

ReflectionPuzzleMoon::ReflectionPuzzleMoon(Runtime& runtime, zorv::Entity& entity, Spotlight* spotlight,
                                           std::shared_ptr<LyrecastMode> mode)
    : runtime_(runtime), entity_(entity), spotlight_(spotlight), mode_(std::move(mode)) {}

void ReflectionPuzzleMoon::start() {
    entity_.onClick = lifeline_.bind([this] {
        select();
        onClick();
    });
    entity_.onClickUp = lifeline_.bind([this] {
        deselect();
        onClickUp();
    });
    entity_.onMultiTouch = lifeline_.bind<void(int)>([this](int i) {
        multiTouching = true;
        onMultiTouch(i);
    });
    entity_.onMultiTouchUp = lifeline_.bind<void(int)>([this](int i) {
        multiTouching = false;
        onMultiTouchUp(i);
    });
    if (spotlight_) spotlight_->setFollow(entity_.name());
}

void ReflectionPuzzleMoon::stop() {
    deselect();
    entity_.onClick = {};
    entity_.onClickUp = {};
    entity_.onMultiTouch = {};
    entity_.onMultiTouchUp = {};
}

// A refused touch changes nothing, yet the handler that called this still raises onClick, so
// listeners must read selected to know the outcome.
void ReflectionPuzzleMoon::select() {
    if (selected || !selectable || !mode_->active()) return;
    selected = true;
    if (useSpotlight && spotlight_) spotlight_->show();
    runtime_.engine().audio().playEvent(kMoonSelectedSound);
}

void ReflectionPuzzleMoon::deselect(bool useSound) {
    if (!selected) return;
    selected = false;
    // Ignores useSpotlight, so clearing that flag mid-touch cannot leave the light on.
    if (spotlight_) spotlight_->hide(useSound);
}

zorv::Vector3 ReflectionPuzzleMoon::getPosition() const { return entity_.getPosition(); }

}  // namespace lyrecast
