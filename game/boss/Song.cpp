/*
 * Matches beats against fixed bar lists to raise the fight's note events, and holds back a stage's
 * next step until a time, beat, bar or note arrives. Beats enter through the rhythm's listener,
 * and the notes they give reach the manager through routines hooked into the song's slots. There
 * they count down the waits armed for them, and run() hands the stored name to the stage. A
 * manager receives beats and notes only after start(), and once stopped it cannot be started
 * again.
 */
#include "game/boss/Song.h"

#include <algorithm>

#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::goldmaster {

namespace {

// find() leaves the map untouched when the bar has no entry, where operator[] would add an empty
// one. Bar 84 lists beats 1 and 3 in attackNotes, so it gives two attack notes.
bool holds(const std::map<int, std::vector<int>>& notes, int bar, int beat) {
    auto it = notes.find(bar);
    return it != notes.end() && std::find(it->second.begin(), it->second.end(), beat) != it->second.end();
}

}  // namespace

Song::Song(Runtime& runtime)
    : synthBars{10, 12, 14, 16, 18, 22, 24, 26, 28, 30, 32, 36, 38, 40, 42, 44,
                46, 50, 52, 54, 56, 58, 60, 64, 66, 68, 70, 72, 74, 76, 90, 92},
      preAttackNotes{{78, {1}}, {80, {1}}, {81, {1}}, {82, {1}}, {83, {1, 2}},
                     {84, {1}}, {85, {1, 2}}, {86, {1}}, {88, {1}}},
      attackNotes{{78, {3}}, {80, {3}}, {81, {3}}, {82, {3}}, {83, {3}},
                  {84, {1, 3}}, {85, {3}}, {86, {1, 3}}, {88, {3}}},
      runtime_(runtime) {
    // Bar 10 gives gap bar 11. The synth bars are all even, so no bar is both a synth bar and a
    // gap bar.
    for (int bar : synthBars) gapBars.push_back(bar + 1);
    listener_ = lifeline_.bind<void(int, int)>([this](int bar, int beat) { onBeat(bar, beat); });
}

Song::~Song() {
    if (listening_) runtime_.rhythm().removeListener(listener_, "onBeat");
}

void Song::start() {
    if (listening_) return;
    listening_ = true;
    runtime_.rhythm().addListener(listener_, "onBeat");
}

void Song::onBeat(int bar, int beat) {
    if (holds(preAttackNotes, bar, beat)) safeCall(onPreAttackNote);
    if (holds(attackNotes, bar, beat)) safeCall(onAttackNote);
    if (beat != 3) return;
    auto synth = std::find(synthBars.begin(), synthBars.end(), bar);
    if (synth != synthBars.end()) {
        // One-based position in the list: bar 22 is the sixth entry and sounds as index 6, which
        // leaves a lastSynth of 0 to mean no synth note yet.
        const int index = static_cast<int>(synth - synthBars.begin()) + 1;
        safeCall(onSynth, index);
        // Set last, so a step run by note 17 that asks for synth index 17 does not run again
        // inside the same note; its wait ends at note 18.
        lastSynth = index;
    }
    if (std::find(gapBars.begin(), gapBars.end(), bar) != gapBars.end()) safeCall(onSynthGap);
}

// ------------------------------------------------------------ ActionManager

ActionManager::ActionManager(Runtime& runtime, BeatSlot& beatSlot, Song& song, DoAction doAction)
    : runtime_(runtime), beatSlot_(beatSlot), song_(song), doAction_(std::move(doAction)) {
    // The timer and the song may still call a routine cleared during their
    // pass or dispatch: every routine is bound to the manager's life.
    timeout_ = lifeline_.bind([this] { run(); });
    // A routine apart from timeout_, because timers are keyed by routine: stop() clears the one
    // and still schedules the other.
    leave_ = lifeline_.bind([this] { unhook(); });
    beatListener_ = lifeline_.bind<void(int, int)>([this](int bar, int beat) { onBeat(bar, beat); });
    synthListener_ = lifeline_.bind<void(int)>([this](int index) { onSynth(index); });
    attackListener_ = lifeline_.bind([this] { onAttackNote(); });
}

ActionManager::~ActionManager() {
    runtime_.timer().clearTimer(timeout_);
    runtime_.timer().clearTimer(leave_);
    // Covers a manager destroyed before its zero-second leave has run; hooked_ keeps the slots
    // from being left twice.
    unhook();
}

void ActionManager::start() {
    if (hooked_ || stopped_) return;
    hooked_ = true;
    beatSlot_ = hookFunction(beatSlot_, beatListener_);
    hookFunction(&song_, &Song::onSynth, synthListener_);
    hookFunction(&song_, &Song::onAttackNote, attackListener_);
}

void ActionManager::stop() {
    if (stopped_) return;
    stopped_ = true;
    runtime_.timer().clearTimer(timeout_);
    if (hooked_) runtime_.timer().setTimeout(leave_, 0);
}

void ActionManager::unhook() {
    if (!hooked_) return;
    hooked_ = false;
    beatSlot_ = unhookFunction(beatSlot_, beatListener_);
    unhookFunction(&song_, &Song::onSynth, synthListener_);
    unhookFunction(&song_, &Song::onAttackNote, attackListener_);
}

bool ActionManager::secondsPending() const { return runtime_.timer().hasTimer(timeout_); }

void ActionManager::setNextAction(const std::string& name, const ActionDelay& delay, std::optional<double> count) {
    nextAction = name;
    if (stopped_) return;
    if (const double* seconds = std::get_if<double>(&delay)) {
        runtime_.timer().setTimeout(timeout_, *seconds);
        return;
    }
    const std::string& kind = std::get<std::string>(delay);
    const std::optional<int> n = count ? std::optional<int>(static_cast<int>(*count)) : std::nullopt;
    if (kind == "onNextBeat") {
        waitingForBeat = 1;
    } else if (kind == "onBeat") {
        if (n) waitingForBeat = *n;
    } else if (kind == "onNextBar") {
        waitingForBar = 1;
    } else if (kind == "onBar") {
        if (n) waitingForBar = *n;
    } else if (kind == "onNextSynth") {
        waitingForSynth = 1;
    } else if (kind == "onSynth") {
        if (n) waitingForSynth = *n;
    } else if (kind == "onSynthIndex") {
        if (!n) return;
        waitingForSynthIndex = *n;
        if (song_.lastSynth >= *n) {
            // Cleared before run(), as in the listeners below, because the step may arm the same
            // kind of wait again and a later reset would wipe it.
            waitingForSynthIndex.reset();
            run();
        }
    } else if (kind == "onNextAttackNote") {
        waitingForAttackNote = 1;
    }
}

void ActionManager::onBeat(int /*bar*/, int beat) {
    if (stopped_) return;
    if (waitingForBar && beat == 3) {
        // A count of 2 ends on the second beat 3 from now; a count of 0 or less ends on the first.
        if (--*waitingForBar <= 0) {
            waitingForBar.reset();
            run();
        }
    } else if (waitingForBeat) {
        if (--*waitingForBeat <= 0) {
            waitingForBeat.reset();
            run();
        }
    }
}

void ActionManager::onSynth(int index) {
    if (stopped_) return;
    // The comparison is >=, so a wait for an index already passed still ends at the next note. The
    // note that ends it is not counted by a pending synth count.
    if (waitingForSynthIndex && index >= *waitingForSynthIndex) {
        waitingForSynthIndex.reset();
        run();
    } else if (waitingForSynth) {
        if (--*waitingForSynth <= 0) {
            waitingForSynth.reset();
            run();
        }
    }
}

void ActionManager::onAttackNote() {
    if (stopped_ || !waitingForAttackNote) return;
    if (--*waitingForAttackNote <= 0) {
        waitingForAttackNote.reset();
        run();
    }
}

void ActionManager::run() {
    if (stopped_) return;
    if (doAction_) doAction_(nextAction);
}

}  // namespace lyrecast::goldmaster
