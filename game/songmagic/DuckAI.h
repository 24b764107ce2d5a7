// The swimming ducks of the lake: a lead duck swims to its destination and,
// at the first tap, hurries four times faster to another point; up to three
// followers keep fixed offsets behind it, in the order they joined.
//
//   follower  offset from the lead (x, y)
//   1st       (-13, 0)
//   2nd       (-23, 2)
//   3rd       (-35, -1)
//
// The lead plays the shared action "DuckAI_MoveLead" (element "move") of the
// package data (data/packages/DuckAI.json) on its thread (by default
// "LeadDuck_Main"); its speed (20 by default, scene units a second) sets the
// move's time for the distance. Reaching a destination changes nothing. A
// follower's entity follows the lead's entity through the engine's follow;
// the follower object only sets its offset (a lead takes at most three: a
// fourth is an AssertionFailure naming the lead).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class DuckAI_FollowDuck;

class DuckAI_LeadDuck {
public:
    static constexpr const char* kPackage = "DuckAI";
    static constexpr const char* kView = "MountainLakeDynamic";
    static constexpr double kDefaultSpeed = 20;
    static constexpr double kPokedFactor = 4;
    static inline const zorv::Vector3 kOffsets[] = {{-13, 0, 0}, {-23, 2, 0}, {-35, -1, 0}};
    static constexpr std::size_t kMaxFollowers = 3;

    // thread: nullptr makes the thread "LeadDuck_Main".
    DuckAI_LeadDuck(Runtime& runtime, zorv::Entity& entity, zorv::CutsceneThread* thread, const zorv::Vector3& destination,
                    const zorv::Vector3& pokedDestination, double speed = kDefaultSpeed);
    ~DuckAI_LeadDuck();
    DuckAI_LeadDuck(const DuckAI_LeadDuck&) = delete;
    DuckAI_LeadDuck& operator=(const DuckAI_LeadDuck&) = delete;

    void start();
    void stop();

    const std::string& getName() const { return entityName_; }
    // The followers in the order they joined.
    std::vector<DuckAI_FollowDuck*> followers;
    bool wasClicked = false;
    double speed() const { return speed_; }
    // The speed of the move running now (0 before start).
    double moveSpeed() const { return moveSpeed_; }

private:
    void tapped();
    void swim(const zorv::Vector3& to, double speed, const char* animation);

    Runtime& runtime_;
    std::string entityName_;
    zorv::CutsceneThread& thread_;
    zorv::Vector3 destination_, poked_;
    double speed_;
    double moveSpeed_ = 0;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class DuckAI_FollowDuck {
public:
    DuckAI_FollowDuck(Runtime& runtime, zorv::Entity& entity, DuckAI_LeadDuck& lead);
    ~DuckAI_FollowDuck();
    DuckAI_FollowDuck(const DuckAI_FollowDuck&) = delete;
    DuckAI_FollowDuck& operator=(const DuckAI_FollowDuck&) = delete;

    void start();
    void stop();
    const std::string& getName() const { return entityName_; }

private:
    Runtime& runtime_;
    std::string entityName_;
    DuckAI_LeadDuck& lead_;
};

// Registers the package "DuckAI" with the constructors "DuckAI_LeadDuck"
// (zorv::Entity*, zorv::CutsceneThread* or nullptr, destination, poked
// destination, speed) and "DuckAI_FollowDuck" (zorv::Entity*, DuckAI_LeadDuck*).
void registerDuckAI(GameRegistry& registry);

}  // namespace lyrecast
