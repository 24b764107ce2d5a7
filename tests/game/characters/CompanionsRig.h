// The scene "fixturecompanions" as the game plays it (scenerig::SceneRig),
// loaded, with its cast, walks of the hero and a few value helpers.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/Random.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/hero/TravellerRezuze.h"
#include "scenes/fixturecompanions/FixtureCompanions.h"
#include "tests/game/SceneRig.h"

namespace companiontest {

// A list value of the items, in order.
inline zorv::Value list(std::initializer_list<zorv::Value> items) {
    zorv::Value v = zorv::Value::table();
    for (const zorv::Value& i : items) v.asTable().push(i);
    return v;
}

struct CompanionsRig : scenerig::SceneRig {
    void SetUp() override {
        SceneRig::SetUp();
        engine->loadScene(lyrecast::kFixtureCompanionsScene);
    }

    lyrecast::FixtureCompanionsCast& cast() {
        EXPECT_TRUE(rt().hasSceneObject<lyrecast::FixtureCompanionsCast>());
        return *rt().sceneObject<lyrecast::FixtureCompanionsCast>(
            [] { return std::make_shared<lyrecast::FixtureCompanionsCast>(); });
    }
    zorv::Random& random() { return rt().random(); }
    lyrecast::TravellerRezuze& hero() { return *cast().hero; }
    zorv::Walker& heroWalker() { return hero().getEntity(); }
    zorv::Walker& walker(const std::string& name) { return scene().getAs<zorv::Walker>(name); }
    int node(const std::string& name) { return scene().namedNode(name); }
    double now() { return rt().currentTime(); }

    // Frames until the condition holds (at most the seconds given); false when it never did.
    template <class F>
    bool runUntil(F&& done, double seconds = 20) {
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            if (done()) return true;
            engine->frame();
        }
        return done();
    }
    // Stands the hero on the node, in control, the camera on her.
    void standHeroOn(int n, const std::string& facing = "SW") {
        hero().snapToNode(n);
        hero().currentNode = n;
        hero().currentDirection = facing;
        frames(1);
    }
    // Walks the hero to the node (as a walk request of the game would).
    void walkHeroTo(int n) { hero().moveToNode(n); }
};

}  // namespace companiontest
