// The input driver ("inputs", "eventListeners"): touches by finger, the tap
// count, routing of touches to entities and whole-screen listeners, device
// tilt and shake, the Esc / pause / back keys and the hands holding the device.
//
// Coordinates.
//   Screen: what the device reports, in the platform's screen size: x to the
//     right from the left edge, y downwards from the top edge.
//   Screen space: the frame of screen-space entities (hit boxes, positions):
//     origin at the screen's centre, x to the right, y up. screenToScreenSpace()
//     converts.
//   World: with a scene camera, the screen-space point divided by the camera's
//     zoom (getZoomX, when positive) and added to the camera's world position;
//     without a camera, the screen-space point itself.
//
// Touches. Events are queued with a time on the played clock (queuePress ...;
// TimeManager::getPlayedTimeInSeconds, the frames played whatever the time
// scale) and delivered by deliver() once that clock has reached them, in time
// order (equal times in the order queued); so a paused game (time scale 0)
// still gets its touches and keys. The immediate forms (press ...) deliver at
// once. Fingers are numbered from 0.
//
// Tap count: a press counts 2 when it comes within kDoubleTapTime seconds of
// played time and kDoubleTapDistance screen units of the previous release of
// the same finger and that release ended a single tap; otherwise 1. tapCount() reads the count
// of the latest press or release: during a press it already counts that press,
// at the release it is 1 for a single and 2 for a double tap.
//
// Routing of a press, in this order:
//   1. the topmost entity under the finger that listens: live, visible, with a
//      hit box containing the point, not a whole-screen entity, and either
//      blocking or with the finger's slots set (finger 0: onClick or onClickUp;
//      other fingers: onMultiTouch or onMultiTouchUp). Topmost is the highest
//      draw order, then the latest in load order. It gets onClick() (finger 0)
//      or onMultiTouch(finger) and becomes lastClickedEntity(); when no entity
//      takes the press, lastClickedEntity() is nothing.
//   2. unless that entity is blocking: the whole-screen listener entities
//      (kind "listener"; highest draw order first, then latest), then the
//      screen listeners of addScreenListener in the order added. Both lie below
//      every entity.
//   3. the entities that receive all touches (receivesAllTouches), also when an
//      entity took or blocked the touch.
// A release goes the same way as its press: to the entity that took the press
// (onClickUp / onMultiTouchUp) wherever the finger is now, to the whole-screen
// listeners unless the press was blocked, and to the all-touch entities. A move
// updates the finger's position and reaches the screen listeners' move
// routines unless the press was blocked.
// Pass-through: a move of a held finger (finger 0 or any other) raises
// onPassThroughStart on every live, visible entity with a hit box and a
// pass-through slot set that the finger has now entered, and
// onPassThroughEnd on every one it has left (the entities' own frames, as
// for a press; entities in load order). A release ends the passes still
// under way with onPassThroughEnd; a press starts none.
// The camera. Touches whose press was not blocked also drive the scene
// camera's gestures (Camera.h), which act only while the camera is started and
// under user control:
//   - one finger: a drag, from the finger's first move on (a press alone is no
//     drag); the view moves so that the world point under the finger stays
//     under it (screen units divided by the camera's zoom when the drag began);
//     a drag not taken at one move (no user control yet) is tried again at the
//     next; it ends when the finger lifts;
//   - a second finger down while the first is: the drag ends and a pinch
//     begins at the next move of either finger; its amount is the fingers'
//     distance now less their distance when the second came down (screen
//     units; positive zooms in); it ends when either finger lifts, and the
//     finger left behind drags nothing until every finger is up;
//   - further fingers take no part.
// A gesture ends before the release that ends it reaches anyone; the camera's
// own events come after the listeners' routines of the same press or move.
// Every delivered touch is written to the log channel "input":
//   "press 0 512 384 -> entity Door", "release 0 512 384 -> screen",
//   "press 1 10 20 -> entity Box (blocking)", "move 0 500 380".
// Tilt, shake and keys are logged too ("tilt 30", "shake", "key esc").
//
// At a scene switch the engine calls onSceneSwitch(): the screen listeners and
// the tilt, shake and key slots (which belong to the old scene's code) are
// emptied and the fingers' routing is forgotten; queued events stay queued.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Callback.h"
#include "Math.h"

namespace zorv {

class Camera;
class Engine;
class Entity;

class InputDriver {
public:
    static constexpr double kDoubleTapTime = 0.3;
    static constexpr double kDoubleTapDistance = 40;

    explicit InputDriver(Engine& engine);
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    // --- Queued input, delivered by deliver() when due.
    void queuePress(double t, int finger, const Vector3& screen);
    void queueRelease(double t, int finger, const Vector3& screen);
    void queueMove(double t, int finger, const Vector3& screen);
    void queueTilt(double t, double degrees);
    void queueShake(double t);
    void queueKey(double t, const std::string& key);  // "esc", "pause" or "back"; GameError otherwise
    // A routine run when due, in order with the other events (input scripts use
    // it to resolve targets that depend on the scene at that time).
    void queueCall(double t, std::function<void()> routine);
    std::size_t queuedEvents() const { return queue_.size(); }
    // Delivers every queued event due by the played time.
    void deliver();

    // --- Immediate input (tests).
    void press(int finger, const Vector3& screen);
    void release(int finger, const Vector3& screen);
    void release(int finger) { release(finger, getControllerPosition(finger)); }
    void move(int finger, const Vector3& screen);
    void tilt(double degrees);
    void shake();
    void key(const std::string& key);

    // --- State.
    // The finger's last screen position (the origin before its first touch).
    Vector3 getControllerPosition(int finger) const;
    Vector3 getCursorInWorldSpace(int finger) const { return screenToWorld(getControllerPosition(finger)); }
    bool isTouching(int finger) const;
    int tapCount() const { return tapCount_; }
    int getTapCount() const { return tapCount_; }
    // The entity that took the latest press (nullptr when none did or it is gone).
    Entity* lastClickedEntity() const;
    const std::string& lastClickedEntityName() const { return lastClicked_; }

    Vector3 screenToScreenSpace(const Vector3& screen) const;
    Vector3 screenToWorld(const Vector3& screen) const;
    Vector3 worldToScreen(const Vector3& world) const;

    // --- Whole-screen listeners below all entities. Each routine gets the
    // finger; any of the three may be empty. Removal is by identity of the
    // three routines; a listener added or removed during a touch's delivery
    // takes effect from the next touch (one removed then still hears the rest
    // of that touch; one added does not).
    using TouchRoutine = Fn<void(int)>;
    struct ScreenListener {
        TouchRoutine press, release, move;
    };
    void addScreenListener(const ScreenListener& listener);
    bool removeScreenListener(const ScreenListener& listener);
    std::size_t screenListenerCount() const;

    // --- Tilt, shake, keys, hands.
    double getTilt() const { return tilt_; }  // degrees, 0 until the first tilt
    // The tilts reported so far (a reading of 0 is a report too).
    std::uint64_t tiltCount() const { return tilts_; }
    Slot<void(double)> onTilt;
    Slot<void()> onShake;
    // The shakes reported so far (the shake listener gadget reads it).
    std::uint64_t shakeCount() const { return shakes_; }
    Slot<void(const std::string&)> onKey;
    int hands() const { return hands_; }
    void setHands(int hands);  // 0, 1 or 2 (AssertionFailure otherwise)

    void onSceneSwitch();

private:
    struct Event {
        enum class Type { Press, Release, Move, Tilt, Shake, Key, Call } type;
        int finger = 0;
        Vector3 pos;
        double degrees = 0;
        std::string key;
        std::function<void()> call;
    };
    struct Finger {
        bool down = false;
        Vector3 pos;
        std::string taker;     // entity that took the press
        bool blocked = false;  // the press was stopped before the whole-screen listeners
        std::optional<double> lastRelease;
        Vector3 lastReleasePos;
        int lastCount = 0;
        bool camera = false;   // its press counts for the camera's gestures
        std::vector<std::string> passing;  // pass-through entities it is inside
    };
    // The camera gesture the touches make (see the top of the file).
    struct CameraTouch {
        enum class Kind { None, Drag, Pinch, Spent } kind = Kind::None;
        int finger = -1, other = -1;  // the drag's finger; the pinch's two
        bool started = false;         // the camera took the gesture
        Vector3 anchor;               // the view's position when the drag began
        double zoom = 1;              // and its zoom then
        double spread = 0;            // the fingers' distance when the pinch began
    };

    void enqueue(double t, Event e);
    void apply(const Event& e);
    double now() const;
    Entity* findTaker(int finger, const Vector3& screen) const;
    std::vector<Entity*> screenEntities() const;
    std::vector<Entity*> allTouchEntities() const;
    void log(const std::string& text) const;
    Camera* touchCamera() const;
    Vector3 dragPoint(const Vector3& screen) const;
    double spread() const;
    void passThrough(Finger& f, bool lifted);
    void cameraPress(int finger);
    void cameraMove(int finger, const Vector3& from);
    void cameraRelease(int finger);

    // A screen listener as the driver keeps it. Removal while a touch is being
    // delivered only stamps the entry (the list is never copied nor shifted
    // under a delivery); the stamped entries go once the last delivery ends.
    struct ListenerEntry {
        ScreenListener listener;
        std::uint64_t removed = 0;  // the stamp of its removal; 0 while it is in
    };
    // One touch's delivery to the screen listeners: the listeners in when it
    // opens (its stamp and the list's length then) hear it.
    class ListenerPass;
    void purgeListeners();

    Engine& engine_;
    std::map<std::pair<double, std::uint64_t>, Event> queue_;
    std::uint64_t seq_ = 0;
    std::map<int, Finger> fingers_;
    int tapCount_ = 0;
    std::string lastClicked_;
    std::vector<ListenerEntry> listeners_;
    std::uint64_t listenerStamp_ = 0;  // counts removals
    int listenerPasses_ = 0;           // deliveries under way
    double tilt_ = 0;
    std::uint64_t tilts_ = 0;
    std::uint64_t shakes_ = 0;
    int hands_ = 2;
    CameraTouch cameraTouch_;
};

}  // namespace zorv
