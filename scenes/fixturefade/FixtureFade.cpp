/*
 * Makes the starts of two scenes from one factory, each wiring its door to a fade into the other,
 * so that the player can go back and forth between them.
 */
#include "scenes/fixturefade/FixtureFade.h"

#include <string>

#include "engine/Entity.h"
#include "engine/Scene.h"
#include "game/runtime/Fades.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

SceneStart startWithDoorTo(const std::string& next, const std::string& colour) {
    return [next, colour](Runtime& rt) {
        Runtime* r = &rt;
        // The tap comes after this start has returned, so the handler holds its own copies of the
        // scene name and colour.
        rt.scene().get("Door").onClickUp = zorv::Fn<void()>([r, next, colour] { fadeToScene(*r, next, colour); });
        transitionScene(rt, zorv::Fn<void()>([r] { r->log().log(r->scene().name() + " set up under the cover"); }));
    };
}

}  // namespace

void registerFixtureFade(GameRegistry& registry) {
    registry.addScene("fixturefadea", startWithDoorTo("fixturefadeb", "White"));
    registry.addScene("fixturefadeb", startWithDoorTo("fixturefadea", "Black"));
}

}  // namespace lyrecast
