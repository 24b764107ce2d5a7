/*
 * Adds a walking wolf to the shared epilogue build through its cast callback. A named cinema point
 * starts the walk and the wolf's own arrival callback ends it, so the two halves are tied together
 * only by the node number they share.
 */
#include "scenes/endscene22/EndScene22.h"

#include <memory>
#include <string>

#include "engine/Cutscene.h"
#include "engine/Walker.h"
#include "game/characters/TravellerWolf.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/Epilogue.h"

namespace lyrecast {

namespace {

constexpr const char* kWolf = "wolf";
constexpr int kWolfStart = 3;
constexpr int kWolfRock = 0;

void startEndScene22(Runtime& rt) {
    startEpilogueScene(rt, [&rt](EpilogueCinema& cinema) {
        auto wolf = rt.setupObject<TravellerWolf>(TravellerWolf::kPackage, std::string(kWolf),
                                                  static_cast<TravellerRezuze*>(nullptr),
                                                  static_cast<TravelCamera*>(nullptr));
        wolf->snapToNode(kWolfStart);
        TravellerWolf* w = wolf.get();
        std::weak_ptr<TravellerWolf> weak = wolf;
        // Held weakly, because the point belongs to the cinema: once the wolf is gone, the call
        // does nothing.
        cinema.cinema().point("walkWolf") = zorv::Fn<void()>([weak] {
            if (auto w = weak.lock()) w->moveToNode(kWolfRock);
        });
        // A raw pointer here, since a shared one stored in the wolf's own callback would keep her
        // alive for good.
        wolf->onNode = zorv::Fn<void(int, int)>([w](int node, int) {
            if (node != kWolfRock) return;
            w->cancelTravelAnimation();
            w->getEntity().setAnimation(TravellerWolf::kView, "idletohowl");
        });
    });
}

}  // namespace

void registerEndScene22(GameRegistry& registry) { registry.addScene(kEndScene22, startEndScene22); }

}  // namespace lyrecast
