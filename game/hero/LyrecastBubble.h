// The halo bubble around the hero that leads into song mode and answers taps
// while the mode runs.
//
// startShrink() begins an entry: the halo gathers particles ("LyrecastGather"
// at the halo, stopped at the action's point "stopGathering"), after 0.5 s a
// record-flip sound starts unless the bubble popped, and "TU_bubbleIn" plays;
// when the thread has played everything, onStartLyrecast is raised and the
// mode's visuals start (the resting pulse, a short camera shake, the mode
// loop sound). pop() abandons the entry or ends the mode's bubble: visuals
// off, "TU_bubblePop", the pending start dropped, the record-flip stopped
// (with "QOV/record/recordStops" after more than 0.75 s).
//
// In the mode the bubble answers: correct() (a puzzle step; the pulse action
// grows by 0.1 each time), incorrect() (a puzzle restarted; back to size 1),
// tapPuzzlePiece() and tapNonPuzzlePiece(), each a short 0.4 s pulse that
// returns to the resting pulse (0.5 to 0.7, period 2) unless the bubble popped
// meanwhile. A popped bubble ignores every answer until the next shrink.
//
// The owner hears onLyrecastBubbleStart (a shrink began) and
// onLyrecastBubblePop (it popped). Actions (package "LyrecastBubble",
// data/packages/LyrecastBubble.json) play on the thread "TU_bubble", whose
// default subject is the halo.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
class Walker;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class LyrecastBubble {
public:
    static constexpr const char* kPackage = "LyrecastBubble";
    static constexpr const char* kThread = "TU_bubble";
    static constexpr const char* kFlipSound = "QOV/UI/recordFlip1";
    static constexpr const char* kStopsSound = "QOV/record/recordStops";
    static constexpr const char* kLoopSound = "QOV/Lyrecast/LyrecastModeLoop";
    static constexpr double kFlipDelay = 0.5;
    static constexpr double kStopsAfter = 0.75;
    static constexpr double kRestLow = 0.5, kRestHigh = 0.7, kRestPeriod = 2;
    static constexpr double kShortPulse = 0.4;

    LyrecastBubble(Runtime& runtime, zorv::Entity& halo, zorv::Walker& heroEntity, TravelCamera* camera,
                   TravellerRezuze& owner);
    ~LyrecastBubble();
    LyrecastBubble(const LyrecastBubble&) = delete;
    LyrecastBubble& operator=(const LyrecastBubble&) = delete;

    void start() {}
    void stop() {}
    void startShrink();
    void pop();
    void stopLyrecast() { pop(); }
    void startVisuals();
    void stopVisuals();
    void correct();
    void incorrect();
    void tapPuzzlePiece();
    void tapNonPuzzlePiece();
    void initScale(double size);

    bool popped = false;
    std::optional<double> startTime;
    std::optional<int> sound;
    std::optional<int> soundLoop;
    double growthSize = 1;
    zorv::Slot<void()> onStartLyrecast;

    zorv::CutsceneThread& thread() const { return *thread_; }
    zorv::Entity& halo() const { return halo_; }
    // The pulse age last set on the halo (the engine records pulses only).
    double pulseAge() const { return pulseAge_; }
    bool gathering() const;

private:
    void shortPulse(double low, double high);
    void rest();
    void playThen(const std::string& first, const std::string& then);

    Runtime& runtime_;
    zorv::Entity& halo_;
    TravelCamera* camera_;
    TravellerRezuze& owner_;
    zorv::CutsceneThread* thread_;
    std::shared_ptr<Emitter> gather_;
    double pulseAge_ = 0;
    zorv::Fn<void()> flipTimer_, restTimer_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

}  // namespace lyrecast
