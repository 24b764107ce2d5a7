/*
 * Starts the hall with its sign and particles set up before the quests and its exits after them,
 * and registers the music, ghoul and statue starters. The statue starter hooks the hero's node
 * arrivals and keeps its own once-only flag, so the hero must be in the quest manager and the eye
 * entity in the scene when it runs.
 */
#include "scenes/lowridgelineback/LowRidgeLineBack.h"

#include <memory>
#include <string>

#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/ChasingGhoul.h"
#include "scenes/shared/MusicStarters.h"

namespace lyrecast {

namespace {

constexpr int kRidgeBackSignNode = 56;
constexpr int kStatueNode = 53;

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.tint = zorv::Colour(150, 150, 150, 255);
    o.zoomLevel = 2;
    o.sceneZoomable = false;
    o.beforeQuests = [&rt](AdventureScene& s) {
        DialogStarterSetup sign;
        sign.dialogId = "SIGN_ANTECHAMBERLEFT";
        sign.talker = "sign";
        // The setup takes plain pointers from the adventure scene's holders, so it has no share in
        // owning the camera or the hero.
        sign.camera = s.camera.get();
        sign.hero = s.hero.get();
        sign.talkNodes = {kRidgeBackSignNode};
        rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
        sceneEmitters(rt).setup("EvilBits", {zorv::Vector3{90, -369, 12}, zorv::Vector3{760, 0, 0}});
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, lowRidgeLineBackExits());
    };
    startAdventure(rt, o);
}

void startNoticeStatue(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::Entity* eye = &rt.scene().get("skeletonStatueEye");
    // Held through a shared pointer because the hook is called after this function has returned,
    // when a plain local would be gone.
    auto blinked = std::make_shared<bool>(false);
    // Other nodes leave the flag down, so arrivals at 52, 53 and 53 again blink the eye once, at
    // the second of the three.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([eye, blinked](int node, int) {
                     if (node != kStatueNode || *blinked) return;
                     *blinked = true;
                     eye->setAnimation("skeletonStatueEyeBlinks");
                 }));
}

}  // namespace

void registerLowRidgeLineBack(GameRegistry& registry) {
    registry.addScene(kRidgeBackScene, start);
    registerMusicStarters(registry, kRidgeBackScene);
    registerChasingGhoul(registry, kRidgeBackScene);
    registry.addStarter<void>(kRidgeBackScene, "startNoticeStatue", startNoticeStatue);
}

const ExitTable& lowRidgeLineBackExits() {
    static const ExitTable table = {
        {0, 2, 1, "mountainpass", 42},
        {12, 10, 11, "lowridgeline", 53},
    };
    return table;
}

}  // namespace lyrecast
