/*
 * Builds the mountain pass scene from two hooks given to startAdventure. The first places the
 * interesting objects; the second adds the exits, the trespass text, the waterfall and the ledge
 * effects. Both take the hero from the AdventureScene they receive, so they can only run once she
 * exists. Apart from the start, only the shared music starters are registered.
 */
#include "scenes/mountainpass/MountainPass.h"

#include <optional>
#include <string>

#include "engine/Scene.h"
#include "game/adventure/TextEcho.h"
#include "game/hero/EffectNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/InterestingObject.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

namespace {

constexpr int kShowOnce = 2;
constexpr double kLedgeOffset = 12;

void start(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("poleInterest"),
                                          std::string("INFO_SKULLPOLE"), zorv::Vector3{0, 16, 0}, s.hero.get(),
                                          s.camera.get());
        rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("trifectaInterest"),
                                          std::string("INFO_TRIFECTASYMBOL"), zorv::Vector3{0, 64, 0}, s.hero.get(),
                                          s.camera.get());
    };
    o.afterQuests = [&rt, &scene](AdventureScene& s) {
        TravellerRezuze& hero = *s.hero;
        // Rows are picked by their label, so their order in the table is free, but the label here
        // must match the one in mountainPassExits.
        setupExit(rt, hero, exitRow(mountainPassExits(), "ridge"));
        rt.setupObject<TextEcho>(TextEcho::kPackage, &scene.get("Tresspass"), &hero, scene.namedNode("text"), kShowOnce,
                                 std::optional<std::string>("QOV/Ghoul/tresspass"));
        setupExit(rt, hero, exitRow(mountainPassExits(), "back"));
        sceneEmitters(rt).setup("Waterfall", {zorv::Vector3{143, 193, -1}, zorv::Vector3{101, -12, 0},
                                              &scene.get("waterfallbackground"), 0.5, 4.0});
        // One loop serves both sides by pairing each list with a signed offset: a node in
        // rightLedges gets {12, 0, 0}, one in leftLedges {-12, 0, 0}. An empty list adds no
        // effects.
        for (const auto& [list, dx] : {std::pair{"rightLedges", kLedgeOffset}, std::pair{"leftLedges", -kLedgeOffset}})
            for (int node : nodeList(rt, list))
                rt.setupObject<EffectNode>(EffectNode::kPackage, &hero, node, std::string("RockLedge"),
                                           zorv::Vector3{dx, 0, 0});
    };
    startAdventure(rt, o);
}

}  // namespace

void registerMountainPass(GameRegistry& registry) {
    registry.addScene(kPassScene, start);
    registerMusicStarters(registry, kPassScene);
}

const ExitTable& mountainPassExits() {
    // The last column is the label that exitRow searches for; the number before it is the arrival
    // node in the target scene, such as 16 in "mountainpassback".
    static const ExitTable table = {
        {42, 40, 41, "lowridgelineback", 0, "ridge"},
        {0, 2, 1, "mountainpassback", 16, "back"},
    };
    return table;
}

}  // namespace lyrecast
