// A water entity as a strum piece: while a finger passes through it, it
// sprays drops where the finger is.
//
//   start()  the entity's onPassThroughStart and onPassThroughEnd become the
//            waterfall's relays
//   a finger enters: onPassThroughStart (when set), then the spray starts
//   it leaves:       onPassThroughEnd (when set; the slot a StrumPuzzle
//                    hooks), then the spray stops
//   stop()   both entity slots are cleared
// It sprays whether song mode is on or not; only the puzzle counts strums in
// song mode. getName() is the water entity's, so a spotlight on the piece
// follows the water.
//
// Package "Waterfall" (zorv::Entity* water).
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class Emitter;
class GameRegistry;
class Runtime;

class Waterfall : public PieceObject {
public:
    static constexpr const char* kPackage = "Waterfall";
    static constexpr const char* kEmitter = "WaterTouch";
    static constexpr double kSprayScale = 1.5;
    static constexpr double kSprayVelocityScale = 6;

    Waterfall(Runtime& runtime, zorv::Entity& water);
    ~Waterfall() override;

    void start();
    void stop();
    std::string getName() const override;
    zorv::Slot<void()>* pieceSlot(PieceSlot which) override;

    zorv::Slot<void()> onPassThroughStart, onPassThroughEnd;

    const std::shared_ptr<Emitter>& spray() const { return spray_; }

private:
    zorv::Entity& water_;
    std::shared_ptr<Emitter> spray_;
    zorv::Fn<void()> start_, end_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

void registerWaterfall(GameRegistry& registry);

}  // namespace lyrecast
