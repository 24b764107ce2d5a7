// The dawn music of a region: after three minutes of silence, counted across
// scene switches, the region's cue ("pinkDawn", "pinkDawn2Lakeshore",
// "pinkDawn3Forest") begins; entering a scene whose cue differs from the last
// one heard begins it after seven seconds instead.
//
// Where its state lives:
//   - the start of the current silent spell: the persistent timer
//     "PinkDawnMusic" (common.volatile, for the launch);
//   - the cue of the last dawn-music scene entered in silence: the save key
//     "PinkDawnMusic_lastCue" of the common branch (across launches).
//
// start():
//   music playing  -> the silence poll (every 5 s); the last cue is unchanged
//   silence, a new cue (or none saved)
//                  -> the spell restarts now, the try follows in 7 s (a timer of
//                     its own that neither stop() nor recheckMusic() cancels)
//   silence, the same cue
//                  -> the try follows when 180 s of the spell have passed (the
//                     next frame when they already have)
//   in silence the last cue becomes this one.
// The poll, on finding silence, stops itself, restarts the spell and schedules
// the try 180 s later. The try, in silence, stops the music, sets the volume
// to 1, begins the cue and stops the persistent timer; in any case it then
// rechecks (cancels a scheduled try and polls). recheckMusic() does the same
// recheck; a scene calls it after beginning music of its own.
//
// Built once per scene with the region's cue; building it starts the
// persistent timer (a start already saved in this launch is kept).
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"

namespace lyrecast {

class GameRegistry;
class PersistentTimer;
class Runtime;

class PinkDawnMusic {
public:
    static constexpr const char* kPackage = "PinkDawnMusic";
    static constexpr const char* kTimerName = "PinkDawnMusic";
    static constexpr const char* kLastCueKey = "PinkDawnMusic_lastCue";
    static constexpr double kNewCueDelay = 7;
    static constexpr double kPollPeriod = 5;
    static constexpr double kDefaultWait = 180;

    PinkDawnMusic(Runtime& runtime, std::string cue);
    ~PinkDawnMusic();
    PinkDawnMusic(const PinkDawnMusic&) = delete;
    PinkDawnMusic& operator=(const PinkDawnMusic&) = delete;

    void start();
    // Cancels the silence poll and a scheduled try (not the 7 s try).
    void stop();
    void recheckMusic();

    // Seconds of silence before the cue begins.
    double waitTime = kDefaultWait;

    const std::string& cue() const { return cue_; }
    const PersistentTimer& spell() const { return *spell_; }
    bool polling() const;
    bool tryScheduled() const;
    bool newCueTryScheduled() const;

private:
    void poll();
    void tryCue();
    bool musicPlaying() const;

    Runtime& runtime_;
    std::string cue_;
    std::shared_ptr<PersistentTimer> spell_;
    zorv::Fn<void()> poll_, try_, newCueTry_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Removes the saved last cue, so that the next dawn-music scene counts as a
// new cue.
void PinkDawnMusic_unsetLastCue(Runtime& runtime);

// Registers "PinkDawnMusic" (std::string cue).
void registerPinkDawnMusic(GameRegistry& registry);

}  // namespace lyrecast
