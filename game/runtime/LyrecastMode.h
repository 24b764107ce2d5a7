// The song-magic mode switch of the running scene.
//
// One LyrecastMode per scene, made at the first request of the scene
// (LyrecastMode::of, or loadObject/setupObject of the package "LyrecastMode")
// and returned by every later request of that scene. It holds:
//   canActivateMode()  the player has unlocked the mode: the saved flag
//                      "LyrecastMode_unlocked" of the common branch, read at
//                      every start() (missing: locked);
//   active()           the hero is in song mode now; every scene begins
//                      outside it (the object is made afresh per scene);
//   getStartTime()     the game clock when song mode began; nothing outside it;
//   tappedPuzzle       set by a puzzle piece that took a song-mode tap; read
//                      and cleared by the hero when the same press reaches her
//                      whole-screen listener (the piece hears it first).
// Events, raised only when a listener is set (hook them with hookFunction;
// several listeners are called in the order they were hooked):
//   onModeStart(), onModeStop()       the hero entered / left song mode
//   onPuzzleAdvanced()                a puzzle piece was played right
//   onPuzzleResetted()                a puzzle was failed and starts over
//   onRabbitKilled(count)             rabbits killed so far
// Only the hero switches the mode (setIsInLyrecastMode).
#pragma once

#include <memory>
#include <optional>

#include "engine/Callback.h"
#include "engine/Value.h"

namespace lyrecast {

class GameRegistry;
class Runtime;

class LyrecastMode {
public:
    // The save key of the unlock flag (common branch).
    static constexpr const char* kUnlockedKey = "LyrecastMode_unlocked";

    // The scene's object, made on the first request of the scene.
    static std::shared_ptr<LyrecastMode> of(Runtime& runtime);

    explicit LyrecastMode(Runtime& runtime);
    LyrecastMode(const LyrecastMode&) = delete;
    LyrecastMode& operator=(const LyrecastMode&) = delete;

    // Reads the unlock flag from the save and takes active() from the scene's
    // in-mode flag. A flag saved as anything but true or false is a DataError
    // naming the key.
    void start();
    void stop() {}

    // Saves the unlock flag and sets canActivateMode().
    void unlockLyrecastMode();

    // Only on a change: records the value (active() and the scene's in-mode
    // flag), sets or clears the start time, then raises onModeStart (true) or
    // onModeStop (false). The same value again does nothing.
    void setIsInLyrecastMode(bool inMode);
    // The dynamic form for scripted callers: anything but true or false is an
    // AssertionFailure.
    void setIsInLyrecastMode(const zorv::Value& inMode);
    // No numbers, pointers or texts taken as true or false.
    template <class T>
    void setIsInLyrecastMode(T) = delete;

    void advancePuzzle();
    void resetPuzzle();
    void rabbitKilled(int count);

    bool canActivateMode() const { return canActivateMode_; }
    bool active() const { return active_; }
    std::optional<double> getStartTime() const { return startTime_; }

    bool tappedPuzzle = false;

    zorv::Slot<void()> onModeStart;
    zorv::Slot<void()> onModeStop;
    zorv::Slot<void()> onPuzzleAdvanced;
    zorv::Slot<void()> onPuzzleResetted;
    zorv::Slot<void(int)> onRabbitKilled;

private:
    Runtime& runtime_;
    bool canActivateMode_ = false;
    bool active_ = false;
    bool sceneInMode_ = false;  // the scene's in-mode flag
    std::optional<double> startTime_;
};

// Registers the package "LyrecastMode" (its constructor returns the scene's
// one object).
void registerLyrecastMode(GameRegistry& registry);

}  // namespace lyrecast
