// A tadpole of the cabin's pond. It wanders inside its rectangle; in song
// mode the player presses it and drags it with the finger (towards the hidden
// gourd, in the tadpole puzzle), and it splashes now and then.
//
//   start()   (once until stopped) the trail on, alpha 1, the entity's press
//             and release set, the entity blocks input below it, song mode's
//             start and stop hooked
//   press     in song mode and not captured: the entity follows the finger
//             and onClick is raised; release, in song mode: onClickUp
//   song mode starts: a repeating splash timer (its interval drawn once, a
//             real between 3 and 6 s); song mode stops: the timer cleared
//   splash()  a "Splash" at the entity; signal(): a "LyrecastRipple" at the
//             entity and "tadpoleSpotIn" on its spot glow
//   splashEvery(s)  the idle swim's own repeating splash every s seconds,
//             whatever the mode (until the tadpole goes)
//   deselect() not selected, no longer following the finger
//   goToDestination(p)  the wander ends and it swims to p
//   stop()    (once until started) input no longer blocked, the splash timer
//             cleared, the hooks and the entity's slots removed, the trail off,
//             alpha 0, deselected, "tadpoleSpotOut" on the spot glow
//
// The entity is a finger follower (its wander, following and destination
// move); its spot actions play on the thread "Tadpole<entity>" with the spot
// glow as subject.
//
// Every routine it hands out (its timers, the mode's hooks, the entity's
// press and release) is bound to its life: a tadpole dropped mid-scene, even
// inside the timer pass or the dispatch that would call it next, is never
// called again. Its destructor clears its timers and unhooks the mode.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
class FingerFollower;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class LyrecastMode;
class Runtime;

namespace cabin {

class Tadpole {
public:
    static constexpr double kSplashMin = 3, kSplashMax = 6;

    // Entities the scene lacks, or a tadpole that is not a finger follower: a GameError naming it.
    Tadpole(Runtime& runtime, const std::string& entity, const std::string& spot);
    ~Tadpole();
    Tadpole(const Tadpole&) = delete;
    Tadpole& operator=(const Tadpole&) = delete;

    void start();
    void stop();
    void setConfines(const zorv::Vector3& topLeft, const zorv::Vector3& bottomRight);
    void startWander();
    void deselect();
    void goToDestination(const zorv::Vector3& position);
    void signal();
    void splash();
    void splashEvery(double seconds);
    zorv::FingerFollower& getEntity() const { return entity_; }
    const std::string& getName() const { return name_; }

    bool isActive = false;
    bool selected = false;
    bool captured = false;
    zorv::Slot<void()> onClick, onClickUp;

    double splashInterval() const { return splashInterval_; }
    bool splashing() const;
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    void modeStarted();
    void modeStopped();

    Runtime& runtime_;
    std::string name_, spot_;
    zorv::FingerFollower& entity_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<Emitter> trail_;
    std::shared_ptr<LyrecastMode> mode_;
    double splashInterval_;
    zorv::Fn<void()> splash_, idleSplash_, started_, stopped_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace cabin
}  // namespace lyrecast
