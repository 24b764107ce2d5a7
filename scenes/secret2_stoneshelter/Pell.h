// Pell, the musician of the stone shelter: a state machine on the scene entity
// "PellVantor" that strums by the fire, waves, stands up in song mode, sits
// back down and plays his melody or the jam.
//
//   Idle   loops "pellvantorStrum1"; a tap on him waves (Wave); a story
//          starting plays "QOV/pelljam/whatsup" and "pellvantorStrum2" once,
//          its end starts the loop again.
//   Wave   "PellWave" current on his thread, taps ignored; Idle once the
//          thread has finished.
//   Stand  "pellStandUp" once; sit() makes "PellSit" current with
//          "pellSitDown" and raises onSat once the thread has finished (the
//          end handler clears itself first).
//   Song   without a melody loops "pellvantorStrum3"; with one (a list of note
//          numbers) the melody: a repeating 1.5 s timer whose every tick,
//          outside a pause, plays "QOV/pelljam/note<n>" of the current note
//          (the first one 1.5 s after the start) with "pellvantorStrumOnce";
//          past the last note it goes back to the first and pauses 2 s. Five
//          notes sound at 0, 1.5, 3, 4.5 and 6 s and again from 9 s. A story
//          stops the melody ("QOV/pelljam/whatsup", "pellvantorStrum2" once);
//          its end starts the timer again from the note where it stopped.
// The entity's onClick, onInRange and onOutOfRange reach the current state
// first, then Pell's slot of the same name.
//
// setDialog(id, talkNodes) replaces his dialog starter: the entity as talker,
// the hero walked to the nearest talk node, no delay after the story, the
// interest line at scale 0.5 with offset (0, 10, -5). When a story starts:
// the state's reaction, then talkSound at his position, then onStoryStart;
// when it ends: the state's reaction, then onStoryDone.
//
// His cutscene thread is named after the entity, with the entity as subject.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class DialogStarter;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class Pell {
public:
    static constexpr const char* kIdle = "IdleState";
    static constexpr const char* kWave = "WaveState";
    static constexpr const char* kStand = "StandState";
    static constexpr const char* kSong = "SongState";
    static constexpr double kNoteEvery = 1.5;
    static constexpr double kMelodyPause = 2;

    Pell(Runtime& runtime, zorv::Entity& entity, TravellerRezuze* hero, TravelCamera* camera);
    ~Pell();
    Pell(const Pell&) = delete;
    Pell& operator=(const Pell&) = delete;

    void start();
    void stop();
    void setDialog(const std::string& dialogId, std::vector<int> talkNodes);

    // Song takes the melody as its one argument (a list of note numbers).
    void setStateWithName(const std::string& name, const zorv::ScriptArgs& args = {});
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    bool is(const char* name) const { return getStateName() == std::optional<std::string>(name); }
    // The current state's sit-down (only Stand has one).
    void sit();

    void playNote(int note);
    void play(const char* animation, bool loop);
    zorv::Vector3 getPosition() const;
    zorv::Entity& entity() const { return entity_; }
    zorv::CutsceneThread& thread() const { return thread_; }
    Runtime& runtime() const { return runtime_; }
    DialogStarter* dialog() const { return dialog_.get(); }

    std::optional<std::string> talkSound;
    zorv::Slot<void()> onStoryStart, onStoryDone, onSat, onClick;
    zorv::Slot<void(const std::string&, const zorv::Vector3&)> onInRange, onOutOfRange;

    class PellState;

private:
    PellState* state() const;
    void storyStarted();
    void storyEnded();

    Runtime& runtime_;
    zorv::Entity& entity_;
    TravellerRezuze* hero_;
    TravelCamera* camera_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<DialogStarter> dialog_;
    StatefulEntity machine_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
