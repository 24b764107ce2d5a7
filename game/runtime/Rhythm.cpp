/*
 * Fans the audio driver's four music events out to sets of listeners. The first addListener claims
 * the driver's slots through bind(); after that a driver event enters beat, segmentStart,
 * segmentEnd or reset, and each of these dispatches to its own ListenerSet. A set keeps two maps
 * that must change together: sequence number to routine for the calling order, and routine id to
 * sequence number for lookup.
 */
#include "game/runtime/Rhythm.h"

#include <utility>

#include "engine/Audio.h"
#include "engine/Errors.h"

namespace lyrecast {

MusicSlots MusicSlots::of(zorv::AudioDriver& audio) {
    return MusicSlots{audio.onBeat, audio.onSegmentStart, audio.onSegmentEnd, audio.onReset};
}

template <class Sig>
void Rhythm::ListenerSet<Sig>::add(const zorv::Fn<Sig>& l) {
    // An empty routine is ignored, and a routine already in the set keeps its first place in the
    // order.
    if (!l || byId_.count(l.id())) return;
    // Numbers are not reused, and dispatch relies on that: a routine added as 0, removed and added
    // again as 1 no longer matches a snapshot entry numbered 0.
    const auto seq = next_++;
    bySeq_[seq] = l;
    byId_[l.id()] = seq;
}

template <class Sig>
void Rhythm::ListenerSet<Sig>::remove(const zorv::Fn<Sig>& l) {
    auto it = byId_.find(l.id());
    if (!l || it == byId_.end()) return;
    // The iterator supplies the sequence number, so the ordered map is erased first, before the
    // iterator is invalidated.
    bySeq_.erase(it->second);
    byId_.erase(it);
}

template <class Sig>
template <class... A>
void Rhythm::ListenerSet<Sig>::dispatch(A... a) const {
    if (bySeq_.empty()) return;
    // Walk a snapshot and look each listener up again before its turn, so one
    // removed meanwhile is skipped and one added meanwhile waits (it has a newer
    // sequence number than its snapshot entry, if it had one).
    // The outermost dispatch keeps its snapshot's storage for the next one; a
    // dispatch from inside a listener makes its own.
    using Snapshot = std::vector<std::pair<std::uint64_t, zorv::Fn<Sig>>>;
    Snapshot nested;
    // The depth is read before the guard below raises it, so the outermost dispatch sees 0.
    // Refilling the shared vector from a nested call would pull it from under the outer loop.
    Snapshot& snapshot = dispatching_ == 0 ? snapshot_ : nested;
    // The routines are let go when the dispatch ends, thrown out of or not,
    // as a snapshot of its own would be.
    struct Depth {
        int& d;
        Snapshot& s;
        ~Depth() {
            --d;
            s.clear();
        }
    } depth{++dispatching_, snapshot};
    // The loop calls the snapshot's copy, so a listener that removes itself does not destroy the
    // function object being called.
    snapshot.assign(bySeq_.begin(), bySeq_.end());
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const auto& [seq, fn] = snapshot[i];
        auto it = byId_.find(fn.id());
        // With A as 0 and B as 1, if A removes B and adds it again as 2, the lookup gives 2
        // instead of 1 and B waits for the next event.
        if (it == byId_.end() || it->second != seq) continue;
        fn(a...);
    }
}

Rhythm::Rhythm(MusicSlots slots) : slots_(slots) {}

Rhythm::~Rhythm() {
    if (!bound_) return;
    // Each slot is compared first, because a later owner may have put its own routine there, which
    // must stay.
    if (slots_.onBeat == zorv::Slot<void(int, int)>(beatRoutine_)) slots_.onBeat.clear();
    if (slots_.onSegmentStart == zorv::Slot<void(int)>(segmentStartRoutine_)) slots_.onSegmentStart.clear();
    if (slots_.onSegmentEnd == zorv::Slot<void(int)>(segmentEndRoutine_)) slots_.onSegmentEnd.clear();
    if (slots_.onReset == zorv::Slot<void()>(resetRoutine_)) slots_.onReset.clear();
}

void Rhythm::bind() {
    if (bound_) return;
    bound_ = true;
    // The routines are kept as members so that the destructor can recognise them in the slots.
    beatRoutine_ = lifeline_.bind<void(int, int)>([this](int bar, int b) { beat(bar, b); });
    segmentStartRoutine_ = lifeline_.bind<void(int)>([this](int id) { segmentStart(id); });
    segmentEndRoutine_ = lifeline_.bind<void(int)>([this](int id) { segmentEnd(id); });
    resetRoutine_ = lifeline_.bind([this] { reset(); });
    slots_.onBeat = beatRoutine_;
    slots_.onSegmentStart = segmentStartRoutine_;
    slots_.onSegmentEnd = segmentEndRoutine_;
    slots_.onReset = resetRoutine_;
}

namespace {

[[noreturn]] void wrongEvent(const std::string& event, const char* kind) {
    throw zorv::GameError("rhythm: unknown music event \"" + event + "\" for a " + kind + " listener");
}

}  // namespace

void Rhythm::addListener(const BeatListener& listener, const std::string& event) {
    // The name is checked before bind(), so a wrong one throws without taking over the driver's
    // slots.
    if (event != "onBeat") wrongEvent(event, "beat");
    bind();
    beat_.add(listener);
}

void Rhythm::addListener(const SegmentListener& listener, const std::string& event) {
    if (event != "onSegmentStart" && event != "onSegmentEnd") wrongEvent(event, "segment");
    bind();
    (event == "onSegmentStart" ? segmentStart_ : segmentEnd_).add(listener);
}

void Rhythm::addListener(const ResetListener& listener, const std::string& event) {
    if (event != "onReset") wrongEvent(event, "reset");
    bind();
    reset_.add(listener);
}

void Rhythm::removeListener(const BeatListener& listener, const std::string& event) {
    if (event != "onBeat") wrongEvent(event, "beat");
    beat_.remove(listener);
}

void Rhythm::removeListener(const SegmentListener& listener, const std::string& event) {
    if (event != "onSegmentStart" && event != "onSegmentEnd") wrongEvent(event, "segment");
    (event == "onSegmentStart" ? segmentStart_ : segmentEnd_).remove(listener);
}

void Rhythm::removeListener(const ResetListener& listener, const std::string& event) {
    if (event != "onReset") wrongEvent(event, "reset");
    reset_.remove(listener);
}

void Rhythm::beat(int bar, int beatNumber) { beat_.dispatch(bar, beatNumber); }
void Rhythm::segmentStart(int id) { segmentStart_.dispatch(id); }
void Rhythm::segmentEnd(int id) { segmentEnd_.dispatch(id); }
void Rhythm::reset() { reset_.dispatch(); }

std::size_t Rhythm::listenerCount(const std::string& event) const {
    if (event == "onBeat") return beat_.size();
    if (event == "onSegmentStart") return segmentStart_.size();
    if (event == "onSegmentEnd") return segmentEnd_.size();
    if (event == "onReset") return reset_.size();
    // Unlike adding and removing, counting accepts an unknown name and gives 0.
    return 0;
}

}  // namespace lyrecast
