// The audio driver: sound events with handles, the music cue with its clock,
// named music parameters, volumes and the ambiance loop. Headless: every
// change is written to the engine's log, channel "sound" for sound events and
// banks, channel "music" for the music.
//
// Sound events. playEvent returns a handle, a positive number never reused
// within one driver. Events have no length here: an event plays until it is
// stopped (stopEvent, stopAllEvents, or the scene switch for scene-local
// events), so isValidEvent and isPlaying both report "started and not yet
// stopped". Operations on a handle that is unknown or already stopped change
// nothing and log nothing. The driver remembers the path, volume and location
// of the last kStoppedKept events stopped; an older stopped handle reads as
// an unknown one. Starting and stopping events allocates nothing once the
// driver has played as many events at once and seen their paths before.
//
// Music. Cues come from the data file music/cues.json:
//   { "CueName": { "beatsPerBar": 4, "tempo": 120, "bars": 8, "loop": true,
//                  "segments": [ { "id": 1, "startBar": 1, "bars": 4 }, ... ] } }
// tempo is in beats per minute; bars and beats are counted from 1. A cue's
// clock starts at 0 when it begins and advances by the dt of every update().
// The beat (bar b, beat k) falls at ((b - 1) * beatsPerBar + (k - 1)) * 60 / tempo
// seconds; a segment starts at the first beat of its startBar and ends where
// its last bar ends. update(dt) advances the clock and raises, in time order,
// every event whose time the clock has reached (an event at exactly the
// clock's time is raised in that update): at equal times segment ends come
// first, then segment starts, then the beat. So the first beat (1, 1) and the
// start of a segment at bar 1 come in the first update after the cue began.
// At the cue's end a looping cue goes on from bar 1 (in the same update when
// the time has been reached); a cue that does not loop ends after the events
// at its end time. Stopping or fading a cue out raises no segment end.
// Beats are worked out as the clock reaches them, never listed ahead. One
// update goes through at most kMaxPassesPerUpdate passes of a looping cue
// with their events; the whole passes a longer step holds beyond that are
// counted in cueLoops() and skipped, so every update ends.
// onReset is raised whenever a cue begins (its clock is reset to bar 1).
//
// Fades: fadeOutMusic ends the cue 1 s after the call, fadeOutMusicMedium
// after 2 s, fadeOutMusicLong after 4 s; the clock and its events go on until
// then and the heard level falls linearly to 0 (musicLevel()). A fade asked
// for while one runs keeps whichever ends first. Beginning a cue cancels a
// fade. Beginning the cue that is already playing keeps it playing where it
// is (its clock is not reset) and cancels a fade of it.
//
// Scene switches: the driver belongs to the engine and outlives scenes. The
// engine calls onSceneSwitch() when a scene is left: every sound event but the
// ambiance loop is stopped, the four music slots are emptied (their routines
// belong to the old scene), and the music cue, its clock, its fade, the music
// parameters and volumes and the ambiance loop carry on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Callback.h"
#include "Math.h"

namespace zorv {

class Engine;
class EventLog;

struct MusicSegment {
    int id = 0;
    int startBar = 1;  // counted from 1
    int bars = 1;
};

struct MusicCue {
    std::string name;
    int beatsPerBar = 4;
    double tempo = 120;  // beats per minute
    int bars = 1;
    std::vector<MusicSegment> segments;
    bool loop = false;

    double beatLength() const { return 60.0 / tempo; }
    double length() const { return bars * beatsPerBar * beatLength(); }
};

// The bounds every cue keeps (far beyond what real music needs).
struct MusicCueBounds {
    static constexpr double kMinTempo = 1;       // beats per minute
    static constexpr double kMaxTempo = 1000;
    static constexpr int kMaxBeatsPerBar = 64;
    static constexpr int kMaxBars = 10000;
    static constexpr std::size_t kMaxSegments = 1000;
};

// Reads a cue file (format above). DataError naming the file and the cue for
// a missing or invalid field (a tempo, beatsPerBar or bars outside
// MusicCueBounds, a segment outside the cue's bars, too many segments, a
// duplicate segment id, a whole number that is not one or does not fit).
std::map<std::string, MusicCue> loadMusicCues(const std::string& path);
// The fault of a cue as a sentence ("'tempo' must lie between 1 and 1000"),
// empty when it keeps the bounds.
std::string musicCueFault(const MusicCue& cue);

class AudioDriver {
public:
    // Uses the engine's log and the cue file music/cues.json of its data folder
    // (no file: no cues).
    explicit AudioDriver(Engine& engine);
    // For tests and tools: a driver writing to the log given, with the cues of
    // the file given (empty: none).
    AudioDriver(EventLog& log, const std::string& cueFile);
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;

    // --- Sound banks
    void loadSounds(const std::string& bank);
    bool isBankLoaded(const std::string& bank) const;
    const std::vector<std::string>& loadedBanks() const { return banks_; }

    // --- Sound events
    int playEvent(const std::string& path, std::optional<Vector3> position = std::nullopt);
    void stopEvent(int handle);
    void stopAllEvents();  // every event, the ambiance loop included
    void setVolume(int handle, double volume);  // clamped to 0..1
    void setEventLocation(int handle, const Vector3& position);
    bool isValidEvent(int handle) const;
    void setParam(int handle, const std::string& name, double value);
    void rampParam(int handle, const std::string& name, double value);
    void logRamp(int handle, const std::string& name, double target, double seconds);
    std::optional<double> getParameter(int handle, const std::string& name) const;
    bool isPlaying(int handle) const { return isValidEvent(handle); }
    // Reads of a playing handle or one of the last kStoppedKept stopped;
    // defaults for any other.
    std::string eventPath(int handle) const;
    double eventVolume(int handle) const;
    std::optional<Vector3> eventLocation(int handle) const;
    // The handles playing now, in the order they were started.
    std::vector<int> playingEvents() const;
    // The handles playing now that play the path given.
    std::vector<int> playingEvents(const std::string& path) const;

    // --- Volumes (0..1, clamped)
    enum class Category { Music, Ambiance, Effects };
    void setUserVolume(Category category, double volume);
    double userVolume(Category category) const;
    // A named category's volume ("lyrecastDucking": the level song mode ducks
    // the rest of the sound to), 1 until set; logged "category volume <name> <v>".
    void setCategoryVolume(const std::string& category, double volume);
    double categoryVolume(const std::string& category) const;
    // The one-argument volume of the driver: the general level over everything.
    void setGeneralVolume(double volume);
    double generalVolume() const { return general_; }

    // --- Ambiance loop (kept across scene switches)
    // Makes the playing event of the handle the ambiance loop; 0 or an invalid
    // handle clears it. The previous loop is not stopped.
    void setAmbiance(int handle);
    int getAmbiance() const { return ambiance_; }
    bool ambianceIsPlaying() const { return ambiance_ != 0 && isValidEvent(ambiance_); }

    // --- Music
    // Begins the named cue, ending the one playing. DataError naming an unknown cue.
    void beginMusicCue(const std::string& name);
    // Ends the named cue at once when it is the one playing.
    void endMusicCue(const std::string& name);
    void stopMusic();  // ends the playing cue at once
    void fadeOutMusic();        // the cue ends after kFadeShort
    void fadeOutMusicMedium();  // after kFadeMedium
    void fadeOutMusicLong();    // after kFadeLong
    // Pausing (the pause menu): while the music is paused its clock, its
    // events and its fade hold; paused sound effects keep their handles. Each
    // change is logged ("music pause", "sound pause effects" ...); the same
    // state again does nothing.
    void pauseMusic();
    void resumeMusic();
    void pauseSfx();
    void resumeSfx();
    bool isMusicPaused() const { return musicPaused_; }
    bool areSfxPaused() const { return sfxPaused_; }
    bool isCueActive(const std::string& name) const;  // the named cue is the playing one
    bool isMusicPlaying() const { return cue_.has_value(); }
    std::string currentCue() const;  // empty when none
    bool isMusicFading() const { return cue_ && cue_->fadeDuration > 0; }
    // Seconds since the playing cue began, within the current pass of a loop.
    double cueTime() const { return cue_ ? cue_->clock : 0; }
    int cueLoops() const { return cue_ ? cue_->loops : 0; }

    // Named music parameters ("songState", "themeState" ...); they outlive cues.
    void setParameter(const std::string& name, double value);
    void setMusicParam(const std::string& name, double value) { setParameter(name, value); }
    double getParameter(const std::string& name) const;  // 0 when never set
    bool hasParameter(const std::string& name) const { return params_.count(name) != 0; }

    // The music volume the game sets (0..1, clamped); 1 at first.
    void setMusicVolume(double volume);
    double getMusicVolume() const { return musicVolume_; }
    // The level heard now: the music volume lowered by a running fade; 0 without a cue.
    double musicLevel() const;

    // The cues known from the data, and adding one (tests, tools).
    const std::map<std::string, MusicCue>& cues() const { return cues_; }
    void addCue(MusicCue cue);

    // Advances the music clock and the fade by dt seconds (engine frame step 3).
    void update(double dt);

    // Music slots, raised by the clock and by the inject calls.
    Slot<void(int, int)> onBeat;
    Slot<void(int)> onSegmentStart, onSegmentEnd;
    Slot<void()> onReset;

    // Raise one music event now, as the music would (input scripts, tests).
    void injectBeat(int bar, int beat);
    void injectSegmentStart(int id);
    void injectSegmentEnd(int id);
    void injectReset();

    // Called by the engine when the running scene is left (see the top of this file).
    void onSceneSwitch();

    static constexpr double kFadeShort = 1.0;
    static constexpr double kFadeMedium = 2.0;
    static constexpr double kFadeLong = 4.0;
    static constexpr int kMaxPassesPerUpdate = 16;
    static constexpr std::size_t kStoppedKept = 256;

private:
    struct Event {
        int handle = 0;
        std::size_t path = 0;  // its place in paths_
        double volume = 1;
        std::optional<Vector3> location;
        bool playing = true;
        std::map<std::string, double> params;  // of a playing event only
    };
    // One event of a cue's pass, in time order.
    struct ClockEvent {
        double time;
        enum Type { SegmentEnd = 0, SegmentStart = 1, Beat = 2 } type;
        int a, b;  // segment id, or bar and beat
    };
    struct PlayingCue {
        std::string name;
        std::vector<ClockEvent> segments;  // segment starts and ends of a pass, in time order
        double beatLength = 0;
        int beatsPerBar = 1;
        std::int64_t beats = 0;  // beats in a pass
        double length = 0;
        bool loop = false;
        double clock = 0;
        std::size_t nextSegment = 0;  // first segment event of the pass not raised yet
        std::int64_t nextBeat = 0;    // first beat of the pass not raised yet, from 0
        int loops = 0;
        double fadeDuration = 0;  // 0: no fade
        double fadeElapsed = 0;
    };

    // The playing or kept stopped event of the handle; nullptr for another.
    const Event* event(int handle) const;
    Event* event(int handle);
    std::size_t pathIndex(const std::string& path);
    // Writes the line made of the parts (texts, numbers, handles, vectors),
    // built in line_.
    template <class... Parts>
    void say(const char* channel, const Parts&... parts);
    void endCue(const char* how);
    void startFade(double seconds, const char* name);
    void raise(const ClockEvent& e);
    // The pass's next event not raised yet (segments before a beat at equal times).
    static std::optional<ClockEvent> nextEvent(const PlayingCue& c);
    static std::vector<ClockEvent> segmentEvents(const MusicCue& cue);

    EventLog& log_;
    std::string cueFile_;
    std::map<std::string, MusicCue> cues_;
    std::vector<std::string> banks_;
    std::vector<Event> playing_;  // the playing events, by handle (so in start order)
    std::vector<Event> stopped_;  // the last kStoppedKept stopped, a ring from stoppedNext_
    std::size_t stoppedNext_ = 0;
    std::vector<std::string> paths_;  // every event path played, each once
    std::map<std::string, std::size_t, std::less<>> pathIndex_;
    std::string line_;  // the log line say() builds
    int nextHandle_ = 1;
    double userVolumes_[3] = {1, 1, 1};
    std::map<std::string, double> categoryVolumes_;
    double general_ = 1;
    bool musicPaused_ = false;
    bool sfxPaused_ = false;
    int ambiance_ = 0;
    std::optional<PlayingCue> cue_;
    unsigned cueGeneration_ = 0;  // changes whenever a cue begins or ends
    std::map<std::string, double> params_;
    double musicVolume_ = 1;
};

}  // namespace zorv
