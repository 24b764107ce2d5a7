// Instruction lists for the travellers that walk the map, and the tour guide.
//
// A TravellerDirector runs an instruction list one item at a time on behalf
// of one character. The list is consumed from the front; each item is removed
// as it starts. An item is a node number (walk there; the next item starts on
// arrival) or a command record:
//   "waitPassRight"  verticalThreshold (optional): polled until the hero's x is
//                    greater than the character's and her y lies within the
//                    threshold above or below the character's (ends included)
//   "inRange"        name: at once when that range is entered, else polled
//   "animation"      state (required), type (sheet), speed, loop: immediate
//   "wait"           duration (required): polled; 0.5 is taken off at each poll
//   "fade"           alpha (required), duration (0.5): plays
//                    "TravellerDirector_alpha" on the character's thread;
//                    polled until the entity's alpha is the target
//   "snapToNode"     node (required): immediate
//   "setState"       name (required), args (a list): immediate
//   "call"           a routine: immediate
//   "cutscene"       a thread or a routine giving one: played; the next item
//                    starts when the thread has nothing left to play
// Immediate commands run on in the same call, so a run of them and the walk
// after them start in the same frame. Polled commands poll every 0.5 seconds,
// the first poll 0.5 seconds after they start.
//
// A "setState" or "call" item that stops the director (its character leaves
// the state that runs it) ends the walk through the list: the items after it
// are not run, and onOutOfInstructions is not raised for it.
//
// While a cutscene item plays, a forwarded range entry is remembered but does
// not start the next item: only the end of the thread moves the list on, so
// no item is ever skipped.
//
// A fade's target is compared as the entity holds it (alpha is kept within 0
// to 1 and a fade lands exactly on its end value), so a target outside that
// range ends when the alpha reaches the bound.
//
// TourGuide makes a character lead the hero: given pairs {hero node, guide
// node}, each time the hero reaches the first pair's hero node, the guide is
// set to "TravelState" with a one-item list holding the pair's guide node.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Entity.h"
#include "engine/Value.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravellerRezuze;

// What the director needs of its character. The first four are required;
// cancelTravelAnimation and setStateWithName may be left empty.
struct DirectedCharacter {
    zorv::Fn<void(int)> moveToNode;
    zorv::Fn<void(int)> snapToNode;
    zorv::Fn<zorv::Entity*()> getEntity;
    zorv::Fn<void(int)> setCurrentNode;
    zorv::Fn<void()> cancelTravelAnimation;
    zorv::Fn<void(const std::string&, const zorv::ScriptArgs&)> setStateWithName;
};

// One item of an instruction list.
struct DirectorItem {
    std::optional<int> node;       // a walk step
    std::string command;           // else the command name
    zorv::Value fields = zorv::Value::table();
    zorv::Fn<void()> callback;     // "call"
    zorv::CutsceneThread* thread = nullptr;          // "cutscene"
    zorv::Fn<zorv::CutsceneThread*()> makeThread;    // "cutscene", made when it starts

    static DirectorItem walk(int node);
    // A command record with its named fields (a table, or nil for none).
    static DirectorItem make(std::string command, const zorv::Value& fields = {});
    static DirectorItem call(zorv::Fn<void()> callback);
    static DirectorItem cutscene(zorv::CutsceneThread& thread);
    static DirectorItem cutscene(zorv::Fn<zorv::CutsceneThread*()> makeThread);
};
using InstructionList = std::deque<DirectorItem>;

// A list from its plain-value form: numbers are nodes, tables are command
// records whose first list element is the command name and whose fields are
// the record's fields. Anything else is a GameError naming the position.
InstructionList instructionsFromValue(const zorv::Value& list);

class TravellerDirector {
public:
    static constexpr const char* kPackage = "TravellerDirector";
    static constexpr const char* kFadeAction = "TravellerDirector_alpha";
    static constexpr double kPollPeriod = 0.5;
    static constexpr double kDefaultFadeDuration = 0.5;

    // The hero's entity is read at every "waitPassRight" poll. The thread is
    // the character's own (fades play on it; stop clears it); it may be null
    // for a character that is never faded.
    TravellerDirector(Runtime& runtime, DirectedCharacter character, zorv::Fn<zorv::Entity*()> heroEntity,
                      InstructionList instructions, zorv::CutsceneThread* thread);
    ~TravellerDirector();
    TravellerDirector(const TravellerDirector&) = delete;
    TravellerDirector& operator=(const TravellerDirector&) = delete;

    void start();
    void start(InstructionList instructions);
    void stop();
    void setInstructions(InstructionList instructions);
    void snapToFirstNode();
    void doNextStep();

    // Events the character forwards.
    void onNode(int node, int from);
    void onInRange(const std::string& range, const zorv::Vector3& difference);
    void onOutOfRange(const std::string& range, const zorv::Vector3& difference);

    zorv::Slot<void()> onOutOfInstructions;

    // ---- reading it
    enum class StepKind { None, Walk, WaitPassRight, InRange, Wait, Fade };
    StepKind currentStep() const { return step_.kind; }
    const InstructionList& instructions() const { return list_; }
    const std::set<std::string>& enteredRanges() const { return ranges_; }
    bool polling() const;
    bool playingCutscene() const { return cutscene_ != nullptr; }

private:
    struct Step {
        StepKind kind = StepKind::None;
        int node = -1;
        double remaining = 0;
        double target = 0;
        std::optional<double> threshold;
        std::string range;
    };

    // Runs the item; true when it was immediate (the list goes on at once).
    bool run(DirectorItem& item);
    void poll();
    void beginPolling(Step step);
    void releaseCutscene();
    zorv::Entity& entity() const;

    Runtime& runtime_;
    DirectedCharacter character_;
    zorv::Fn<zorv::Entity*()> heroEntity_;
    InstructionList list_;
    zorv::CutsceneThread* thread_;
    Step step_;
    std::set<std::string> ranges_;
    zorv::Fn<void()> pollRoutine_;
    zorv::CutsceneThread* cutscene_ = nullptr;
    zorv::Fn<void()> cutsceneDone_;
    bool running_ = false;   // inside doNextStep: an item finishing at once re-enters the loop
    bool again_ = false;
    bool halted_ = false;    // stopped inside doNextStep: the list is not walked on
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// The guide as the tour drives it.
class TourGuideCharacter {
public:
    virtual ~TourGuideCharacter() = default;
    virtual void setStateWithName(const std::string& name, const zorv::ScriptArgs& args) = 0;
    virtual void setPettable(bool pettable) = 0;
};

class TourGuide {
public:
    static constexpr const char* kPackage = "TourGuide";

    // The guide must outlive the tour (both belong to the scene).
    TourGuide(Runtime& runtime, TourGuideCharacter& guide, TravellerRezuze& hero,
              std::vector<std::pair<int, int>> pairs);
    ~TourGuide();
    TourGuide(const TourGuide&) = delete;
    TourGuide& operator=(const TourGuide&) = delete;

    void start();
    void stop();

    const std::deque<std::pair<int, int>>& pairs() const { return pairs_; }

private:
    void heroArrived(int node);

    TourGuideCharacter& guide_;
    TravellerRezuze& hero_;
    std::deque<std::pair<int, int>> pairs_;
    zorv::Fn<void(int, int)> listener_;
    bool hooked_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers "TravellerDirector" (DirectedCharacter, Fn<Entity*()>, InstructionList,
// CutsceneThread*) and "TourGuide" (TourGuideCharacter*, TravellerRezuze*,
// vector of pairs).
void registerTravellerDirector(GameRegistry& registry);

}  // namespace lyrecast
