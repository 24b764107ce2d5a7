// The epilogue: after the summit finale, "endscene1" tells one of eight ending
// stories, then the song "BrightMoon" begins and five cinemas follow one
// another without input, each landing on the song:
//   endscene1 -> endscene22 -> endscene3 -> endscene4 -> endscene5 -> endscene6 -> titlescreen
// The scenes have no hero and no exits; each plays its cinema from the scene
// data on the thread "cinemaThread", whose named points call in here.
//
// Song clock: the persistent timer "epilogueTimer" (its start time in
// common.volatile for the launch), zero when the ending story closes and the
// song begins. A scene that finds no stored start (a launch that opens an
// epilogue scene) counts the song from its own start.
//
// The shared build of every scene but endscene1 (EpilogueCinema::build), in
// this order: the fades; the crop bars at the cinema level at once; MainCamera
// current; the resume scene "summittowercaves" and automatic saving off; the
// song clock; SyncAction's `zoom` and `move` (only `move` where the row says)
// made to last d = max(0, T - elapsed) for the row's sync time T and played
// beside StartCinema, so the camera reaches its framing T seconds into the
// song (a scene reached late frames at once); "cinemaThread" with StartCinema
// (and the row's actions beside it) and "cinemaFadeThread"; the scene's own
// characters (the scene's routine); the row's timed steps, each a one-shot
// timer of max(0, t - elapsed), elapsed read when it is scheduled, so an
// overdue step runs at the next timer pass and none runs before its time; the
// row's credit-line points; the row's emitters and the touch shadow; the way
// on; transitionScene().
//
// The way on: at the cinema's point "onEndScene" (or, where the row says, when
// every action of "cinemaThread" has ended, after common.resetMusic = true)
// the slow fade to black plays on "cinemaFadeThread", "Black" is stored as the
// transition colour, and once the screen is covered the scene switches to the
// row's next scene (with the row's minimum load time; assets kept).
//
// Save keys written: engine.saveScene "summittowercaves"; common.resetMusic
// (false when the song begins, true before the title); common.transitionColour
// "Black"; the timer's start in common.volatile.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class CropBars;
class PersistentTimer;
class Runtime;
class SongClock;

inline constexpr const char* kEpilogueTimer = "epilogueTimer";
inline constexpr const char* kEpilogueSong = "BrightMoon";
inline constexpr const char* kEpilogueResumeScene = "summittowercaves";
inline constexpr const char* kCinemaThread = "cinemaThread";
inline constexpr const char* kCinemaFadeThread = "cinemaFadeThread";
inline constexpr const char* kStartCinema = "StartCinema";
inline constexpr const char* kSyncAction = "SyncAction";
inline constexpr const char* kEndScenePoint = "onEndScene";
inline constexpr const char* kCinemaCropMode = "RezuzeCamera";

// A step on the song clock: the action played on the thread (made when
// missing) at song time t.
struct EpilogueStep {
    const char* thread;
    const char* action;
    double songTime;
};

// A credit line (or the scene's title): the cinema's point that shows the
// locale text in "txtPopup".
struct EpilogueText {
    const char* point;
    const char* key;
};

struct EpilogueEmitter {
    const char* name;
    zorv::Vector3 at;
    std::optional<zorv::Vector3> ray;
    const char* parallax = nullptr;  // an entity the emitter's particles move with, with its scale and frequency
    double scale = 0;
    double frequency = 0;
};

struct EpilogueRow {
    const char* scene;
    std::optional<double> syncTime;  // SyncAction's point in the song (none: no SyncAction)
    bool syncZoom;                   // both `zoom` and `move`, else `move` only
    std::vector<const char*> beside; // actions on "cinemaThread" beside StartCinema from the start
    std::vector<EpilogueStep> steps;
    std::vector<EpilogueText> texts;
    std::vector<EpilogueEmitter> emitters;
    const char* next;
    double minLoadTime;              // of the switch to the next scene
    bool endsWithCinema;             // the way on when the cinema has ended, music reset first
};

// The epilogue's scenes in their order.
const std::vector<EpilogueRow>& epilogueTable();
// The row of a scene; a GameError naming a scene that is not in the epilogue.
const EpilogueRow& epilogueRow(const std::string& scene);

// The running epilogue scene's cinema: its threads, song clock and way on.
class EpilogueCinema {
public:
    EpilogueCinema(Runtime& rt, const EpilogueRow& row);
    ~EpilogueCinema();
    EpilogueCinema(const EpilogueCinema&) = delete;
    EpilogueCinema& operator=(const EpilogueCinema&) = delete;

    // The shared build (see the top); characters sets up the scene's own cast.
    void build(const std::function<void(EpilogueCinema&)>& characters = {});

    // The pieces endscene1 builds in its own order.
    void setUpBase(bool cropAtCinemaLevel);
    // Sets up the song clock (keeping a stored start).
    void setUpSongClock();
    void makeThreads(bool playCinema);
    void installTexts();
    void startEmitters();
    void installWayOn();
    // Restarts the song clock now (the song begins).
    void restartSong();

    // Plays the action on the thread at song time t (see the top).
    void playAtSongTime(const std::string& thread, const std::string& action, double t);
    // Song time now.
    double songTime() const;
    // The duration given to SyncAction's elements (nullopt before the build or without one).
    std::optional<double> syncDuration() const { return syncDuration_; }

    const EpilogueRow& row() const { return row_; }
    zorv::CutsceneThread& cinema() const { return *cinema_; }
    zorv::CutsceneThread& thread(const std::string& name);
    CropBars& cropBars() const { return *cropBars_; }
    PersistentTimer& timer() const { return *timer_; }
    bool leaving() const { return leaving_; }

private:
    void syncCamera();
    void goOn();

    Runtime& rt_;
    const EpilogueRow& row_;
    std::shared_ptr<PersistentTimer> timer_;
    std::shared_ptr<CropBars> cropBars_;
    std::unique_ptr<SongClock> clock_;
    std::optional<double> syncDuration_;
    zorv::CutsceneThread* cinema_ = nullptr;
    zorv::CutsceneThread* fade_ = nullptr;
    bool leaving_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The running scene's cinema (a GameError when the scene has none).
EpilogueCinema& epilogueCinema(Runtime& rt);
// Makes the scene's cinema for its row and runs the shared build.
EpilogueCinema& startEpilogueScene(Runtime& rt, const std::function<void(EpilogueCinema&)>& characters = {});

}  // namespace lyrecast
