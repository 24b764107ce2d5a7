/*
 * Sets the cave scene up and adds a one-time drag hint to it. The registration ties a start
 * function and the starters to the scene name; the start does its own work in two callbacks handed
 * to startAdventure, one for the music and one for the exits. The hint runs on a cutscene thread
 * and listens to the hero's node arrivals, with one shared flag deciding whether its text still
 * has to leave.
 */
#include "scenes/mountainpassback/MountainPassBack.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MusicStarters.h"

namespace lyrecast {

namespace {

constexpr int kDragTextNode = 3;

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.tint = zorv::Colour{150, 150, 150, 255};
    o.zoomLevel = 2;
    o.sceneZoomable = false;
    o.adjustments = [&rt](AdventureScene&) {
        zorv::AudioDriver& audio = rt.engine().audio();
        if (audio.isCueActive("Knots")) audio.fadeOutMusic();
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, mountainPassBackExits());
    };
    startAdventure(rt, o);
}

void startDragMoveTutorial(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::CutsceneThread* thread = &rt.scene().cutscenes().createThread("dragMove");
    thread->setCurrent("moveTextIn");
    // Held by shared pointer because the hook outlives this function; the first arrival at node 3
    // clears it, so a later pass over that node does not play "moveTextOut" again.
    auto shown = std::make_shared<bool>(true);
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([thread, shown](int node, int) {
                     if (node != kDragTextNode || !*shown) return;
                     *shown = false;
                     thread->setCurrent("moveTextOut");
                 }));
}

}  // namespace

void registerMountainPassBack(GameRegistry& registry) {
    registry.addScene(kPassCaveScene, start);
    registerMusicStarters(registry, kPassCaveScene);
    registry.addStarter<void>(kPassCaveScene, "startDragMoveTutorial", startDragMoveTutorial);
}

const ExitTable& mountainPassBackExits() {
    static const ExitTable table = {
        {0, 2, 1, "upslopewoods4", 43},
        {16, 14, 15, "mountainpass", 0},
    };
    return table;
}

}  // namespace lyrecast
