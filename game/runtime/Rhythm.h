// The music-event bus of one scene: passes the audio driver's beat and
// segment events to any number of listeners.
//
// Events and what their listeners get:
//   "onBeat"          bar, beat          BeatListener
//   "onSegmentStart"  segment id         SegmentListener
//   "onSegmentEnd"    segment id         SegmentListener
//   "onReset"         nothing            ResetListener
// The listeners of one event form a set keyed by routine identity: adding a
// routine twice registers it once, removing it once removes it. A dispatch
// calls the listeners in the order they were added (the order is not part of
// the contract; it is fixed so runs repeat). A listener may remove itself or
// any other listener while it runs: one removed before its turn is not
// called. A listener added while its event is being dispatched is first called
// at the next event.
//
// On the first addListener the bus sets the four music slots of the audio
// driver to routines passing each event to it; until then it leaves them
// alone. When the bus is destroyed it empties the slots that still hold its
// routines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Callback.h"

namespace zorv {
class AudioDriver;
}

namespace lyrecast {

// The audio driver's four music slots.
struct MusicSlots {
    zorv::Slot<void(int, int)>& onBeat;
    zorv::Slot<void(int)>& onSegmentStart;
    zorv::Slot<void(int)>& onSegmentEnd;
    zorv::Slot<void()>& onReset;

    static MusicSlots of(zorv::AudioDriver& audio);
};

using BeatListener = zorv::Fn<void(int, int)>;
using SegmentListener = zorv::Fn<void(int)>;
using ResetListener = zorv::Fn<void()>;

class Rhythm {
public:
    explicit Rhythm(MusicSlots slots);
    ~Rhythm();
    Rhythm(const Rhythm&) = delete;
    Rhythm& operator=(const Rhythm&) = delete;

    // The event name must match the listener's kind ("onBeat" for a beat
    // listener, "onSegmentStart" or "onSegmentEnd" for a segment listener,
    // "onReset" for a reset listener); any other name is a GameError naming it.
    void addListener(const BeatListener& listener, const std::string& event = "onBeat");
    void addListener(const SegmentListener& listener, const std::string& event);
    void addListener(const ResetListener& listener, const std::string& event = "onReset");
    // Removing a listener that is not registered for that event does nothing.
    void removeListener(const BeatListener& listener, const std::string& event = "onBeat");
    void removeListener(const SegmentListener& listener, const std::string& event);
    void removeListener(const ResetListener& listener, const std::string& event = "onReset");

    // Dispatches an event to its listeners (what the driver's slots call).
    void beat(int bar, int beatNumber);
    void segmentStart(int id);
    void segmentEnd(int id);
    void reset();

    bool slotsBound() const { return bound_; }
    std::size_t listenerCount(const std::string& event) const;

private:
    template <class Sig>
    class ListenerSet {
    public:
        void add(const zorv::Fn<Sig>& l);
        void remove(const zorv::Fn<Sig>& l);
        template <class... A>
        void dispatch(A... a) const;
        std::size_t size() const { return byId_.size(); }

    private:
        std::uint64_t next_ = 0;
        std::map<std::uint64_t, zorv::Fn<Sig>> bySeq_;  // in order of adding
        std::unordered_map<const void*, std::uint64_t> byId_;
        mutable std::vector<std::pair<std::uint64_t, zorv::Fn<Sig>>> snapshot_;  // the outermost dispatch's
        mutable int dispatching_ = 0;
    };

    void bind();

    MusicSlots slots_;
    bool bound_ = false;
    zorv::Fn<void(int, int)> beatRoutine_;
    zorv::Fn<void(int)> segmentStartRoutine_, segmentEndRoutine_;
    zorv::Fn<void()> resetRoutine_;
    ListenerSet<void(int, int)> beat_;
    ListenerSet<void(int)> segmentStart_, segmentEnd_;
    ListenerSet<void()> reset_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
