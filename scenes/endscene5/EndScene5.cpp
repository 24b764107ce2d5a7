/*
 * Runs a chain of cinema points, timers and one arrival callback around a walking character who
 * has a posed double. castShore wires the whole chain in advance: the first point leads to the log
 * thread, that thread's point sends him walking, and his arrival hands control back to the log
 * thread. Walker and double change places through their alpha, and ShoreCast holds the flag and
 * the lifeline that the callbacks share.
 */
#include "scenes/endscene5/EndScene5.h"

#include <memory>

#include "engine/Cutscene.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/Epilogue.h"
#include "scenes/shared/WalkLists.h"

namespace lyrecast {

namespace {

constexpr const char* kFigure = "dedaruva";
constexpr const char* kLogThread = "logThread";
constexpr int kDedaruvaStart = 4;
constexpr int kShore = 0;
const zorv::Colour kTint{175, 155, 155, 0};

// The scene's cast: Dedaruva and whether he has reached the shore.
struct ShoreCast {
    std::shared_ptr<TravellerDedaruva> dedaruva;
    // Set at the first arrival at the shore and not reset, so a later arrival cannot repeat the
    // swap or the song-timed action.
    bool arrived = false;
    zorv::Lifeline lifeline;  // declared last, so its routines end first
};

void castShore(Runtime& rt, EpilogueCinema& cinema) {
    zorv::Scene& scene = rt.scene();
    auto cast = rt.sceneObject<ShoreCast>([] { return std::make_shared<ShoreCast>(); });
    ShoreCast* c = cast.get();
    EpilogueCinema* epilogue = &cinema;
    c->dedaruva = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, static_cast<TravellerRezuze*>(nullptr),
                                                    static_cast<TravelCamera*>(nullptr),
                                                    std::optional<zorv::Colour>(kTint));
    zorv::Walker& fella = c->dedaruva->getEntity();
    zorv::Entity& figure = scene.get(kFigure);
    fella.setAlpha(0);
    c->dedaruva->setHasBackpack(false);
    c->dedaruva->snapToNode(kDedaruvaStart);
    // Refers to the thread itself, so the captures below still name it after this function has
    // returned.
    zorv::CutsceneThread& log = cinema.thread(kLogThread);

    zorv::Walker* body = &scene.getAs<zorv::Walker>("body");
    zorv::Walker* shield = &scene.getAs<zorv::Walker>("bodyshield");
    cinema.cinema().point("startWalkers") = c->lifeline.bind([&rt, c, body, shield, &log] {
        body->moveToNode(0);
        shield->moveToNode(7);
        rt.timer().setTimeout(c->lifeline.bind([&log] { log.setCurrent("Surprise"); }), kSurpriseDelay);
    });
    log.point("startDedaruva") = c->lifeline.bind([&rt, c, &fella, &figure, epilogue] {
        c->dedaruva->setStateWithName("TravelState", {walk::list({kShore})});
        // Both alphas change in one call, so the walker takes over from the figure without a gap.
        rt.timer().setTimeout(c->lifeline.bind([&fella, &figure, epilogue] {
            fella.setAlpha(1);
            figure.setAlpha(0);
            epilogue->thread("barkDog").setCurrent("Bark");
        }), kDedaruvaShowDelay);
    });
    c->dedaruva->onNode = c->lifeline.bind<void(int, int)>([c, &fella, &figure, epilogue](int node, int) {
        // Nodes passed on the way from 4 are reported here too; only 0 counts.
        if (node != kShore || c->arrived) return;
        c->arrived = true;
        fella.setAlpha(0);
        figure.setAlpha(1);
        epilogue->playAtSongTime(kLogThread, "FishOutRezuze", kFishOutSongTime);
    });
}

}  // namespace

void registerEndScene5(GameRegistry& registry) {
    registry.addScene(kEndScene5, [](Runtime& rt) {
        startEpilogueScene(rt, [&rt](EpilogueCinema& cinema) { castShore(rt, cinema); });
    });
}

}  // namespace lyrecast
