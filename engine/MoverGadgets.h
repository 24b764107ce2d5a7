// Two gadgets that drag scenery about: the world mover, which carries a set
// of entities by its own displacement, and the pinch point, one end of a
// two-finger pull that a mover can follow. A small deterministic model: both
// act in their update (Scene::update, after the frame's input), in the x-y
// plane, and report what changed through their slots.
//
// "worldmover"  WorldMover
//   placeAt(name), placeAt(point): the mover stands at that entity's world
//     position, or at the point (nothing carried moves: placing is not a move).
//   carry(name, factor): at every update the carried entity moves by the
//     mover's displacement of that update times the factor (0.985 moves it a
//     little less than the mover, 3 three times as far).
//   addEntity(name): carry(name, 1).
//   followEntity(leader), follow(leader): at every update the mover's
//     coordinate on its axis goes to the leader's (a mover slides along one
//     axis, "x" at first: the other coordinates stay; the empty name stops
//     following; a leader that is gone leaves the mover where it is; any
//     entity can lead); leaderMoved() takes the leader's place at once.
//   setFollowSpeed(s): 0 (at first) follows one to one; above 0 the mover
//     covers the fraction min(1, s * dt) of its gap to the leader in each
//     update (4 closes a quarter of a second's gap every 1/16 s), so it
//     trails a fast leader and settles on a still one. Negative is 0.
//   setConstraints(minX, maxX) and useConstraints(on): while on, the mover's x
//     is held within [minX, maxX]; arriving at minX raises onConstraintMin,
//     at maxX onConstraintMax (once per arrival), and moving off the one it
//     was at raises onNotAtConstraint. Constraints off report nothing.
//     setConstraints(axis, min, max) gives the axis too ("x" or "y"; any
//     other is a GameError naming the mover) and switches the constraints
//     on: the mover then slides and is held along that axis.
//   setScaleConstraints(a, b): the range the carried scenery scales over;
//     only recorded.
//   getVelocity(): the last update's displacement over its time (units per
//     second; 0 while at rest).
//   setRubbleSound(path, keyOff, startSpeed, stopSpeed): while the mover's
//     speed is above startSpeed the event plays; once it falls below
//     stopSpeed the parameter keyOff is set to 1 on it and it stops (a new
//     move starts it again). stopRubble() stops it and forgets the sound.
//     setRubbleSound(path) and setRubbleKeyOff(keyOff, startSpeed,
//     stopSpeed) give the two halves apart (the sound keeps its key-off).
//   Touches (over its hit box): a press of finger 0 raises onClickAt(0) and
//     onClick(), its release onClickUp(); every finger of a touch screen
//     (finger 0 too) also raises onMultiTouch(finger) and, lifting,
//     onMultiTouchUp(finger). On a device without a touch screen only a
//     press of finger 1 and up (the pointer's second button) is a
//     multi-finger report.
//
// "shakelistener"  ShakeListener
//   onShakeStop is raised at its first update after a shake of the device
//   (InputDriver::shake, the input script's "shake") has ended: one report
//   however many shakes came since its last update.
//
// "pinchpoint"  PinchPoint
//   setLostRange(d), setResetDistance(d), setPinchLine(from, to) (its line
//   from its start to a centre), setOther(name) (its partner, another pinch
//   point).
//   startPinch(finger): at every update the point stands at the finger's world
//     position projected on its line (never past the centre); a finger more
//     than the lost range from that projection, or a finger no longer down,
//     loses the pinch: it stops and onPinchLost is raised.
//   startPinch(nullopt): no finger of its own (one mouse pointer): the point
//     mirrors its partner, standing as far along its own line as the partner
//     stands along the partner's.
//   stopPinch(): it stays where it is. resetPinch(): it stops and glides back
//     to its start, covering the reset distance every second; once there
//     onResetDone is raised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Callback.h"
#include "Entity.h"

namespace zorv {

class Scene;
struct EntityData;

class WorldMover : public Entity {
public:
    struct Carried {
        std::string name;
        double factor = 1;
    };
    enum class At { None, Min, Max };

    WorldMover(Scene& scene, const EntityData& data);
    ~WorldMover() override;

    void placeAt(const std::string& entityName);
    void placeAt(const Vector3& point);
    void carry(const std::string& entityName, double factor);
    const std::vector<Carried>& carried() const { return carried_; }

    void addEntity(const std::string& entityName) { carry(entityName, 1); }
    void followEntity(const std::string& leader);
    void follow(const std::string& leader) { followEntity(leader); }
    const std::string& leader() const { return leader_; }
    void leaderMoved();
    void setFollowSpeed(double s) { followSpeed_ = s > 0 ? s : 0; }
    double followSpeed() const { return followSpeed_; }

    void setConstraints(double minX, double maxX);
    void setConstraints(const std::string& axis, double min, double max);
    // The axis it slides along: 0 for "x" (at first), 1 for "y".
    int axis() const { return axis_; }
    void useConstraints(bool on);
    bool usesConstraints() const { return constrained_; }
    double constraintMin() const { return minX_; }
    double constraintMax() const { return maxX_; }
    At atConstraint() const { return at_; }
    void setScaleConstraints(double from, double to) { scaleFrom_ = from, scaleTo_ = to; }
    std::pair<double, double> scaleConstraints() const { return {scaleFrom_, scaleTo_}; }

    Vector3 getVelocity() const { return velocity_; }

    void setRubbleSound(const std::string& path, const std::string& keyOff, double startSpeed, double stopSpeed);
    void setRubbleSound(const std::string& path);
    void setRubbleKeyOff(const std::string& keyOff, double startSpeed, double stopSpeed);
    void stopRubble();
    const std::string& rubbleSound() const { return rubblePath_; }
    bool isRumbling() const;

    Slot<void()> onConstraintMin, onConstraintMax, onNotAtConstraint;
    Slot<void(int)> onClickAt;

    bool listensToFinger(int finger) const override;
    void deliverPress(int finger) override;
    void deliverRelease(int finger) override;
    void update(double dt) override;

private:
    void takeLeader(double dt);
    bool reportsEveryFinger() const;
    void moveCarried(const Vector3& moved);
    void checkConstraint();
    void rubble(double speed);

    std::vector<Carried> carried_;
    std::string leader_;
    double followSpeed_ = 0;
    bool constrained_ = false;
    double minX_ = 0, maxX_ = 0;  // the bounds on the axis
    int axis_ = 0;
    double scaleFrom_ = 0, scaleTo_ = 0;
    At at_ = At::None;
    Vector3 last_;
    Vector3 velocity_;
    std::string rubblePath_, rubbleKeyOff_;
    double rubbleStart_ = 0, rubbleStop_ = 0;
    int rubbleHandle_ = 0;
};

class PinchPoint : public Entity {
public:
    PinchPoint(Scene& scene, const EntityData& data);

    void setLostRange(double d) { lostRange_ = d; }
    double lostRange() const { return lostRange_; }
    void setResetDistance(double d) { resetDistance_ = d; }
    double resetDistance() const { return resetDistance_; }
    void setPinchLine(const Vector3& from, const Vector3& to);
    void setOther(const std::string& name) { other_ = name; }
    const std::string& other() const { return other_; }

    void startPinch(std::optional<int> finger);
    void stopPinch();
    void resetPinch();
    bool isPinching() const { return pinching_; }
    bool isResetting() const { return resetting_; }
    std::optional<int> finger() const { return finger_; }
    // How far along its line from its start it stands (negative away from the centre).
    double travel() const;

    Slot<void()> onPinchLost, onResetDone;

    void update(double dt) override;

private:
    Vector3 along(double s) const;
    void lose();

    double lostRange_ = 60, resetDistance_ = 50;
    Vector3 from_, to_;
    bool hasLine_ = false;
    std::string other_;
    bool pinching_ = false, resetting_ = false;
    std::optional<int> finger_;
};

class ShakeListener : public Entity {
public:
    ShakeListener(Scene& scene, const EntityData& data);

    Slot<void()> onShakeStop;

    void update(double dt) override;

private:
    std::uint64_t seen_;
};

}  // namespace zorv
