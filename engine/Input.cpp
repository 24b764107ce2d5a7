/*
 * Queues player input by time and, when it falls due, routes it to entities, screen listeners,
 * hooks and the camera. A press picks one taking entity and records it with the finger, so that
 * the matching release goes to the same place. Handlers may change the scene's entities or the
 * listeners while a touch is being delivered, so receivers are settled beforehand, entities by
 * name and listeners through a pass. Camera drags and pinches run as a separate small state
 * machine fed by the same presses, moves and releases. A scene switch drops listeners, hooks and
 * finger state together.
 */
#include "Input.h"

#include <algorithm>
#include <cmath>

#include "Camera.h"
#include "Engine.h"
#include "Entity.h"
#include "Errors.h"
#include "Log.h"
#include "Platform.h"
#include "Scene.h"
#include "Time.h"

namespace zorv {

namespace {

std::string where(int finger, const Vector3& p) {
    return std::to_string(finger) + " " + logNumber(p.x) + " " + logNumber(p.y);
}

bool isKey(const std::string& k) { return k == "esc" || k == "pause" || k == "back"; }

void checkFinger(int finger) { check(finger >= 0, "finger index must not be negative, got " + std::to_string(finger)); }

// Entities in routing order: highest draw order first, then latest in load order.
void sortTopmostFirst(std::vector<std::pair<std::size_t, Entity*>>& v) {
    // Draw orders 5, 7, 7 at positions 1, 2, 3 sort to positions 3, 2, 1.
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        if (a.second->drawOrder() != b.second->drawOrder()) return a.second->drawOrder() > b.second->drawOrder();
        return a.first > b.first;
    });
}

}  // namespace

InputDriver::InputDriver(Engine& engine) : engine_(engine), hands_(engine.platform().hands()) {}

// The player's clock: frames played, whatever the time scale.
double InputDriver::now() const { return engine_.time().getPlayedTimeInSeconds(); }

// One round of calls to the screen listeners. It fixes the entry count and the removal stamp when
// it opens, so a listener added by a handler waits for the next round. Passes can nest when a
// handler causes another delivery; while one is open, removals only mark their entries, and the
// last pass to close erases them.
class InputDriver::ListenerPass {
public:
    // An empty pass (a blocked touch) reaches no listener.
    ListenerPass(InputDriver& input, bool empty)
        : input_(input), stamp_(input.listenerStamp_), count_(empty ? 0 : input.listeners_.size()) {
        ++input_.listenerPasses_;
    }
    ~ListenerPass() {
        if (--input_.listenerPasses_ == 0) input_.purgeListeners();
    }
    ListenerPass(const ListenerPass&) = delete;
    ListenerPass& operator=(const ListenerPass&) = delete;

    // Calls the listeners' routine `which`, in the order they were added. The
    // list only grows while a pass is open, so the first count_ entries stay
    // where they are; an entry removed before the pass opened is passed over.
    void call(TouchRoutine ScreenListener::*which, int finger) const {
        for (std::size_t i = 0; i < count_; ++i) {
            const ListenerEntry& entry = input_.listeners_[i];
            // With stamp_ at 4, an entry marked 4 is skipped, while one marked 5 was removed
            // during this pass and is still called.
            if (entry.removed != 0 && entry.removed <= stamp_) continue;
            // Its own handle: a routine that adds a listener may move the list.
            const TouchRoutine routine = entry.listener.*which;
            if (routine) routine.callHeld(finger);
        }
    }

private:
    InputDriver& input_;
    std::uint64_t stamp_;
    std::size_t count_;
};

void InputDriver::log(const std::string& text) const { engine_.log().write("input", text); }

// --- Queue -------------------------------------------------------------------

void InputDriver::enqueue(double t, Event e) {
    // A NaN key would break the ordering of the queue, and an event at plus infinity would never
    // fall due.
    check(std::isfinite(t), "input event time must be finite");
    // The sequence number keeps events of equal time apart and in the order they were queued.
    queue_.emplace(std::make_pair(t, seq_++), std::move(e));
}

void InputDriver::queuePress(double t, int finger, const Vector3& screen) {
    checkFinger(finger);
    enqueue(t, Event{Event::Type::Press, finger, screen, 0, {}, {}});
}
void InputDriver::queueRelease(double t, int finger, const Vector3& screen) {
    checkFinger(finger);
    enqueue(t, Event{Event::Type::Release, finger, screen, 0, {}, {}});
}
void InputDriver::queueMove(double t, int finger, const Vector3& screen) {
    checkFinger(finger);
    enqueue(t, Event{Event::Type::Move, finger, screen, 0, {}, {}});
}
void InputDriver::queueTilt(double t, double degrees) { enqueue(t, Event{Event::Type::Tilt, 0, {}, degrees, {}, {}}); }
void InputDriver::queueShake(double t) { enqueue(t, Event{Event::Type::Shake, 0, {}, 0, {}, {}}); }
void InputDriver::queueKey(double t, const std::string& k) {
    // Checked here so that the error reaches the caller that queues the key, not the later
    // delivery.
    if (!isKey(k)) throw GameError("unknown key '" + k + "' (known: esc, pause, back)");
    enqueue(t, Event{Event::Type::Key, 0, {}, 0, k, {}});
}
void InputDriver::queueCall(double t, std::function<void()> routine) {
    // Dropped now, because calling an empty std::function at delivery would throw.
    if (!routine) return;
    enqueue(t, Event{Event::Type::Call, 0, {}, 0, {}, std::move(routine)});
}

void InputDriver::deliver() {
    // A small allowance so that events queued at a frame's time are not held
    // back by rounding of the played time.
    const double due = now() + kTimeTolerance;
    while (!queue_.empty() && queue_.begin()->first.first <= due) {
        // Taken out of the queue before it is applied, so a handler may queue more events. One
        // queued at a time already due is delivered in this same loop, since due is fixed but the
        // queue is read afresh.
        Event e = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        apply(e);
    }
}

void InputDriver::apply(const Event& e) {
    switch (e.type) {
        case Event::Type::Press: press(e.finger, e.pos); break;
        case Event::Type::Release: release(e.finger, e.pos); break;
        case Event::Type::Move: move(e.finger, e.pos); break;
        case Event::Type::Tilt: tilt(e.degrees); break;
        case Event::Type::Shake: shake(); break;
        case Event::Type::Key: key(e.key); break;
        case Event::Type::Call: e.call(); break;
    }
}

// --- Coordinates -------------------------------------------------------------

Vector3 InputDriver::screenToScreenSpace(const Vector3& s) const {
    const Platform& p = engine_.platform();
    // Moves the origin from the top left corner to the centre and turns y upwards: on an 800 x 600
    // screen, (500, 100) becomes (100, 200).
    return {s.x - p.screenWidth() / 2.0, p.screenHeight() / 2.0 - s.y, s.z};
}

Vector3 InputDriver::screenToWorld(const Vector3& screen) const {
    // Undoes the zoom first and then adds the camera position: screen-space (100, 200) with zoom 2
    // and the camera at (10, 20) gives (60, 120). Without a camera the result stays in screen
    // space, and a zoom of 0 or less is not applied. z passes through unchanged.
    Vector3 v = screenToScreenSpace(screen);
    Scene* scene = engine_.scene();
    Camera* cam = scene ? scene->camera() : nullptr;
    if (!cam || cam->isDeleted()) return v;
    double zoom = cam->getZoomX();
    if (zoom > 0) v = Vector3{v.x / zoom, v.y / zoom, v.z};
    Vector3 c = cam->worldPosition();
    return {c.x + v.x, c.y + v.y, v.z};
}

Vector3 InputDriver::worldToScreen(const Vector3& world) const {
    // The steps of screenToWorld() in reverse order: subtract the camera, apply the zoom, then
    // return to the corner origin. Its example (60, 120) goes back through (50, 100) and (100,
    // 200) to (500, 100).
    Vector3 v = world;
    Scene* scene = engine_.scene();
    Camera* cam = scene ? scene->camera() : nullptr;
    if (cam && !cam->isDeleted()) {
        Vector3 c = cam->worldPosition();
        v = Vector3{world.x - c.x, world.y - c.y, world.z};
        double zoom = cam->getZoomX();
        if (zoom > 0) v = Vector3{v.x * zoom, v.y * zoom, v.z};
    }
    const Platform& p = engine_.platform();
    return {v.x + p.screenWidth() / 2.0, p.screenHeight() / 2.0 - v.y, v.z};
}

// --- State -------------------------------------------------------------------

Vector3 InputDriver::getControllerPosition(int finger) const {
    auto it = fingers_.find(finger);
    // A finger without an entry reads as the origin, so isTouching() is needed to tell it from a
    // real touch there.
    return it == fingers_.end() ? Vector3{} : it->second.pos;
}

bool InputDriver::isTouching(int finger) const {
    auto it = fingers_.find(finger);
    return it != fingers_.end() && it->second.down;
}

Entity* InputDriver::lastClickedEntity() const {
    // Only the name is kept, so each call searches the current scene instead of holding a pointer
    // that could outlive its entity.
    if (lastClicked_.empty() || !engine_.scene()) return nullptr;
    return engine_.scene()->find(lastClicked_);
}

void InputDriver::setHands(int hands) {
    check(hands >= 0 && hands <= 2, "hands holding the device must be 0, 1 or 2, got " + std::to_string(hands));
    hands_ = hands;
}

// --- Routing -----------------------------------------------------------------

Entity* InputDriver::findTaker(int finger, const Vector3& screen) const {
    Scene* scene = engine_.scene();
    if (!scene) return nullptr;
    const Vector3 world = screenToWorld(screen);
    const Vector3 ui = screenToScreenSpace(screen);
    std::vector<std::pair<std::size_t, Entity*>> hits;
    std::size_t index = 0;
    for (Entity* e : scene->entities()) {
        // Counted before the filters, so that the index stays the entity's place in the scene's
        // list and can settle equal draw orders.
        ++index;
        // Listener entities and those receiving all touches are left out because press() and
        // release() reach them through their own lists.
        if (e->isDeleted() || !e->isVisible() || !e->isTouchable() || e->kind() == "listener" || e->receivesAllTouches())
            continue;
        // A blocking entity stays a candidate even for a finger it does not listen to, so it still
        // keeps the touch from what lies beneath.
        if (!e->listensToFinger(finger) && !e->isListenerBlocking()) continue;
        // Screen-space entities are tested against the point without the camera, the others
        // against the world point.
        if (!e->hitTest(e->isScreenSpace() ? ui : world)) continue;
        hits.emplace_back(index, e);
    }
    if (hits.empty()) return nullptr;
    sortTopmostFirst(hits);
    return hits.front().second;
}

std::vector<Entity*> InputDriver::screenEntities() const {
    std::vector<std::pair<std::size_t, Entity*>> v;
    if (Scene* scene = engine_.scene()) {
        std::size_t index = 0;
        for (Entity* e : scene->entities()) {
            ++index;
            // Neither position nor visibility matters here: a listener entity hears touches
            // anywhere on the screen.
            if (e->kind() == "listener" && !e->isDeleted()) v.emplace_back(index, e);
        }
    }
    sortTopmostFirst(v);
    std::vector<Entity*> out;
    for (auto& p : v) out.push_back(p.second);
    return out;
}

std::vector<Entity*> InputDriver::allTouchEntities() const {
    std::vector<Entity*> out;
    // In scene order, unsorted. These entities are called even when a blocking entity took the
    // touch.
    if (Scene* scene = engine_.scene())
        for (Entity* e : scene->entities())
            if (e->receivesAllTouches() && !e->isDeleted()) out.push_back(e);
    return out;
}

namespace {

void raisePress(Entity& e, int finger) { e.deliverPress(finger); }

void raiseRelease(Entity& e, int finger) { e.deliverRelease(finger); }

}  // namespace

void InputDriver::press(int finger, const Vector3& screen) {
    checkFinger(finger);
    Finger& f = fingers_[finger];
    const double t = now();
    // The previous tap must itself count 1, so three quick taps in one place count 1, 2, 1 and the
    // third starts a new pair.
    const bool second = f.lastRelease && f.lastCount == 1 && t - *f.lastRelease <= kDoubleTapTime + kTimeTolerance &&
                        (screen - f.lastReleasePos).magnitude2d() <= kDoubleTapDistance;
    f.lastCount = second ? 2 : 1;
    tapCount_ = f.lastCount;
    f.down = true;
    f.pos = screen;

    Entity* taker = findTaker(finger, screen);
    f.taker = taker ? taker->name() : std::string();
    // Stored with the finger, so that its moves and its release follow the decision made at the
    // press.
    f.blocked = taker && taker->isListenerBlocking();
    lastClicked_ = f.taker;
    log("press " + where(finger, screen) + " -> " +
        (taker ? "entity " + taker->name() + (f.blocked ? " (blocking)" : "") : std::string("screen")));

    // Decide every receiver before raising anything, so handlers that add or
    // remove listeners act from the next touch on.
    const bool blocked = f.blocked;
    std::vector<Entity*> screenEnts = blocked ? std::vector<Entity*>{} : screenEntities();
    ListenerPass listeners(*this, blocked);
    std::vector<Entity*> all = allTouchEntities();
    Scene* scene = engine_.scene();
    // Names are looked up again just before each call, because an earlier handler may have removed
    // the entity and left a pointer dangling.
    auto alive = [&](const std::string& name) { return scene ? scene->find(name) : nullptr; };
    std::vector<std::string> screenNames, allNames;
    for (Entity* e : screenEnts) screenNames.push_back(e->name());
    for (Entity* e : all) allNames.push_back(e->name());

    // The order is taker, listener entities, screen listeners, all-touch entities, camera. A
    // blocked touch reaches only the taker and the all-touch entities. The taker's pointer can be
    // used directly, as no handler has run since it was found.
    if (taker) raisePress(*taker, finger);
    for (const auto& n : screenNames)
        if (Entity* e = alive(n)) raisePress(*e, finger);
    listeners.call(&ScreenListener::press, finger);
    for (const auto& n : allNames)
        if (Entity* e = alive(n)) raisePress(*e, finger);
    if (!blocked) cameraPress(finger);
}

void InputDriver::release(int finger, const Vector3& screen) {
    checkFinger(finger);
    Finger& f = fingers_[finger];
    if (!f.down) return;  // a release without its press is dropped
    // The camera gesture ends before the handlers below are called.
    cameraRelease(finger);
    f.down = false;
    f.pos = screen;
    // Kept for the next press of this finger, which compares its time and place with these to
    // detect a double tap.
    f.lastRelease = now();
    f.lastReleasePos = screen;
    tapCount_ = f.lastCount;
    // Copied out and cleared before the handlers run. The release goes to the entity that took the
    // press, even if the finger has since moved off it.
    const std::string takerName = f.taker;
    const bool blocked = f.blocked;
    f.taker.clear();
    f.blocked = false;

    Scene* scene = engine_.scene();
    auto alive = [&](const std::string& name) -> Entity* { return scene && !name.empty() ? scene->find(name) : nullptr; };
    log("release " + where(finger, screen) + " -> " +
        (takerName.empty() ? std::string("screen")
                           : "entity " + takerName + (blocked ? " (blocking)" : "")));

    std::vector<std::string> screenNames, allNames;
    // The listener entities are collected anew, so one added since the press hears this release
    // too.
    if (!blocked)
        for (Entity* e : screenEntities()) screenNames.push_back(e->name());
    for (Entity* e : allTouchEntities()) allNames.push_back(e->name());
    ListenerPass listeners(*this, blocked);

    if (Entity* taker = alive(takerName)) raiseRelease(*taker, finger);
    for (const auto& n : screenNames)
        if (Entity* e = alive(n)) raiseRelease(*e, finger);
    listeners.call(&ScreenListener::release, finger);
    for (const auto& n : allNames)
        if (Entity* e = alive(n)) raiseRelease(*e, finger);
    // Looked up again instead of using f, since a handler that led to onSceneSwitch() would have
    // emptied fingers_.
    passThrough(fingers_[finger], true);
}

void InputDriver::passThrough(Finger& f, bool lifted) {
    Scene* scene = engine_.scene();
    if (!scene) return;
    const Vector3 world = screenToWorld(f.pos);
    const Vector3 ui = screenToScreenSpace(f.pos);
    // Decide every change before raising anything, so that handlers see the
    // finger's passes as they stand after this move.
    std::vector<std::string> entered, left;
    std::vector<std::string> now;
    for (Entity* e : scene->entities()) {
        if (e->isDeleted() || !e->isVisible() || !e->hitBox()) continue;
        // Entities with neither callback are not tracked, which also spares them the hit test.
        if (!e->onPassThroughStart && !e->onPassThroughEnd) continue;
        const bool was = std::find(f.passing.begin(), f.passing.end(), e->name()) != f.passing.end();
        // A lifted finger is inside nothing, so the passes still open on visible entities end
        // here. A press alone opens none; that takes a move.
        const bool in = !lifted && e->hitTest(e->isScreenSpace() ? ui : world);
        if (in) now.push_back(e->name());
        if (in && !was) entered.push_back(e->name());
        if (!in && was) left.push_back(e->name());
    }
    f.passing = std::move(now);
    // Ends are raised before starts, so moving straight from one entity to another leaves the
    // first before entering the second.
    for (const auto& n : left)
        if (Entity* e = scene->find(n)) e->onPassThroughEnd();
    for (const auto& n : entered)
        if (Entity* e = scene->find(n)) e->onPassThroughStart();
}

void InputDriver::move(int finger, const Vector3& screen) {
    checkFinger(finger);
    Finger& f = fingers_[finger];
    // The old position is kept because a camera drag begins where the finger was before this move,
    // not where it is now.
    const Vector3 from = f.pos;
    f.pos = screen;
    log("move " + where(finger, screen));
    if (f.down) passThrough(f, false);
    // A blocked finger still raises pass-through callbacks above, but its moves reach neither the
    // screen listeners nor the camera.
    if (!f.down || f.blocked) return;
    // The temporary pass closes at the end of this statement, so marked listeners can be purged
    // before the camera moves.
    ListenerPass(*this, false).call(&ScreenListener::move, finger);
    cameraMove(finger, from);
}

// --- The camera's gestures ------------------------------------------------------

Camera* InputDriver::touchCamera() const {
    Scene* scene = engine_.scene();
    Camera* cam = scene ? scene->camera() : nullptr;
    return cam && !cam->isDeleted() ? cam : nullptr;
}

Vector3 InputDriver::dragPoint(const Vector3& screen) const {
    // Uses the camera position and zoom stored when the drag began. The live values change as the
    // drag moves the camera and would feed that motion back into the point. With anchor (10, 20)
    // and zoom 2, screen-space (100, 200) gives (60, 120).
    const Vector3 v = screenToScreenSpace(screen);
    const Vector3& a = cameraTouch_.anchor;
    return {a.x + v.x / cameraTouch_.zoom, a.y + v.y / cameraTouch_.zoom, 0};
}

double InputDriver::spread() const {
    // Measured in screen pixels: fingers at (100, 100) and (400, 500) are 500 apart.
    return (getControllerPosition(cameraTouch_.finger) - getControllerPosition(cameraTouch_.other)).magnitude2d();
}

// The first finger makes a Drag and a second one turns it into a Pinch. Further fingers are marked
// as camera fingers but change nothing, and in the Spent state no press starts a gesture.
void InputDriver::cameraPress(int finger) {
    Finger& f = fingers_[finger];
    f.camera = true;
    CameraTouch& t = cameraTouch_;
    using K = CameraTouch::Kind;
    if (t.kind == K::None) {
        t = CameraTouch{};
        t.kind = K::Drag;
        t.finger = finger;
    } else if (t.kind == K::Drag && finger != t.finger) {
        Camera* cam = touchCamera();
        // A drag under way is closed first, so the camera is not left in a drag when the pinch
        // begins.
        if (t.started && cam) cam->injectDragEnd();
        t.kind = K::Pinch;
        t.other = finger;
        t.started = false;
        // Taken after t.other is set, since spread() reads both fingers from the gesture. It is
        // the base that later moves are measured against.
        t.spread = spread();
    }
}

void InputDriver::cameraMove(int finger, const Vector3& from) {
    Camera* cam = touchCamera();
    CameraTouch& t = cameraTouch_;
    using K = CameraTouch::Kind;
    if (!cam) return;
    if (t.kind == K::Drag && finger == t.finger) {
        // Started at the first move and not at the press, so a tap without movement never reaches
        // the camera as a drag.
        if (!t.started) {
            t.anchor = cam->getPosition();
            t.zoom = cam->getZoomX() > 0 ? cam->getZoomX() : 1;
            cam->injectDragStart(dragPoint(from));
            // The camera may decline the gesture. started then stays false, and the next move
            // tries again from a fresh anchor.
            t.started = cam->isGestureActive();
        }
        if (t.started) cam->injectDragMove(dragPoint(getControllerPosition(finger)));
    } else if (t.kind == K::Pinch && (finger == t.finger || finger == t.other)) {
        if (!t.started) {
            cam->injectPinchStart();
            t.started = cam->isGestureActive();
        }
        // The change is counted from the start of the pinch, not from the last move: 200 at the
        // start and 260 now passes 60.
        if (t.started) cam->injectPinchMove(spread() - t.spread);
    }
}

void InputDriver::cameraRelease(int finger) {
    Finger& f = fingers_[finger];
    if (!f.camera) return;
    // Cleared before the scan below, where this finger still counts as down and would otherwise
    // keep the gesture from resetting.
    f.camera = false;
    CameraTouch& t = cameraTouch_;
    using K = CameraTouch::Kind;
    Camera* cam = touchCamera();
    if (t.kind == K::Drag && finger == t.finger) {
        if (t.started && cam) cam->injectDragEnd();
        t.kind = K::Spent;
    } else if (t.kind == K::Pinch && (finger == t.finger || finger == t.other)) {
        if (t.started && cam) cam->injectPinchEnd();
        // Spent keeps the finger that remains after a pinch from turning into a drag.
        t.kind = K::Spent;
    }
    bool anyDown = false;
    // Only fingers that reached the camera count, so one held on a blocking entity does not delay
    // the reset.
    for (const auto& [n, other] : fingers_) anyDown = anyDown || (other.down && other.camera);
    if (!anyDown) t = CameraTouch{};
}

void InputDriver::tilt(double degrees) {
    check(std::isfinite(degrees), "tilt must be a finite number of degrees");
    // Stored and counted before the hook runs, so a handler that reads the state finds the new
    // tilt.
    tilt_ = degrees;
    ++tilts_;
    log("tilt " + logNumber(degrees));
    onTilt(degrees);
}

void InputDriver::shake() {
    log("shake");
    ++shakes_;
    onShake();
}

void InputDriver::key(const std::string& k) {
    if (!isKey(k)) throw GameError("unknown key '" + k + "' (known: esc, pause, back)");
    log("key " + k);
    // The general hook comes first. "back" then goes to each live entity with a handler, in scene
    // order, and no handler stops it for the others.
    onKey(k);
    if (k == "back") {
        if (Scene* scene = engine_.scene()) {
            for (Entity* e : scene->entities())
                if (!e->isDeleted() && !e->onBackButtonPressed.empty()) e->onBackButtonPressed();
        }
    }
}

// --- Screen listeners ---------------------------------------------------------

void InputDriver::purgeListeners() {
    // Erasing shifts the entries that an open pass walks by index, so callers do this only when
    // listenerPasses_ is 0.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const ListenerEntry& e) { return e.removed != 0; }),
                     listeners_.end());
}

void InputDriver::addScreenListener(const ScreenListener& l) {
    // A listener without routines is ignored. Equal listeners are not merged: one added twice is
    // called twice.
    if (!l.press && !l.release && !l.move) return;
    listeners_.push_back(ListenerEntry{l});
}

// Finds a listener by comparing its three routines and removes the first match only, so one added
// twice needs two removals. Returns false when none is left.
bool InputDriver::removeScreenListener(const ScreenListener& l) {
    for (auto& entry : listeners_) {
        const ScreenListener& in = entry.listener;
        if (entry.removed == 0 && in.press == l.press && in.release == l.release && in.move == l.move) {
            // Incremented before use, so the first mark is 1 and 0 always means still present.
            entry.removed = ++listenerStamp_;
            if (listenerPasses_ == 0) purgeListeners();
            return true;
        }
    }
    return false;
}

std::size_t InputDriver::screenListenerCount() const {
    // Entries marked during an open pass are still in the list, so its size could be too high.
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [](const ListenerEntry& e) { return e.removed == 0; }));
}

// Forgets what belonged to the old scene. Listeners are marked and not erased while a pass is
// open, because that pass still walks the list. Queued events stay and will reach the next scene.
// A finger held across the switch loses its entry, so its later release is dropped as one without
// a press.
void InputDriver::onSceneSwitch() {
    for (auto& entry : listeners_)
        if (entry.removed == 0) entry.removed = ++listenerStamp_;
    if (listenerPasses_ == 0) purgeListeners();
    onTilt.clear();
    onShake.clear();
    onKey.clear();
    fingers_.clear();
    cameraTouch_ = CameraTouch{};
    lastClicked_.clear();
    tapCount_ = 0;
}

}  // namespace zorv
