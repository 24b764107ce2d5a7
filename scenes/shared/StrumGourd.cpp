/*
 * Builds a strum puzzle from a scene's table and ties its completion to a hidden gourd. The falls
 * become puzzle pieces in table order, and that shared index later links a strummed piece to its
 * sound. The callbacks keep a pointer to the table, so the table must outlive the puzzle.
 */
#include "scenes/shared/StrumGourd.h"

#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/Waterfall.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

std::shared_ptr<StrumPuzzle> startStrumGourd(Runtime& rt, QuestManager& manager, const StrumGourd& table) {
    rt.loadPackage(PuzzleBase::kPackage);
    std::shared_ptr<Gourd> gourd = setupSceneGourd(rt, manager, table.colour, table.story, table.book, table.clue);
    std::vector<Piece> pieces;
    for (const StrumFall& fall : table.falls) {
        auto water = rt.setupObject<Waterfall>(Waterfall::kPackage, &rt.scene().get(fall.water));
        pieces.push_back(PuzzlePiece::record(PuzzlePiece::of(water), fall.spotlightOffset, fall.spotlightScale));
    }
    auto puzzle = rt.loadObjectFromPackage<StrumPuzzle>(PuzzleBase::kPackage, "StrumPuzzle", pieces);
    zorv::AudioDriver* audio = &rt.engine().audio();
    const StrumGourd* t = &table;
    // Pieces are matched by name and index i then picks the sound, so pieces and t->falls must
    // keep the same length and order. An empty piece matches nothing and plays no sound.
    const auto sound = [audio, t, pieces](const Piece& piece) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (piece && pieces[i]->getName() == piece->getName()) audio->playEvent(t->falls[i].sound);
    };
    puzzle->onSuccessfulStrum = zorv::Fn<void(const Piece&)>(sound);
    puzzle->onFailedStrum = zorv::Fn<void(const Piece&)>(sound);
    StrumPuzzle* p = puzzle.get();
    Gourd* g = gourd.get();
    Runtime* r = &rt;
    TimerRoutine stop([p] { p->stop(); });
    puzzle->onCompleted = zorv::Fn<void()>([r, p, g, stop] {
        r->timer().setTimeout(stop, kStrumStopDelay);
        g->appear();
    });
    puzzle->start();
    return puzzle;
}

}  // namespace lyrecast
