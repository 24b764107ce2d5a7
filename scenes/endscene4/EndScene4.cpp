/*
 * Registers an epilogue scene whose cast callback fills one cinema point. Both walkers are looked
 * up while the scene is being built, and they set off together only when the cinema calls that
 * point.
 */
#include "scenes/endscene4/EndScene4.h"

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/Epilogue.h"

namespace lyrecast {

void registerEndScene4(GameRegistry& registry) {
    registry.addScene(kEndScene4, [](Runtime& rt) {
        startEpilogueScene(rt, [&rt](EpilogueCinema& cinema) {
            zorv::Walker* body = &rt.scene().getAs<zorv::Walker>("body");
            zorv::Walker* shield = &rt.scene().getAs<zorv::Walker>("bodyshield");
            // The walkers are the scene's entities, which outlive the cinema.
            cinema.cinema().point("startWalkers") = zorv::Fn<void()>([body, shield] {
                body->moveToNode(1);
                shield->moveToNode(3);
            });
        });
    });
}

}  // namespace lyrecast
