// The boss fight's pacing by its music: the song map and the stages' action
// manager.
//
// Song. Turns the music's beat events ("onBeat", bar and beat as the music
// numbers them) into four note events. For each beat, in this order:
//   1. a pre-attack note when preAttackNotes holds the bar with that beat;
//   2. an attack note when attackNotes holds the bar with that beat;
//   3. on beat 3 only: a synth note with its index (1 to 32) when the bar is a
//      synth bar, lastSynth being set to the index after the listeners ran;
//      a synth gap when the bar is a gap bar (a synth bar plus one).
// So while onSynth's listeners run lastSynth still holds the previous index.
//
// ActionManager. One stage's scheduler: one step name (nextAction) and any
// number of armed waits of different kinds. setNextAction(name, delay, count):
//   a number             a one-shot timer of that many seconds, keyed by the
//                        manager's own routine (a new one replaces it);
//   "onNextBeat"/"onBeat" n     beats to wait (beats counted from the stage's
//                               beat slot);
//   "onNextBar"/"onBar" n       bars to wait, a bar counting at its beat 3 (a
//                               beat 3 that counts a bar wait counts no beat
//                               wait);
//   "onNextSynth"/"onSynth" n   synth notes to wait;
//   "onSynthIndex" n            the absolute synth index; at once, inside the
//                               call, when the song's lastSynth is n or more
//                               (a synth-index wait is tested before a count);
//   "onNextAttackNote"          the next attack note.
// Anything else (or a missing count) arms nothing and only stores the name.
// A completed wait calls the stage's doAction with the name stored then.
//
// Stopping: stop() cancels the seconds delay at once and leaves the song's
// and the stage's slots on the next frame (a zero-second timeout). A stopped
// manager arms nothing and runs nothing more: a note that arrives in the
// frame it stopped reaches it but completes no wait, and a request made on
// it (a state's next-state routine of a stage already left) is ignored.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Callback.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

class Runtime;

namespace goldmaster {

class Song {
public:
    explicit Song(Runtime& runtime);
    ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // Listens to the scene's "onBeat" until the song is destroyed.
    void start();
    // What start() listens with (tests and the benchmark inject beats here).
    void onBeat(int bar, int beat);

    std::vector<int> synthBars;
    std::vector<int> gapBars;
    std::map<int, std::vector<int>> preAttackNotes;
    std::map<int, std::vector<int>> attackNotes;
    int lastSynth = 0;

    zorv::Slot<void(int)> onSynth;
    zorv::Slot<void()> onSynthGap, onPreAttackNote, onAttackNote;

private:
    Runtime& runtime_;
    zorv::Fn<void(int, int)> listener_;
    bool listening_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The delay of a request: seconds, or the name of a musical wait.
using ActionDelay = std::variant<double, std::string>;

class ActionManager {
public:
    using DoAction = zorv::Fn<void(const std::string&)>;
    using BeatSlot = zorv::Slot<void(int, int)>;

    // `beatSlot` is the stage's beat slot (the arena fills it while the stage
    // is current); `doAction` the stage's step switch (may be empty).
    ActionManager(Runtime& runtime, BeatSlot& beatSlot, Song& song, DoAction doAction);
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void start();
    void stop();
    bool stopped() const { return stopped_; }

    void setNextAction(const std::string& name, const ActionDelay& delay, std::optional<double> count = std::nullopt);

    // Counting (the listeners start() adds; public for tests).
    void onBeat(int bar, int beat);
    void onSynth(int index);
    void onAttackNote();

    std::string nextAction;
    std::optional<int> waitingForBeat, waitingForBar, waitingForSynth, waitingForSynthIndex, waitingForAttackNote;
    bool secondsPending() const;

private:
    void run();
    void unhook();

    Runtime& runtime_;
    BeatSlot& beatSlot_;
    Song& song_;
    DoAction doAction_;
    TimerRoutine timeout_;
    TimerRoutine leave_;
    zorv::Fn<void(int, int)> beatListener_;
    zorv::Fn<void(int)> synthListener_;
    zorv::Fn<void()> attackListener_;
    bool hooked_ = false;
    bool stopped_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace goldmaster
}  // namespace lyrecast
