// The scene "fixturetalk" as the game plays it (scenerig::SceneRig), with its
// cast and the hero's helpers.
#pragma once

#include <memory>
#include <string>

#include "engine/Walker.h"
#include "game/hero/TravellerRezuze.h"
#include "scenes/fixturetalk/FixtureTalk.h"
#include "tests/game/SceneRig.h"

namespace talktest {

struct TalkRig : scenerig::SceneRig {
    void load(const std::string& scene = lyrecast::kFixtureTalkScene) { engine->loadScene(scene); }

    lyrecast::FixtureTalkCast& cast() {
        EXPECT_TRUE(rt().hasSceneObject<lyrecast::FixtureTalkCast>());
        return *rt().sceneObject<lyrecast::FixtureTalkCast>([] { return std::make_shared<lyrecast::FixtureTalkCast>(); });
    }
    lyrecast::TravellerRezuze& hero() { return *cast().hero; }
    zorv::Walker& heroWalker() { return hero().getEntity(); }
    int node(const std::string& name) { return scene().namedNode(name); }

    // Stands the hero on the node, facing as given, in control.
    void standHeroOn(int n, const std::string& facing = "SW") {
        hero().snapToNode(n, false);
        hero().currentDirection = facing;
        frames(1);
    }
};

}  // namespace talktest
