#include "scenes/fixturemeadow/FixtureMeadow.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

void start(Runtime& rt) {
    zorv::Walker* hero = &rt.scene().getAs<zorv::Walker>("Hero");
    zorv::InputDriver* input = &rt.engine().input();
    zorv::InputDriver::ScreenListener listener;
    // The release ends the tap; the hero walks to the node nearest to it.
    listener.release = zorv::InputDriver::TouchRoutine([hero, input](int finger) {
        if (finger != 0) return;
        const int node = hero->getClosestPoint(input->getCursorInWorldSpace(0), kFixtureMeadowTapReach);
        if (node >= 0) hero->moveToNode(node);
    });
    // The engine drops the screen listeners when the scene is left.
    input->addScreenListener(listener);
}

}  // namespace

void registerFixtureMeadow(GameRegistry& registry) {
    registry.addScene("fixturemeadow", start);
}

}  // namespace lyrecast
