/*
 * Turns one scene's row into a tap puzzle whose completion reveals a gourd. Row pieces become
 * puzzle pieces at the same index, which is how a tapped piece finds its note. The note callbacks
 * keep a pointer to the row, so the row must outlive the puzzle.
 */
#include "scenes/shared/TapGourd.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/adventure/TextEcho.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

void startTapGourd(Runtime& rt, QuestManager& manager, const TapGourd& row) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::Scene& scene = rt.scene();
    rt.loadPackage(PuzzleBase::kPackage);
    std::vector<Piece> pieces;
    for (const TapGourdPiece& p : row.pieces) {
        Piece piece = PuzzlePiece::of(scene.get(p.entity));
        // A piece without its own offset goes in as it is, and the scale in its row entry is then
        // not read.
        pieces.push_back(p.offset ? PuzzlePiece::record(piece, *p.offset, p.scale) : piece);
    }
    // The closing false lets the pieces be tapped in any order, despite the class name.
    auto puzzle = rt.loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle", pieces, false);
    puzzle->setHighlightSettings(row.highlightOffset, row.highlightScale);
    if (row.echo)
        rt.setupObject<TextEcho>(TextEcho::kPackage, &scene.get(row.echo->entity), hero, row.echo->node,
                                 row.echo->mode, std::optional<std::string>());
    std::shared_ptr<Gourd> gourd = setupSceneGourd(rt, manager, row.colour, row.story, row.book, row.clue);
    zorv::AudioDriver* audio = &rt.engine().audio();
    const TapGourd* r = &row;
    // Compares the pieces themselves rather than their names, and an empty piece plays nothing.
    const auto note = zorv::Fn<void(const Piece&)>([audio, pieces, r](const Piece& piece) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (piece && piece == pieces[i]) audio->playEvent(r->pieces[i].note);
    });
    puzzle->onSuccessfulTap = note;
    puzzle->onFailedTap = note;
    OrderedTapPuzzle* p = puzzle.get();
    Gourd* g = gourd.get();
    Runtime* run = &rt;
    auto stop = rt.keep(std::make_shared<zorv::Fn<void()>>([p] { p->stop(); }));
    puzzle->onCompleted = zorv::Fn<void()>([run, g, stop] {
        g->appear();
        run->timer().setTimeout(*stop, kTapGourdStop);
    });
    puzzle->start();
}

}  // namespace lyrecast
