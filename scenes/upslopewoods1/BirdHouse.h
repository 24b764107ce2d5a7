// The nest box of the first wood while its gourd puzzle is set up: its taps
// become the house's own, and it flashes once the birds have sung.
//
// start() sets the entity's onClick and onClickUp (replacing what they held,
// so the nest-box story of the scene start cannot be opened by a tap in that
// visit) to raise the house's slots of the same names; stop() empties them.
// flash() plays "birdHouseFlash" on the thread "BirdHouseFlash"; when it has
// played out the thread goes and `flashing` becomes true.
#pragma once

#include "engine/Callback.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class Runtime;

class BirdHouse {
public:
    static constexpr const char* kFlashAction = "birdHouseFlash";
    static constexpr const char* kFlashThread = "BirdHouseFlash";

    BirdHouse(Runtime& runtime, zorv::Entity& entity);

    void start();
    void stop();
    void flash();

    bool flashing = false;
    zorv::Slot<void()> onClick, onClickUp;

private:
    Runtime& runtime_;
    zorv::Entity& entity_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
