/*
 * Keeps the state of sound events and of one music cue at a time, and reports what it does as log
 * lines; no samples are decoded or mixed here. Sound events go by integer handle, moving from a
 * list of playing ones to a bounded ring of stopped ones that can still be queried. Cues come from
 * a JSON file or addCue, and beginMusicCue copies what it needs into the playing cue. From then on
 * update() must be called with each time step: it advances the clock and raises beats, segment
 * events, loops and fade ends through the slots. Handlers may begin or stop music from inside
 * those calls, so a generation counter tells update() when its cue is gone.
 */
#include "Audio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "DataIndex.h"
#include "Engine.h"
#include "Errors.h"
#include "Json.h"
#include "Log.h"
#include "Time.h"

namespace zorv {

namespace {

// Clock events within the time tolerance of the clock count as reached, so
// that frame times summed in floating point land on beats that fall on frame
// boundaries.
constexpr double kClockSlack = kTimeTolerance;

std::string num(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// An absent key gives the fallback unless it is required, but a key that is present with a wrong
// value throws even when it is optional. 'where' opens the message, so an error names the file,
// cue and segment.
int readInt(const nlohmann::json& j, const char* key, const std::string& where, int fallback, bool required) {
    if (!j.contains(key)) {
        if (required) throw DataError(where + ": missing '" + key + "'");
        return fallback;
    }
    // The limits are those of int, so the cast below loses nothing.
    const auto v = wholeNumberIn(j.at(key), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!v)
        throw DataError(where + ": '" + key + "' must be a whole number from " +
                        std::to_string(std::numeric_limits<int>::min()) + " to " +
                        std::to_string(std::numeric_limits<int>::max()));
    return static_cast<int>(*v);
}

}  // namespace

// Returns the first fault found, or an empty string for a sound cue. The file loader turns a fault
// into a DataError and addCue into a failed check, so both ways in keep the same rules.
std::string musicCueFault(const MusicCue& c) {
    using B = MusicCueBounds;
    // Written as a negated range so that a NaN tempo, for which both comparisons are false, is
    // refused too.
    if (!(c.tempo >= B::kMinTempo && c.tempo <= B::kMaxTempo))
        return "'tempo' must lie between " + num(B::kMinTempo) + " and " + num(B::kMaxTempo) + " beats a minute, not " +
               num(c.tempo);
    if (c.beatsPerBar < 1 || c.beatsPerBar > B::kMaxBeatsPerBar)
        return "'beatsPerBar' must lie between 1 and " + std::to_string(B::kMaxBeatsPerBar);
    if (c.bars < 1 || c.bars > B::kMaxBars) return "'bars' must lie between 1 and " + std::to_string(B::kMaxBars);
    if (c.segments.size() > B::kMaxSegments) return "more than " + std::to_string(B::kMaxSegments) + " segments";
    std::set<int> ids;
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
        // startBar counts from 1. In a cue of 8 bars, startBar 7 with 2 bars gives 7 - 1 + 2 = 8
        // and fits; with 3 bars it gives 9 and is refused.
        const MusicSegment& s = c.segments[i];
        const std::string sw = "segment " + std::to_string(i + 1);
        // In 64 bits: startBar - 1 + bars cannot overflow.
        if (s.startBar < 1 || s.bars < 1 || std::int64_t{s.startBar} - 1 + s.bars > c.bars)
            return sw + " (id " + std::to_string(s.id) + ") lies outside the cue's " + std::to_string(c.bars) + " bars";
        // The id is all a segment handler receives, so two segments sharing one could not be told
        // apart.
        if (!ids.insert(s.id).second) return sw + ": duplicate segment id " + std::to_string(s.id);
    }
    return {};
}

// The first fault in any cue throws, so the caller gets every cue of the file or none. 'tempo' and
// 'bars' must be given; 'beatsPerBar' falls back to 4, and 'loop' and 'segments' may be left out.
std::map<std::string, MusicCue> loadMusicCues(const std::string& path) {
    nlohmann::json root = readJsonFile(path);
    if (!root.is_object()) throw DataError(path + ": the cue file must hold an object of cues by name");
    std::map<std::string, MusicCue> out;
    for (const auto& [name, j] : root.items()) {
        const std::string where = path + ": cue '" + name + "'";
        if (!j.is_object()) throw DataError(where + " must be an object");
        MusicCue c;
        c.name = name;
        c.beatsPerBar = readInt(j, "beatsPerBar", where, 4, false);
        if (!j.contains("tempo") || !j.at("tempo").is_number()) throw DataError(where + ": 'tempo' (beats per minute) must be a number");
        c.tempo = j.at("tempo").get<double>();
        c.bars = readInt(j, "bars", where, 1, true);
        if (j.contains("loop")) {
            if (!j.at("loop").is_boolean()) throw DataError(where + ": 'loop' must be true or false");
            c.loop = j.at("loop").get<bool>();
        }
        if (j.contains("segments")) {
            const auto& segs = j.at("segments");
            if (!segs.is_array()) throw DataError(where + ": 'segments' must be a list");
            // Refused before the loop, so an oversized list is not read entry by entry first.
            if (segs.size() > MusicCueBounds::kMaxSegments)
                throw DataError(where + ": more than " + std::to_string(MusicCueBounds::kMaxSegments) + " segments");
            for (std::size_t i = 0; i < segs.size(); ++i) {
                const std::string sw = where + ", segment " + std::to_string(i + 1);
                if (!segs[i].is_object()) throw DataError(sw + " must be an object");
                MusicSegment s;
                s.id = readInt(segs[i], "id", sw, 0, true);
                s.startBar = readInt(segs[i], "startBar", sw, 1, true);
                s.bars = readInt(segs[i], "bars", sw, 1, true);
                c.segments.push_back(s);
            }
        }
        // readInt only proves that a value is an int; the ranges, the fit of the segments and the
        // unique ids are judged here, once the whole cue is read.
        const std::string fault = musicCueFault(c);
        if (!fault.empty()) throw DataError(where + ": " + fault);
        out.emplace(name, std::move(c));
    }
    return out;
}

// Without a cue file the path is empty and the driver starts with no cues; names then become known
// through addCue alone.
AudioDriver::AudioDriver(Engine& engine)
    : AudioDriver(engine.log(),
                  engine.dataIndex().hasFile("music/cues.json") ? engine.dataIndex().filePath("music/cues.json")
                                                                 : std::string()) {}

AudioDriver::AudioDriver(EventLog& log, const std::string& cueFile) : log_(log), cueFile_(cueFile) {
    if (!cueFile_.empty()) cues_ = loadMusicCues(cueFile_);
    // Room made once: the events of a frame then allocate nothing.
    playing_.reserve(64);
    // stopEvent never grows the ring past this size, so the room is never outgrown. The other two
    // may still grow in a busy frame.
    stopped_.reserve(kStoppedKept);
    line_.reserve(256);
}

// ---------------------------------------------------------------- banks

void AudioDriver::loadSounds(const std::string& bank) {
    // A bank is listed once however often it is loaded, while every call is logged.
    if (!isBankLoaded(bank)) banks_.push_back(bank);
    say("sound", "bank ", bank);
}

bool AudioDriver::isBankLoaded(const std::string& bank) const {
    return std::find(banks_.begin(), banks_.end(), bank) != banks_.end();
}

// ---------------------------------------------------------------- events

namespace {

// The parts of a log line, appended in the room the line has.
struct HandlePart {
    // A type of its own lets overload resolution tell a handle from a plain number: HandlePart{7}
    // prints "#7", the int 7 prints "7".
    int handle;
};
void appendPart(std::string& out, const char* text) { out += text; }
void appendPart(std::string& out, const std::string& text) { out += text; }
void appendPart(std::string& out, double v) { appendNumber(out, v); }
void appendPart(std::string& out, int n) {
    // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    char text[16];
    const auto r = std::to_chars(text, text + sizeof text, n);
    out.append(text, r.ptr);
}
void appendPart(std::string& out, HandlePart h) {
    out += '#';
    appendPart(out, h.handle);
}
void appendPart(std::string& out, const Vector3& v) { v.appendTo(out); }

}  // namespace

// Builds the line in the shared line_, appending the parts from left to right. Clearing a string
// keeps its capacity in practice, so lines that fit allocate nothing here. No part may refer to
// line_ itself, as it is emptied first.
template <class... Parts>
void AudioDriver::say(const char* channel, const Parts&... parts) {
    line_.clear();
    (appendPart(line_, parts), ...);
    log_.write(channel, line_);
}

// playing_ is sorted by handle, since playEvent appends growing handles and erasing keeps the
// order; that is what allows the binary search. The ring of stopped events has no such order once
// it wraps, so it is scanned. The result is null for an unknown handle or one pushed out of the
// ring, and the pointer holds only until either list changes.
const AudioDriver::Event* AudioDriver::event(int handle) const {
    const auto it = std::lower_bound(playing_.begin(), playing_.end(), handle,
                                     [](const Event& e, int h) { return e.handle < h; });
    if (it != playing_.end() && it->handle == handle) return &*it;
    for (const Event& e : stopped_)
        if (e.handle == handle) return &e;
    return nullptr;
}

AudioDriver::Event* AudioDriver::event(int handle) {
    return const_cast<Event*>(static_cast<const AudioDriver*>(this)->event(handle));
}

// Each distinct path is stored once and events hold its index. Indices must stay valid for stopped
// events too, so entries may only be appended to paths_, never removed or reordered.
std::size_t AudioDriver::pathIndex(const std::string& path) {
    if (const auto it = pathIndex_.find(path); it != pathIndex_.end()) return it->second;
    paths_.push_back(path);
    pathIndex_.emplace(path, paths_.size() - 1);
    return paths_.size() - 1;
}

// Handles only count up, which keeps playing_ sorted for event(). Adding an event may move the
// others, so no Event pointer may be held across this call.
int AudioDriver::playEvent(const std::string& path, std::optional<Vector3> position) {
    const int h = nextHandle_++;
    Event& e = playing_.emplace_back();
    e.handle = h;
    e.path = pathIndex(path);
    e.location = position;
    if (position)
        say("sound", "play ", path, " ", HandlePart{h}, " at ", *position);
    else
        say("sound", "play ", path, " ", HandlePart{h});
    return h;
}

void AudioDriver::stopEvent(int handle) {
    Event* e = event(handle);
    // event() also finds stopped events, so a null test alone would let one be stopped twice. The
    // setters below test 'playing' for the same reason and silently ignore other handles.
    if (!e || !e->playing) return;
    // Kept in the ring of stopped events, in the place of the oldest.
    Event* kept = nullptr;
    if (stopped_.size() < kStoppedKept) {
        kept = &stopped_.emplace_back();
    } else {
        // Once the ring is full, stoppedNext_ marks the oldest entry: the first overwrite takes
        // place 0 and moves the mark to 1, wrapping after the last place.
        kept = &stopped_[stoppedNext_];
        stoppedNext_ = (stoppedNext_ + 1) % kStoppedKept;
    }
    kept->handle = e->handle;
    kept->path = e->path;
    kept->volume = e->volume;
    kept->location = e->location;
    kept->playing = false;
    // Parameters are not carried over; getParameter gives no value for a stopped event anyway.
    kept->params.clear();
    // A playing event always lies in playing_, so the pointer difference is its index. The erase
    // must follow the copies above, because it shifts later events into the place e points to.
    playing_.erase(playing_.begin() + (e - playing_.data()));
    // Without this, ambiance_ would go on naming an event that no longer plays.
    if (handle == ambiance_) ambiance_ = 0;
    say("sound", "stop ", HandlePart{handle});
}

void AudioDriver::setParam(int handle, const std::string& name, double value) {
    Event* e = event(handle);
    if (!e || !e->playing) return;
    e->params[name] = value;
    say("sound", "param ", HandlePart{handle}, " ", name, " ", value);
}

// Sets the value as setParam does but writes no log line, so that the many steps of a ramp do not
// fill the log.
void AudioDriver::rampParam(int handle, const std::string& name, double value) {
    Event* e = event(handle);
    if (!e || !e->playing) return;
    auto it = e->params.find(name);
    if (it != e->params.end())
        it->second = value;
    else
        e->params.emplace(name, value);
}

// Changes no state and does not check the handle; it states in one line a ramp whose steps
// rampParam takes silently.
void AudioDriver::logRamp(int handle, const std::string& name, double target, double seconds) {
    say("sound", "ramp ", HandlePart{handle}, " ", name, " to ", target, " over ", seconds, " s");
}

// Tells two cases apart: no value when the event is not playing, 0.0 when it plays but the
// parameter was never set.
std::optional<double> AudioDriver::getParameter(int handle, const std::string& name) const {
    const Event* e = event(handle);
    if (!e || !e->playing) return std::nullopt;
    auto it = e->params.find(name);
    return it == e->params.end() ? 0.0 : it->second;
}

void AudioDriver::stopAllEvents() {
    // playingEvents() returns a copy of the handles, so stopEvent may erase from playing_ while
    // the loop runs.
    for (int h : playingEvents()) stopEvent(h);
}

void AudioDriver::setVolume(int handle, double volume) {
    Event* e = event(handle);
    if (!e || !e->playing) return;
    e->volume = clamp01(volume);
    say("sound", "volume ", HandlePart{handle}, " ", e->volume);
}

void AudioDriver::setEventLocation(int handle, const Vector3& position) {
    Event* e = event(handle);
    if (!e || !e->playing) return;
    e->location = position;
    say("sound", "location ", HandlePart{handle}, " ", position);
}

bool AudioDriver::isValidEvent(int handle) const {
    const Event* e = event(handle);
    return e && e->playing;
}

// Still answers for a stopped event while the ring holds it; after that, as for an unknown handle,
// the result is empty.
std::string AudioDriver::eventPath(int handle) const {
    const Event* e = event(handle);
    return e ? paths_[e->path] : std::string();
}

double AudioDriver::eventVolume(int handle) const {
    const Event* e = event(handle);
    return e ? e->volume : 0.0;
}

std::optional<Vector3> AudioDriver::eventLocation(int handle) const {
    const Event* e = event(handle);
    return e ? e->location : std::nullopt;
}

// Handles come out in ascending order, which is the order the events were started in.
std::vector<int> AudioDriver::playingEvents() const {
    std::vector<int> out;
    for (const Event& e : playing_) out.push_back(e.handle);
    return out;
}

std::vector<int> AudioDriver::playingEvents(const std::string& path) const {
    std::vector<int> out;
    for (const Event& e : playing_)
        if (paths_[e.path] == path) out.push_back(e.handle);
    return out;
}

// ---------------------------------------------------------------- volumes

void AudioDriver::setUserVolume(Category category, double volume) {
    // Indexed by the value of Category, as userVolumes_ is, so the names must stay in the order of
    // its enumerators.
    static constexpr const char* kNames[] = {"music", "ambiance", "effects"};
    const auto i = static_cast<std::size_t>(category);
    userVolumes_[i] = clamp01(volume);
    say("sound", "user volume ", kNames[i], " ", userVolumes_[i]);
}

double AudioDriver::userVolume(Category category) const { return userVolumes_[static_cast<std::size_t>(category)]; }

void AudioDriver::setCategoryVolume(const std::string& category, double volume) {
    const double v = clamp01(volume);
    categoryVolumes_[category] = v;
    say("sound", "category volume ", category, " ", v);
}

// A category whose volume was never set counts as full volume.
double AudioDriver::categoryVolume(const std::string& category) const {
    const auto it = categoryVolumes_.find(category);
    return it == categoryVolumes_.end() ? 1.0 : it->second;
}

void AudioDriver::setGeneralVolume(double volume) {
    general_ = clamp01(volume);
    say("sound", "general volume ", general_);
}

void AudioDriver::setAmbiance(int handle) {
    // A handle that is not playing clears the ambiance, with 0 meaning none. The event named here
    // is the one onSceneSwitch spares.
    ambiance_ = isValidEvent(handle) ? handle : 0;
    if (ambiance_)
        say("sound", "ambiance ", HandlePart{ambiance_}, " ", paths_[event(ambiance_)->path]);
    else
        say("sound", "ambiance none");
}

// ---------------------------------------------------------------- music

std::vector<AudioDriver::ClockEvent> AudioDriver::segmentEvents(const MusicCue& cue) {
    // Turns bars into seconds from the start of a pass. With 4 beats a bar and a beat of 0.5 s, a
    // segment with startBar 3 and 2 bars starts after 8 beats, at 4 s, and ends after 16, at 8 s.
    std::vector<ClockEvent> ev;
    const double beat = cue.beatLength();
    const std::int64_t perBar = cue.beatsPerBar;
    for (const auto& s : cue.segments) {
        ev.push_back({static_cast<double>((s.startBar - 1) * perBar) * beat, ClockEvent::SegmentStart, s.id, 0});
        ev.push_back({static_cast<double>((s.startBar - 1 + std::int64_t{s.bars}) * perBar) * beat,
                      ClockEvent::SegmentEnd, s.id, 0});
    }
    // Stable: segments of equal time and type keep their order in the data.
    std::stable_sort(ev.begin(), ev.end(), [](const ClockEvent& x, const ClockEvent& y) {
        if (x.time != y.time) return x.time < y.time;
        // When one segment ends where another starts, the order of ClockEvent's enumerators
        // decides which handler runs first.
        return x.type < y.type;
    });
    return ev;
}

// Merges two ordered sequences, the prepared segment events and the beats, without advancing
// either. Beat times are computed from the beat's index, so they gather no rounding error over a
// long cue.
std::optional<AudioDriver::ClockEvent> AudioDriver::nextEvent(const PlayingCue& c) {
    const bool segment = c.nextSegment < c.segments.size();
    const bool beat = c.nextBeat < c.beats;
    if (!segment && !beat) return std::nullopt;
    const double beatTime = static_cast<double>(c.nextBeat) * c.beatLength;
    // On equal times the segment event goes first, so a handler hears that a segment starts or
    // ends before the beat it falls on.
    if (segment && (!beat || c.segments[c.nextSegment].time <= beatTime)) return c.segments[c.nextSegment];
    // Bars and beats are reported from 1: with 4 beats a bar, nextBeat 6 is bar 6 / 4 + 1 = 2 and
    // beat 6 % 4 + 1 = 3.
    const auto bar = static_cast<int>(c.nextBeat / c.beatsPerBar) + 1;
    const auto k = static_cast<int>(c.nextBeat % c.beatsPerBar) + 1;
    return ClockEvent{beatTime, ClockEvent::Beat, bar, k};
}

void AudioDriver::addCue(MusicCue cue) {
    const std::string fault = musicCueFault(cue);
    check(fault.empty(), "music cue '" + cue.name + "': " + fault);
    std::string name = cue.name;
    // Replaces a cue of the same name. One that is playing is not disturbed, since it runs on the
    // copy made when it began.
    cues_[name] = std::move(cue);
}

// An unknown name throws before anything changes, so the current music plays on.
void AudioDriver::beginMusicCue(const std::string& name) {
    auto it = cues_.find(name);
    if (it == cues_.end())
        throw DataError("unknown music cue '" + name + "'" + (cueFile_.empty() ? std::string(" (no cue file)") : " (not in " + cueFile_ + ")"));
    // Beginning the cue that already plays keeps its position and only drops a running fade;
    // onReset is not raised.
    if (cue_ && cue_->name == name) {
        const bool wasFading = cue_->fadeDuration > 0;
        cue_->fadeDuration = cue_->fadeElapsed = 0;
        say("music", "begin ", name, wasFading ? " (already playing, fade cancelled)" : " (already playing)");
        return;
    }
    if (cue_) endCue("end");
    PlayingCue p;
    p.name = name;
    p.segments = segmentEvents(it->second);
    p.beatLength = it->second.beatLength();
    p.beatsPerBar = it->second.beatsPerBar;
    // Multiplied in 64 bits, so the count of beats cannot overflow int.
    p.beats = std::int64_t{it->second.bars} * it->second.beatsPerBar;
    p.length = it->second.length();
    p.loop = it->second.loop;
    cue_ = std::move(p);
    // Tells an update() further up the call stack, whose handler led here, that its cue has been
    // replaced.
    ++cueGeneration_;
    say("music", "begin ", name);
    // Raised last, with the new cue fully in place, so a handler may itself begin or stop music.
    // The copy keeps the call sound if the handler replaces the slot.
    Slot<void()> reset = onReset;
    reset();
}

// 'how' is only the word for the log. No slot is raised, so segments still open get no end event.
void AudioDriver::endCue(const char* how) {
    if (!cue_) return;
    say("music", how, " ", cue_->name);
    cue_.reset();
    ++cueGeneration_;
}

void AudioDriver::endMusicCue(const std::string& name) {
    if (cue_ && cue_->name == name) endCue("end");
}

void AudioDriver::stopMusic() { endCue("stop"); }

// While paused, update() returns at once, which freezes clock and fade alike. Beginning a cue does
// not lift the pause; it waits at its start for resumeMusic.
void AudioDriver::pauseMusic() {
    if (musicPaused_) return;
    musicPaused_ = true;
    say("music", "pause");
}

void AudioDriver::resumeMusic() {
    if (!musicPaused_) return;
    musicPaused_ = false;
    say("music", "resume");
}

void AudioDriver::pauseSfx() {
    if (sfxPaused_) return;
    sfxPaused_ = true;
    say("sound", "pause effects");
}

void AudioDriver::resumeSfx() {
    if (!sfxPaused_) return;
    sfxPaused_ = false;
    say("sound", "resume effects");
}

void AudioDriver::startFade(double seconds, const char* name) {
    if (!cue_) return;
    const bool running = cue_->fadeDuration > 0;
    // A fade only ever gets shorter. With 1 s of a 4 s fade gone, 3 s remain, so a request for 5 s
    // is ignored.
    if (running && cue_->fadeDuration - cue_->fadeElapsed <= seconds) return;  // the running fade ends first
    if (running) {
        // Keep the level continuous: the new fade starts from the level heard now.
        const double level = 1 - cue_->fadeElapsed / cue_->fadeDuration;
        // With 1 s of 4 s gone the level is 0.75. A new fade of 1.5 s gets duration 1.5 / 0.75 = 2
        // and elapsed 2 - 1.5 = 0.5: the level is still 1 - 0.5 / 2 = 0.75, and 1.5 s remain. The
        // check above leaves more time than the new fade needs, so the level is not zero here.
        cue_->fadeDuration = seconds / level;
        cue_->fadeElapsed = cue_->fadeDuration - seconds;
    } else {
        cue_->fadeDuration = seconds;
        cue_->fadeElapsed = 0;
    }
    say("music", name, " ", cue_->name, " ", seconds, " s");
}

void AudioDriver::fadeOutMusic() { startFade(kFadeShort, "fadeOut"); }
void AudioDriver::fadeOutMusicMedium() { startFade(kFadeMedium, "fadeOutMedium"); }
void AudioDriver::fadeOutMusicLong() { startFade(kFadeLong, "fadeOutLong"); }

bool AudioDriver::isCueActive(const std::string& name) const { return cue_ && cue_->name == name; }

std::string AudioDriver::currentCue() const { return cue_ ? cue_->name : std::string(); }

// Music parameters belong to the driver, not to a cue, and so outlast a change of cue.
void AudioDriver::setParameter(const std::string& name, double value) {
    params_[name] = value;
    say("music", "param ", name, " ", value);
}

double AudioDriver::getParameter(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0.0 : it->second;
}

void AudioDriver::setMusicVolume(double volume) {
    musicVolume_ = clamp01(volume);
    say("music", "volume ", musicVolume_);
}

double AudioDriver::musicLevel() const {
    if (!cue_) return 0;
    double level = musicVolume_;
    // The lower bound matters inside handlers: update() adds the whole step to the fade before
    // raising events, so elapsed may already exceed the duration.
    if (cue_->fadeDuration > 0) level *= std::max(0.0, 1 - cue_->fadeElapsed / cue_->fadeDuration);
    return level;
}

// Segment events are logged, beats are not. Each case calls a copy of its slot.
void AudioDriver::raise(const ClockEvent& e) {
    switch (e.type) {
        case ClockEvent::Beat: {
            Slot<void(int, int)> s = onBeat;  // a handler may replace the slot
            s(e.a, e.b);
            break;
        }
        case ClockEvent::SegmentStart: {
            say("music", "segment start ", e.a);
            Slot<void(int)> s = onSegmentStart;
            s(e.a);
            break;
        }
        case ClockEvent::SegmentEnd: {
            say("music", "segment end ", e.a);
            Slot<void(int)> s = onSegmentEnd;
            s(e.a);
            break;
        }
    }
}

// Raises every event the step passes, in order, so a long step loses no beats until the limit on
// passes is reached.
void AudioDriver::update(double dt) {
    if (!cue_ || dt < 0 || musicPaused_) return;
    const unsigned generation = cueGeneration_;
    cue_->clock += dt;
    // A fade that ends within this frame still lets the events up to its end play.
    if (cue_->fadeDuration > 0) cue_->fadeElapsed += dt;
    int passes = 0;
    while (true) {
        PlayingCue& c = *cue_;
        const std::optional<ClockEvent> e = nextEvent(c);
        if (e && e->time <= c.clock + kClockSlack) {
            // Advanced before the call, so a handler that leads back into update() does not meet
            // the same event again.
            if (e->type == ClockEvent::Beat) ++c.nextBeat;
            else ++c.nextSegment;
            // After this call c may refer to a cue that is gone, so the generation must be
            // compared before c is touched again.
            raise(*e);
            // A handler began, stopped or ended the music: this cue's frame is over.
            if (cueGeneration_ != generation) return;
            continue;
        }
        // Waits for the next event or, after the last one, for the end of the pass. Four beats of
        // 0.5 s have their last beat at 1.5 s, but the pass lasts until 2 s.
        if (e || c.clock < c.length - kClockSlack) break;
        // The pass is over.
        if (!c.loop) {
            endCue("end");
            return;
        }
        // The surplus goes into the next pass: at length 2, a clock of 2.03 becomes 0.03, and the
        // beat at time 0 is raised in this same update. The slack lets a pass end slightly early,
        // hence the floor at 0.
        c.clock = std::max(0.0, c.clock - c.length);
        c.nextSegment = 0;
        c.nextBeat = 0;
        if (c.loops < std::numeric_limits<int>::max()) ++c.loops;
        // Bounds the work of one update. With length 2 and 7 s left on the clock, 3 passes are
        // counted as loops without raising their events, and play goes on at 1 s.
        if (++passes >= kMaxPassesPerUpdate && c.clock >= c.length) {
            // A step this long skips the whole passes it still holds.
            const double skipped = std::floor(c.clock / c.length);
            c.loops = static_cast<int>(std::min<double>(std::numeric_limits<int>::max(), c.loops + skipped));
            c.clock = std::fmod(c.clock, c.length);
        }
    }
    // Checked after the events, and only reached if no handler changed the cue, so cue_ is still
    // set.
    if (cue_->fadeDuration > 0 && cue_->fadeElapsed >= cue_->fadeDuration - kClockSlack) endCue("end");
}

// The inject calls raise a slot directly, with no cue, clock or pause involved; nextBeat and
// nextSegment do not move.
void AudioDriver::injectBeat(int bar, int beat) {
    Slot<void(int, int)> s = onBeat;
    s(bar, beat);
}

void AudioDriver::injectSegmentStart(int id) {
    say("music", "segment start ", id);
    Slot<void(int)> s = onSegmentStart;
    s(id);
}

void AudioDriver::injectSegmentEnd(int id) {
    say("music", "segment end ", id);
    Slot<void(int)> s = onSegmentEnd;
    s(id);
}

void AudioDriver::injectReset() {
    Slot<void()> s = onReset;
    s();
}

// Stops all sounds but the ambiance and drops every handler, so none of the old scene's is called
// later. The cue, its clock and the music parameters carry on. Handlers for the new scene must be
// attached after this call, or they are cleared too.
void AudioDriver::onSceneSwitch() {
    for (int h : playingEvents())
        if (h != ambiance_) stopEvent(h);
    onBeat.clear();
    onSegmentStart.clear();
    onSegmentEnd.clear();
    onReset.clear();
}

}  // namespace zorv
