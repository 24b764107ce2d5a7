// The narrator: the figure who tells the story between the chapters on the
// narrator's stage and who reads the credits. Archetype drives the scene
// entity "Archetype": it keeps the figure idling, plays one-shot animations
// on request, answers a single tap with one of four tap reactions and passes
// every click-up on to the starter that owns it.
//
//   built  -> start(): the thread "archThread" plays idleArchetype and the
//             entity's click-up is the controller's
//   started -> stop(): taps do nothing any more (onClickUp is not called);
//             the thread plays on and animate() still works
//
// animate(name, max, idle): with a count, a variant from 1 to max is drawn
// with the engine's integer draw, again as long as it is the one the latest
// call drew (a count of 1 takes its one variant), and appended to the name
// ("gesture" and 3 play "gesture3"); a call without a count plays the name as
// it is and forgets the number. The animation goes into the "state" of the
// element "anim" of animArchetype, the idle (default "standingWaiting") into
// that of idleArchetype; animArchetype replaces whatever the thread plays, and
// when it has ended by itself the idle plays again. A click-up with a tap
// count of exactly 1 plays "tapped" with a count of 4; every click-up then
// reaches onClickUp, so a double tap reaches it twice.
//
// With logAnimations (the credits) every animate() call writes
// "archetype:animate <name> <count or none> <idle>" to the log.
//
// Scene content: the entity "Archetype" and the actions idleArchetype and
// animArchetype, each with its element "anim" (an animation element), and
// the narrator's animations: "standingWaiting", "tapped1".."tapped4",
// "gesture1".."gesture4", "noticeLeft", "noticeRight", "sitdownonthrone",
// "sittinggesture1", "sittingIdle".
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;

inline constexpr const char* kNarratorEntity = "Archetype";
inline constexpr const char* kNarratorThread = "archThread";
inline constexpr const char* kNarratorIdleAction = "idleArchetype";
inline constexpr const char* kNarratorAnimAction = "animArchetype";
inline constexpr const char* kNarratorIdle = "standingWaiting";
inline constexpr int kNarratorVariants = 4;

class Archetype {
public:
    // A scene without the entity "Archetype" is a GameError naming it.
    explicit Archetype(Runtime& rt, bool logAnimations = false);
    ~Archetype();
    Archetype(const Archetype&) = delete;
    Archetype& operator=(const Archetype&) = delete;

    void start();
    void stop();
    // max: the number of numbered variants (at least 1; a GameError otherwise).
    void animate(const std::string& animName, std::optional<int> max = std::nullopt,
                 const std::string& idleName = kNarratorIdle);
    const std::string& getName() const;

    // The variant the latest animate() drew; none after a call without a count.
    std::optional<int> lastAnimationIndex;
    zorv::Slot<void()> onClickUp;

private:
    void clickUp();

    Runtime& rt_;
    zorv::Entity& entity_;
    bool log_;
    zorv::CutsceneThread* thread_ = nullptr;
    zorv::Fn<void()> tap_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
