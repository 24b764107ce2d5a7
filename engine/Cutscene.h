// Cutscene threads: timelines that play the scene data's actions on entities.
//
// An action (ActionData) is a list of timed elements, each changing one subject
// entity from its value at the element's start to the element's end value, plus
// named points raised at their times and an optional `after` action that plays
// next on the same thread. A thread plays any number of actions side by side.
//
// Element types and their parameters (the element's `params` table):
//   move       "destination": a vector ({x=,y=,z=} or [x, y, z]) or the name of a
//              scene position; or "position": a scene position name; or "node":
//              a node id; or "entity": an entity name (its world position at
//              the element's start). "relative": true adds the destination to
//              the start position. Or "followOffset": a vector: the offset at
//              which the subject follows another entity moves to it.
//   fade       "alpha": the target alpha (0 to 1).
//   zoom       "zoom": a number v (the zoom (v, v, 1)) or a vector; the subject
//              must be a Camera.
//   scale      "scale": a number or a vector.
//   rotate     "rotation": degrees.
//   colour     "colour": {r=,g=,b=,a=} or [r, g, b(, a)].
//   animation  "state": the animation name, "view": optional sheet, "loop":
//              optional flag. Without a duration of its own the element lasts
//              the animation's length from the entity's data, so an action can
//              wait for an animation to end.
//   sound      "event": the sound event path, played through the engine's audio
//              driver when the element starts.
//   soundparam "soundEvent": the handle of a playing sound event, "param": the
//              parameter's name, "paramValue": its target. Ramps the event's
//              parameter from its value at the element's start to the target
//              over the duration (logged once, at the start, on "sound" as
//              "ramp #<handle> <param> to <value> over <duration> s"). An event
//              that is unknown or stopped makes the element do nothing.
//   command    "command": a command name registered on the thread, "args": the
//              argument record passed to it (an empty table when absent).
//   wait       nothing: it only takes up time.
// Every changing element accepts "ease": "in", "out" or "inout" (quadratic);
// the default is linear. An element lands exactly on its end value at its end.
// An element's name (used to rewrite its parameters) is its "name" parameter
// when the data gives one, else its type.
//
// An action lasts its own duration or the end of its last element or point,
// whichever is later. The subject of an element is its own subject, else the
// action's subject, else the thread's default subject.
//
// Parameter rewriting: CutsceneManager::action(name) is the scene's shared,
// writable copy of an action; a rewrite holds for every later play. A play can
// also take overrides for that play only. Either way the action is copied
// (parameters deeply) when its play starts, so a rewrite made while it plays
// never reaches the running play.
//
// Plays are reused: a thread keeps the plays that have ended or were replaced
// and copies the next action into one of them, preferring the one that last
// played an action of that name, so that playing the same actions over and
// over allocates nothing once each has played (the copy lands in the strings,
// lists and tables of the previous one); a play that ended by itself serves
// again already in its own onDead (a thread that plays one action after
// another from its onDead keeps one play for each). A parameter table that has been
// handed out (a command's argument record) is never written again: the next
// copy makes a fresh one. Actions are looked up by name without making a
// string of it.
//
// A play of setCurrentAnimation that repeats the play before it (the same
// action, subject, element, state and view, in the play that held it) is not
// copied again while the action is the scene data's own: one never handed out
// by CutsceneManager::action(), whose parameters nobody else holds. A walker
// whose animation ends on its first frame plays it again each frame this way.
//
// A frame costs what plays: the manager visits only the threads that had
// something to play when their turn came (an idle thread costs nothing), in
// the order it keeps from one frame to the next until a thread is made or
// ends. A play resolves its elements' kinds once, when it starts, and finds
// each subject by name again only when the scene's entities change.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Callback.h"
#include "Math.h"
#include "SceneData.h"
#include "Value.h"

namespace zorv {

class Scene;
class Entity;
class CutsceneManager;

// A vector from an action parameter: {x=,y=,z=} (missing fields 0) or a list
// [x, y, z]; GameError naming `what` otherwise.
Vector3 vectorFromValue(const Value& v, const std::string& what);
// The table form {x=,y=,z=} used in action parameters.
Value vectorValue(const Vector3& v);
// The element of an action by name (see above); GameError when absent.
ActionElementData& actionElement(ActionData& action, const std::string& elementName);
const std::string& elementName(const ActionElementData& element);

class CutsceneThread {
public:
    using Command = Fn<void(const Value&)>;

    CutsceneThread(CutsceneManager& manager, std::string name);
    ~CutsceneThread();
    CutsceneThread(const CutsceneThread&) = delete;
    CutsceneThread& operator=(const CutsceneThread&) = delete;

    const std::string& name() const { return name_; }

    // The entity that elements without a subject of their own (and actions
    // without one) act on.
    void setDefaultSubject(const std::string& entityName) { defaultSubject_ = entityName; }
    const std::string& defaultSubject() const { return defaultSubject_; }

    // Replaces everything the thread plays (side-by-side actions and pending
    // after-chains included) with the action. What is replaced stops where it
    // is and raises nothing: no action end, no further points, no onDead.
    // `overrides` rewrite this play only: a "subject" or "duration" field for
    // the action, and per element name a table of parameters (an element's
    // "subject", "start" and "duration" fields rewrite those). An unknown
    // action is a GameError naming it and the scene.
    void setCurrent(std::string_view action, const Value& overrides = {});
    void setCurrent(const ActionData& action);
    // setCurrent with the overrides {subject = subject, [element] = {state =
    // state, view = *view}} (no "view" when view is null), the form a walker
    // or a character plays its animations in. The overrides live in one table
    // of the thread, rewritten in place: a play each frame allocates nothing
    // once the thread has played the element with strings this long.
    void setCurrentAnimation(std::string_view action, const std::string& subject, const std::string& element,
                             const std::string& state, const std::string* view);
    // Readies the thread to play the action with these overrides without
    // allocating: a spare play that holds its copy already (a thread that plays
    // an action seldom, a rabbit's hop, allocates nothing when it first comes).
    // Nothing when the thread has a spare of the action, keeps kMostSpares, or
    // the scene has no such action. Plays and raises nothing.
    void prepare(std::string_view action, const Value& overrides = {});
    // Plays the action beside what is playing.
    void addCurrent(std::string_view action, const Value& overrides = {});
    void addCurrent(const ActionData& action);
    // Plays the action once everything the thread plays has ended by itself
    // (side-by-side actions and after-chains included): at once when nothing
    // plays, else after the actions queued before it, one at a time. While
    // anything is queued the end of the last action starts the next one in
    // place of onDead. A replacement (setCurrent) or clear() drops the queue;
    // a dying thread starts nothing more from it. An unknown action is a
    // GameError naming it when it is queued.
    void queueAction(std::string_view action, const Value& overrides = {});
    // The names of the actions waiting in the queue, first first.
    std::vector<std::string> queued() const;
    // Drops everything (the queue too) without raising any event.
    void clear();

    // Pausing: a stopped thread keeps its actions where they are until play().
    void stop() { paused_ = true; }
    void play() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // True while any action is left to play (paused or not).
    bool isPlaying() const;
    // Names of the actions playing, in the order they were started.
    std::vector<std::string> playing() const;

    // Raised once each time the last action ends by itself (not after clear()
    // or a replacement).
    Slot<void()> onDead;
    // Raised when a fade element on a screen cover lands on full opacity: the
    // subject is an entity of kind "quad" and the element's target alpha is 1.
    Slot<void()> onOpaque;
    // Raised with an action's name when it ends by itself, before its after
    // action starts and before onDead.
    Slot<void(const std::string&)> onActionEnd;
    // Raised with the point's name at every named point reached, after the
    // point's own slot.
    Slot<void(const std::string&)> onPoint;
    // The slot of one named point (made on first use).
    Slot<void()>& point(const std::string& pointName) { return points_[pointName]; }

    // Commands that "command" elements call with their argument record.
    void registerCommand(const std::string& name, Command command);
    void removeCommand(const std::string& name);
    bool hasCommand(const std::string& name) const { return commands_.count(name) != 0; }

    // True once destroyThread asked for the thread's end.
    bool isDying() const { return dying_; }

    // Advances every action by dt seconds (the manager calls this).
    void update(double dt);

private:
    friend class CutsceneManager;
    struct Play;
    struct Element;
    static constexpr std::size_t kNoRank = static_cast<std::size_t>(-1);
    // Spare plays a thread keeps: enough for the actions one thread takes
    // turns with; past that the oldest goes.
    static constexpr std::size_t kMostSpares = 16;

    // A play of the action with the overrides (see setCurrent), made in
    // `into` when given, else in a spare play where there is one nobody holds.
    std::shared_ptr<Play> makePlay(const ActionData& action, const Value& overrides, std::shared_ptr<Play> into = {});
    // The spare makePlay would copy the action into: the latest that played
    // this action; while the thread keeps fewer than kMostSpares, a new play
    // (so each action a thread takes turns with keeps a play of its own, and
    // playing it again finds its room already made); else the oldest.
    std::shared_ptr<Play> takeSpare(const ActionData& action);
    // Readies the play's copy of its action for a first frame.
    void resetPlay(Play& play);
    // A play leaving plays_ becomes a spare.
    void keepSpare(std::shared_ptr<Play> play);
    void start(const std::shared_ptr<Play>& play, bool replace);
    void dropAll();
    void advance(Play& play, double dt);
    void beginElement(Play& play, Element& e);
    void applyElement(Play& play, Element& e, double progress);
    void finishElement(Play& play, Element& e);
    void finishPlay(const std::shared_ptr<Play>& play);
    Entity* subjectOf(Element& e) const;

    CutsceneManager& manager_;
    std::string name_;
    std::string defaultSubject_;
    std::vector<std::shared_ptr<Play>> plays_;
    std::vector<std::shared_ptr<Play>> pass_;  // the outermost update's snapshot of plays_
    std::vector<std::shared_ptr<Play>> spare_;  // plays that ended or were dropped, oldest first
    struct Queued {
        std::string action;
        Value overrides;
    };
    std::deque<Queued> queue_;
    Value animationOverrides_;  // setCurrentAnimation's overrides, rewritten by each call
    int updating_ = 0;
    std::map<std::string, Slot<void()>> points_;
    std::map<std::string, Command> commands_;
    bool paused_ = false;
    bool dying_ = false;
    bool retired_ = false;       // its end has come: the manager no longer updates it
    unsigned replacements_ = 0;  // counts clear() and replacing plays
    std::size_t rank_ = kNoRank;  // its place in the manager's order (kNoRank: none yet)
};

class CutsceneManager {
public:
    explicit CutsceneManager(Scene& scene);
    ~CutsceneManager();
    CutsceneManager(const CutsceneManager&) = delete;
    CutsceneManager& operator=(const CutsceneManager&) = delete;

    Scene& scene() const { return scene_; }

    // Makes the thread `name`, or returns the live thread of that name. The
    // optional second argument names an action of the scene, which becomes the
    // thread's current action, or else an entity, which becomes the thread's
    // default subject; anything else is a GameError naming it.
    CutsceneThread& createThread(const std::string& name, const std::string& firstActionOrSubject = "");
    // The live thread of that name; nullptr when there is none.
    CutsceneThread* thread(const std::string& name) const;
    // The live threads in name order.
    std::vector<CutsceneThread*> threads() const;
    // Ends the thread once its running actions have finished and raised their
    // events (their after actions do not start). A thread with nothing to play
    // goes at once. From the call on, the name is free: thread(name) gives
    // nullptr and createThread(name) makes a new thread. The object itself
    // stays valid until the end of the first update that
    // ends after the thread's end. A stopped thread
    // finishes only once it plays again.
    void destroyThread(const std::string& name);
    void destroyThread(CutsceneThread& thread);

    // The scene's shared, writable copy of an action (made from the scene data
    // at the first call); GameError naming the action and the scene when
    // unknown. From the first call on the action counts as rewritten.
    ActionData& action(std::string_view name);
    bool hasAction(std::string_view name) const;

    // Advances every live thread in name order, then frees the threads whose
    // end has come.
    void update(double dt);

private:
    friend class CutsceneThread;
    void retire(CutsceneThread& thread);
    // The action as a play copies it (see Kept::playable).
    const ActionData& playable(std::string_view name);
    // The thread has something to play: its turn comes in this pass if it is
    // still ahead.
    void markBusy(const CutsceneThread& thread);
    // The live threads in name order, then the dying ones (as each pass
    // visits them), with each one's place and whether it plays.
    void reorder();
    std::size_t nextBusy(std::size_t i) const;

    Scene& scene_;
    std::map<std::string, std::unique_ptr<CutsceneThread>> threads_;
    // An action by name as the threads play it: the scene data's own until
    // action() hands out the scene's copy, from then on that copy.
    struct Kept {
        const ActionData* data = nullptr;
        std::unique_ptr<ActionData> copy;  // made by action(): it may have been written
        // The scene's copy once action() has handed it out, the scene data's
        // own until then.
        const ActionData& playable() const { return copy ? *copy : *data; }
    };
    using Library = std::map<std::string, Kept, std::less<>>;
    Library library_;
    // The library's entry of an action, made at its first use; GameError
    // naming the action and the scene when the scene has no such action.
    Library::iterator entry(std::string_view name);
    // Destroyed threads still finishing their running actions, in the order
    // they were destroyed.
    std::vector<std::unique_ptr<CutsceneThread>> dying_;
    // Threads whose end has come, kept alive until the end of the next update
    // so that references and running callbacks stay valid.
    std::vector<std::unique_ptr<CutsceneThread>> retired_;
    int updating_ = 0;
    // The outermost update's list of threads to visit, kept from frame to
    // frame until a thread is made, destroyed or retired; a bit per place for
    // the threads that play.
    std::vector<CutsceneThread*> order_;
    std::vector<std::uint64_t> busy_;
    bool reorder_ = true;
};

}  // namespace zorv
