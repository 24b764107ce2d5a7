// A plant that shakes when the player touches it and settles when the touch
// ends.
//
// A plant finds its sprite record by its entity's animation name: the
// records are named "SimpleTouchable_" + a base name and hold the sheet
// "MountainLakeDynamic" and three animations: the base name (idle), base +
// "Poke" (touched) and base + "Poked" (settling). A press plays the touched
// animation once and scatters leaves (emitter "Leaves"); the release plays
// the settling animation through the action "SimpleTouchable_Untouched" on
// the plant's thread "SimpleTouchable_" + the entity's name, then the idle
// animation loops again. start() on a plant whose animation has no record is
// a GameError naming the plant and the animation.
//
// Deletion: start() hooks stop() into the entity's onDelete; from that hook on
// the plant touches its entity no more (not the settling's end, the
// zero-second unhook, a later start or stop, nor the destructor).
#pragma once

#include <array>
#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

struct SimpleTouchableSprite {
    std::string name;     // "SimpleTouchable_" + the base name
    std::string sprite;   // the sheet
    std::array<std::string, 3> animations;  // idle, touched, settling
};

// The record for a plant showing that animation; nullptr when none.
const SimpleTouchableSprite* simpleTouchableSprite(const std::string& animation);

class SimpleTouchable {
public:
    static constexpr const char* kPackage = "SimpleTouchable";
    static constexpr const char* kUntouchedAction = "SimpleTouchable_Untouched";
    static constexpr const char* kSheet = "MountainLakeDynamic";

    SimpleTouchable(Runtime& runtime, zorv::Entity& plant);
    ~SimpleTouchable();
    SimpleTouchable(const SimpleTouchable&) = delete;
    SimpleTouchable& operator=(const SimpleTouchable&) = delete;

    void start();
    void stop();

    const SimpleTouchableSprite* record() const { return record_; }

private:
    void press();
    void release();
    zorv::CutsceneThread& thread();

    Runtime& runtime_;
    zorv::Entity& plant_;
    const SimpleTouchableSprite* record_ = nullptr;
    zorv::CutsceneThread* thread_ = nullptr;
    zorv::Fn<void()> pressHandler_, releaseHandler_, deleteHandler_, unhookLater_;
    bool hooked_ = false;
    bool gone_ = false;  // its entity was deleted (onDelete ran)
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers "SimpleTouchable" (Entity*).
void registerSimpleTouchable(GameRegistry& registry);

}  // namespace lyrecast
