// The singing trunks of a gourd puzzle (the second wood, the huge tree).
//
// MusicTrunk: one scene entity whose touches it passes on as its own, so
// that the paired puzzle hooks the trunk and not the entity. start() sets
// the entity's onClick, onClickUp, onMultiTouch and onMultiTouchUp (with the
// finger's index) to raise the trunk's slots of the same names; stop()
// empties them. getName() and getPosition() are the entity's.
//
// SingingTrunks: the trunks "treeTrunk<i>" of the rows (i from 1), started,
// each a puzzle piece with its row's spotlight offset and scale, in a
// PairedTapPuzzle over the pairs (1-based trunk numbers) with the highlight
// offset (0, 0, -20). A successful tap plays "QOV/Lyrecast/TreeSelected<n>"
// (n the trunk's sound); the first member of a pair starts the pair's loop
// "QOV/Lyrecast/LyrecastTreeSequence<n>" halfway between its two trunks at
// 0.6, the second raises it to 1.0; a tap on a done pair plays only the
// selection where the owner asks (else it plays nothing). A failed tap stops every loop and forgets them. The owner sets
// onCompleted, stops the loops (stopLoops) and starts the puzzle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace zorv {
class AudioDriver;
class Entity;
}  // namespace zorv

namespace lyrecast {

class MusicTrunk : public PieceObject {
public:
    explicit MusicTrunk(zorv::Entity& entity) : entity_(entity) {}

    void start();
    void stop();

    std::string getName() const override;
    zorv::Vector3 getPosition() const;
    zorv::Slot<void()>* pieceSlot(PieceSlot which) override { return which == PieceSlot::Click ? &onClick : nullptr; }

    zorv::Slot<void()> onClick, onClickUp;
    zorv::Slot<void(int)> onMultiTouch, onMultiTouchUp;

private:
    zorv::Entity& entity_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class PairedTapPuzzle;
class Runtime;

struct TrunkRow {
    zorv::Vector3 offset;
    double scale;
    int sound;
};

struct SingingTrunks {
    static constexpr double kFirstLoopVolume = 0.6, kPairLoopVolume = 1.0;

    std::vector<std::shared_ptr<MusicTrunk>> trunks;
    std::vector<Piece> pieces;
    std::shared_ptr<PairedTapPuzzle> puzzle;
    std::map<const PiecePair*, int> loops;  // the loop event of each begun pair

    int trunkIndex(const Piece& piece) const;
    void stopLoops(zorv::AudioDriver& audio);
};

std::shared_ptr<SingingTrunks> buildSingingTrunks(Runtime& rt, const std::vector<TrunkRow>& rows,
                                                  const std::vector<std::pair<int, int>>& pairs,
                                                  bool selectionOnDonePairs);

}  // namespace lyrecast
