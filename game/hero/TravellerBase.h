// Directional stand and walk animations of a traveller on the node graph.
//
// A traveller object (the hero, and every non-player traveller) derives from
// TravellerBase and forwards its walker's direction changes to
// updateTravelAnimation. The base picks the stand or the walk animation from
// the walker's current speed, plays it on the traveller's animation thread and
// keeps the walk animation looping for as long as the walker moves.
//
// Animation names are the type followed by a direction ("travelStanding" and
// "SW" give "travelStandingSW"). All of them play through the shared action
// "TravellerBase_animation" of the package "TravellerBase", whose subject and
// whose element "anim" (its "view" and "state") are set for every play.
//
// The entity that shows the animations and the walker whose speed counts may
// be given at construction; when the entity is not given, it is resolved at
// the first operation that needs it from the owner's getEntity(), and the
// walker (when still unset) is that same entity. So an owner may create its
// entity after the base is built.
//
// While a walk animation plays, the base's own loop hook sits in the thread's
// onDead and replays the animation when it ends. The base recognises the hook
// by identity and only ever removes that routine from onDead, never one that
// another part placed there.
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
class Walker;
}  // namespace zorv

namespace lyrecast {

class Runtime;

class TravellerBase {
public:
    static constexpr const char* kPackage = "TravellerBase";
    static constexpr const char* kAnimationAction = "TravellerBase_animation";

    // Loads the package's data into the scene (once per scene). The thread
    // belongs to the owner and must outlive it.
    TravellerBase(Runtime& runtime, std::string animationSheet, zorv::CutsceneThread& thread,
                  zorv::Entity* entity = nullptr, zorv::Walker* walker = nullptr);
    virtual ~TravellerBase();
    TravellerBase(const TravellerBase&) = delete;
    TravellerBase& operator=(const TravellerBase&) = delete;

    // The owner's entity, used when none was given at construction.
    virtual zorv::Entity& getEntity() const = 0;

    void setWalkingAnimationType(const std::string& name) { walkingType_ = name; }
    void setStandingAnimationType(const std::string& name) { standingType_ = name; }
    const std::string& walkingAnimationType() const { return walkingType_; }
    const std::string& standingAnimationType() const { return standingType_; }

    // Plays the standing / walk animation of the direction at once, replacing
    // what the thread plays. setStandingFrame leaves the last direction as it is.
    void setStandingFrame(const std::string& direction);
    void setWalkingFrame(const std::string& direction);

    // Standing walker: forgets the last direction and plays the standing frame
    // of the direction; returns nothing. Moving walker: the walk animation of
    // the direction, unless it is the last direction and loop is false (then
    // nothing is played again); returns the direction.
    std::optional<std::string> updateTravelAnimation(const std::string& direction, bool loop = false);

    // Direction of the last walk animation started ("N" before the first).
    const std::string& getTravelDirection() const { return travelDirection_; }
    // The direction of the animation last started by updateTravelAnimation
    // (empty when forgotten).
    const std::string& lastDirection() const { return lastDirection_; }

    // Forgets the last direction, makes the walker report its direction afresh
    // and removes the loop hook from the thread's onDead when it is there.
    void unsetRedundantTravelFlag();
    // Removes the loop hook, clears the thread, then unsetRedundantTravelFlag.
    void cancelTravelAnimation();

    virtual void setTravelSpeed(double speed);
    virtual void show();
    virtual void hide();

    zorv::CutsceneThread& animationThread() const { return thread_; }
    const std::string& animationSheet() const { return sheet_; }

protected:
    // The entity and the walker, resolved on first need (see the top).
    zorv::Entity& travelEntity() const;
    zorv::Walker* travelWalker() const;

private:
    void play(const std::string& animation);
    void removeLoopHook();

    Runtime& runtime_;
    std::string sheet_;
    zorv::CutsceneThread& thread_;
    mutable zorv::Entity* entity_;
    mutable zorv::Walker* walker_;
    std::string lastDirection_;
    std::string travelDirection_ = "N";
    std::string standingType_ = "travelStanding";
    std::string walkingType_ = "travelling";
    zorv::Fn<void()> loopHook_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

}  // namespace lyrecast
