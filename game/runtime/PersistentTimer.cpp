/*
 * Keeps a start time in the launch-only store and measures from it. start() adopts a stored time
 * or writes a new one, and getElapsed() then works from the object's own copy, so start() has to
 * come first.
 */
#include "game/runtime/PersistentTimer.h"

#include <memory>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// name_ is declared before key_ in the class, so it is already filled when the key is built from
// it: "song" gives "PTimer_song_start".
PersistentTimer::PersistentTimer(Runtime& runtime, std::string name, Clock clock)
    : runtime_(runtime), clock_(clock), name_(std::move(name)), key_("PTimer_" + name_ + "_start") {
    zorv::check(!name_.empty(), "a persistent timer needs a name");
}

double PersistentTimer::now() const {
    return clock_ == Clock::Absolute ? runtime_.engine().getAbsoluteTimeInSeconds() : runtime_.currentTime();
}

void PersistentTimer::start() {
    zorv::Value store = runtime_.engine().persistence().commonVolatile();
    const zorv::Value stored = store.get(key_);
    if (stored.isNumber()) {
        start_ = stored.asNumber();
        return;
    }
    if (!stored.isNil())
        throw zorv::GameError("persistent timer " + name_ + ": common.volatile." + key_ + " holds a " +
                              stored.kindName() + ", not a time");
    start_ = now();
    store.set(key_, *start_);
    std::ostringstream line;
    line << "PTimer:start\t" << *start_;
    runtime_.log().log(line.str());
}

// Writing nil deletes the entry; start_ stays, so getElapsed() goes on counting.
void PersistentTimer::stop() { runtime_.engine().persistence().commonVolatile().set(key_, zorv::Value()); }

bool PersistentTimer::isSet() const {
    return !runtime_.engine().persistence().commonVolatile().get(key_).isNil();
}

// Without the stop(), start() would find the old time and adopt it again.
void PersistentTimer::restart() {
    stop();
    start();
}

double PersistentTimer::getElapsed() const {
    if (!start_) throw zorv::GameError("persistent timer " + name_ + " was never started");
    return now() - *start_;
}

void registerPersistentTimer(GameRegistry& registry) {
    // No clock is passed, so timers made by name run on the game clock.
    registry.addPackage<PersistentTimer, std::string>("PersistentTimer", [](Runtime& rt, std::string name) {
        return std::make_shared<PersistentTimer>(rt, std::move(name));
    });
}

}  // namespace lyrecast
