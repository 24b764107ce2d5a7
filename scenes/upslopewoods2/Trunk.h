// A tree trunk of the second wood's gourd puzzle: one scene entity whose
// touches it passes on as its own, so that the paired puzzle hooks the trunk
// and not the entity. start() sets the entity's onClick, onClickUp,
// onMultiTouch and onMultiTouchUp (with the finger's index) to raise the
// trunk's slots of the same names; stop() empties them. getName() and
// getPosition() are the entity's.
#pragma once

#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class Trunk : public PieceObject {
public:
    explicit Trunk(zorv::Entity& entity) : entity_(entity) {}

    void start();
    void stop();

    std::string getName() const override;
    zorv::Vector3 getPosition() const;
    zorv::Slot<void()>* pieceSlot(PieceSlot which) override { return which == PieceSlot::Click ? &onClick : nullptr; }

    zorv::Slot<void()> onClick, onClickUp;
    zorv::Slot<void(int)> onMultiTouch, onMultiTouchUp;

private:
    zorv::Entity& entity_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
