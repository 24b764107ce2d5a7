// The gadget "rainbow": a faint arc that the player rubs with a finger along a
// path of points. Polled in its update from the first finger (its world
// position), like the notch list:
//
//   onRubStart        a press of the finger within the trace range of the path
//                     (the distance to the nearest segment of the points, or
//                     to the one point); a press elsewhere starts nothing
//   onRub             at every move of the held finger along the path
//   onRubLost         at a move of the held finger off the path (once; moving
//                     back onto it rubs again)
//   onRubEnd          at the release of a rub begun with onRubStart
//   onStartRainbowRub an unbroken rub begins: at the first move along the path
//                     after the press, or after the finger came back onto the
//                     path; once broken it begins again only after the finger
//                     has left the path or lifted and pressed again
//   onStopRainbowRub  the unbroken rub breaks: at a move off the path, or when
//                     kBreakTime seconds pass without a move along it (the
//                     release itself breaks nothing; the pause that follows does)
//
// While a rub is unbroken the sound of setAudio (its event at its position)
// plays; it stops when the rub breaks or is cancelled. rub() is one step of
// rubbing: the opacity rises by kRubStep, held within the alpha limits;
// frictionJump() is the jolt at the start of a rub (counted). cancelRainbow()
// ends any rub at once: the finger's press is forgotten (its release raises
// nothing), an unbroken rub stops without onStopRainbowRub and the sound goes.
// Nothing is allocated per frame: the points are set before a rub. Give the
// entity a blocking hit box over its arc, so that a press on it is not taken
// as a drag of the camera (which would keep the finger's world position).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Callback.h"
#include "Entity.h"

namespace zorv {

class Scene;
struct EntityData;

class RainbowGadget : public Entity {
public:
    static constexpr double kBreakTime = 0.5;
    static constexpr double kRubStep = 0.05;

    RainbowGadget(Scene& scene, const EntityData& data);
    ~RainbowGadget() override;

    void setAudio(const std::string& eventPath, const Vector3& position);
    void clearPoints() { points_.clear(); }
    void addPoint(const Vector3& point) { points_.push_back(point); }
    void setTraceRange(double distance) { range_ = distance; }
    void setAlphaLimits(double minimum, double maximum);
    void frictionJump() { ++jumps_; }
    void rub();
    void cancelRainbow();

    // The distance of the world point to the path (infinite without points).
    double distanceToPath(const Vector3& point) const;

    const std::vector<Vector3>& points() const { return points_; }
    double traceRange() const { return range_; }
    double alphaMin() const { return alphaMin_; }
    double alphaMax() const { return alphaMax_; }
    const std::string& audioPath() const { return audioPath_; }
    int frictionJumps() const { return jumps_; }
    int rubs() const { return rubs_; }
    int cancels() const { return cancels_; }
    bool isRubbed() const { return held_; }        // a rub begun with onRubStart is held
    bool isUnbroken() const { return unbroken_; }  // an unbroken rub runs
    int soundHandle() const { return sound_; }      // 0 when none plays

    Slot<void()> onRubStart, onRub, onRubLost, onRubEnd, onStartRainbowRub, onStopRainbowRub;

    void update(double dt) override;

private:
    void breakRub(bool raise);
    void stopSound();

    std::vector<Vector3> points_;
    double range_ = 0;
    double alphaMin_ = 0, alphaMax_ = 1;
    std::string audioPath_;
    Vector3 audioPosition_;
    int sound_ = 0;
    int jumps_ = 0, rubs_ = 0, cancels_ = 0;
    bool touching_ = false;   // finger 0 was down at the last update
    bool held_ = false;       // a rub began with the press and goes on
    bool onPath_ = false;
    bool unbroken_ = false;
    bool mayStart_ = false;   // an unbroken rub may begin at the next move along the path
    Vector3 last_;
    double still_ = 0;        // seconds without a move along the path
};

}  // namespace zorv
