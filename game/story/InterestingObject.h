// An interesting object: a prop that tells a short story on a double tap (a
// sign, a sculpture, the sun). It wraps a dialog starter in its talker-and-
// no-hero mode, so a single tap on the prop shows the talk indicator's blip
// at the touch and a double tap reads the story without walking the hero.
//
// The story is refused while the hero is not under the player's control,
// while she only takes interrupting taps and while she is in song mode; when
// allowed, her control is taken in the same call (a walk stops). The story is
// the starter's (the camera frames the prop plus the offset); the owner's
// onStoryDone follows at the next timer pass after it, and then she gets her
// control back. The hero does not turn to the prop.
//
// Deleting the prop stops the object; nothing refers to the entity after it.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace lyrecast {

class DialogStarter;
class GameRegistry;
class LyrecastMode;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class InterestingObject {
public:
    static constexpr const char* kPackage = "InterestingObject";

    InterestingObject(Runtime& runtime, const std::string& entity, const std::string& dialogId,
                      zorv::Vector3 offset, TravellerRezuze& hero, TravelCamera* camera);
    ~InterestingObject();
    InterestingObject(const InterestingObject&) = delete;
    InterestingObject& operator=(const InterestingObject&) = delete;

    void start();
    void stop();
    void setDialog(const std::string& id);

    DialogStarter& starter() const { return *starter_; }
    const std::string& entityName() const { return entity_; }

    // Told that a story is about to start (its result is not used), and that it ended.
    zorv::Slot<void()> onStoryStart;
    zorv::Slot<void()> onStoryDone;

private:
    bool storyStarting();
    void storyDone();

    Runtime& runtime_;
    std::string entity_;
    zorv::Vector3 offset_;
    TravellerRezuze& hero_;
    std::shared_ptr<DialogStarter> starter_;
    std::shared_ptr<LyrecastMode> mode_;
    zorv::Fn<bool()> starting_;
    zorv::Fn<void()> done_, deleted_;
    bool hooked_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "InterestingObject" (std::string entity, std::string dialog,
// zorv::Vector3 offset, TravellerRezuze* hero, TravelCamera* camera).
void registerInterestingObject(GameRegistry& registry);

}  // namespace lyrecast
