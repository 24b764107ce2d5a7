/*
 * Passes the touches of scene entities on through trunk slots and builds a puzzle whose taps play
 * and layer looping sounds. buildSingingTrunks() makes the trunks, their pieces and the pairs,
 * then installs two tap handlers that share the loops map. A good tap adds a pair's loop or raises
 * its volume, and a failed tap empties the map through stopLoops(). The handlers index pieces and
 * sounds by the same number, so both must stay in the order of the rows.
 */
#include "scenes/shared/MusicTrunk.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

void MusicTrunk::start() {
    // The entity's slots are assigned, not hooked, so a handler set there earlier is replaced, and
    // stop() clears the slots whoever filled them.
    entity_.onClick = lifeline_.bind([this] { safeCall(onClick); });
    entity_.onClickUp = lifeline_.bind([this] { safeCall(onClickUp); });
    entity_.onMultiTouch = lifeline_.bind<void(int)>([this](int finger) { safeCall(onMultiTouch, finger); });
    entity_.onMultiTouchUp = lifeline_.bind<void(int)>([this](int finger) { safeCall(onMultiTouchUp, finger); });
}

void MusicTrunk::stop() {
    entity_.onClick.clear();
    entity_.onClickUp.clear();
    entity_.onMultiTouch.clear();
    entity_.onMultiTouchUp.clear();
}

std::string MusicTrunk::getName() const { return entity_.name(); }

zorv::Vector3 MusicTrunk::getPosition() const { return entity_.worldPosition(); }

// The result also indexes the trunks and the rows' sounds, since all are filled in row order; -1
// means the piece belongs to no trunk here.
int SingingTrunks::trunkIndex(const Piece& piece) const {
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i] == piece) return static_cast<int>(i);
    return -1;
}

// The handles must be forgotten along with the sounds: a pair still in the map would have its
// stopped event made louder at the next tap instead of getting a new loop.
void SingingTrunks::stopLoops(zorv::AudioDriver& audio) {
    for (const auto& [pair, handle] : loops) audio.stopEvent(handle);
    loops.clear();
}

std::shared_ptr<SingingTrunks> buildSingingTrunks(Runtime& rt, const std::vector<TrunkRow>& rows,
                                                  const std::vector<std::pair<int, int>>& pairs,
                                                  bool selectionOnDonePairs) {
    zorv::Scene& scene = rt.scene();
    auto state = std::make_shared<SingingTrunks>();
    // The tap handlers below hold only the raw pointer, so they count on the runtime keeping this
    // object. A shared pointer in them would form a cycle, because the state owns the puzzle that
    // owns the handlers.
    rt.keep(state);
    SingingTrunks* p = state.get();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Entity names count from 1 and rows from 0, so rows[0] belongs to "treeTrunk1".
        auto trunk = std::make_shared<MusicTrunk>(scene.get("treeTrunk" + std::to_string(i + 1)));
        trunk->start();
        p->trunks.push_back(trunk);
        p->pieces.push_back(PuzzlePiece::record(PuzzlePiece::of(std::static_pointer_cast<PieceObject>(trunk)),
                                                rows[i].offset, rows[i].scale));
    }
    std::vector<PiecePair> piecePairs;
    // Trunk numbers become indices by subtracting 1: the pair (1, 3) joins pieces[0] and
    // pieces[2]. Each number must lie between 1 and the number of rows, as the index is not
    // checked.
    for (const auto& [a, b] : pairs)
        piecePairs.push_back(
            PiecePair{p->pieces[static_cast<std::size_t>(a - 1)], p->pieces[static_cast<std::size_t>(b - 1)]});
    p->puzzle = rt.loadObjectFromPackage<PairedTapPuzzle>(PuzzleBase::kPackage, "PairedTapPuzzle", piecePairs);
    p->puzzle->setHighlightSettings(zorv::Vector3{0, 0, -20}, std::nullopt, true);

    Runtime* r = &rt;
    std::vector<int> sounds;
    for (const TrunkRow& row : rows) sounds.push_back(row.sound);
    p->puzzle->onSuccessfulTap = zorv::Fn<void(const Piece&, const PiecePair*)>(
        [r, p, sounds, selectionOnDonePairs](const Piece& piece, const PiecePair* pair) {
            const int index = p->trunkIndex(piece);
            if (index < 0 || (!pair && !selectionOnDonePairs)) return;
            zorv::AudioDriver& audio = r->engine().audio();
            const int sound = sounds[static_cast<std::size_t>(index)];
            audio.playEvent("QOV/Lyrecast/TreeSelected" + std::to_string(sound));
            if (!pair) return;  // a done pair again: only the selection
            // The map is keyed by the pair's address, so an entry means that one member was tapped
            // since the last stopLoops(), and this tap only raises the volume.
            auto loop = p->loops.find(pair);
            if (loop != p->loops.end()) {
                audio.setVolume(loop->second, SingingTrunks::kPairLoopVolume);
                return;
            }
            const zorv::Vector3 a = static_cast<MusicTrunk*>((*pair)[0]->object())->getPosition();
            const zorv::Vector3 b = static_cast<MusicTrunk*>((*pair)[1]->object())->getPosition();
            const zorv::Vector3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
            // The sound number is that of the trunk tapped first, so the order of the taps chooses
            // which sequence the pair plays.
            const int handle = audio.playEvent("QOV/Lyrecast/LyrecastTreeSequence" + std::to_string(sound), mid);
            audio.setVolume(handle, SingingTrunks::kFirstLoopVolume);
            p->loops[pair] = handle;
        });
    p->puzzle->onFailedTap =
        zorv::Fn<void(const Piece&)>([r, p](const Piece&) { p->stopLoops(r->engine().audio()); });
    return state;
}

}  // namespace lyrecast
