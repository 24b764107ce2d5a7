// The story overlay takes the follow camera while it runs: over fixtureexita
// with the hero and her camera built by the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Entity.h"
#include "game/hero/FlowRig.h"
#include "game/story/StoryPackages.h"
#include "game/story/Storyteller.h"

using namespace lyrecast;

namespace {

// A storyteller is started over a real scene and the follow camera is watched for the change of
// hands. The constructor builds what the story needs in order: packages, scene, hero, then a
// camera bound to her. With a camera passed in, start puts it in Cinema mode and stop returns it
// to User mode.
struct StoryCamera : flowtest::FlowRig {
    std::shared_ptr<TravellerRezuze> hero;
    std::shared_ptr<TravelCamera> camera;

    StoryCamera() {
        // The tests load the storyteller by its package name, so the registry has to know the
        // story packages first.
        registerStoryPackages(registry);
        load();
        hero = makeHero();
        camera = setupTravelCamera(*rt, cameraEntity(), hero.get());
        hero->snapToNode(3);
        camera->startUserMode();
    }
};

TEST_F(StoryCamera, TheOverlayFramesTheHeroAndGivesTheCameraBackWhenItCloses) {
    auto story = rt->loadObject<Storyteller>(kStorytellerPackage, std::string("FIXTURE_STORY"), camera.get(),
                                             std::string(), zorv::Vector3{0, 64, 0});
    story->start();
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::Cinema);
    EXPECT_FALSE(camera->cinemaInteractive());
    EXPECT_EQ(camera->zoomLevel(), 2);
    // The focus is her world position plus the offset passed in when the story was loaded, 64
    // units up.
    EXPECT_EQ(scene().get("ST_camFocus").getPosition(), walker().worldPosition() + zorv::Vector3(0, 64, 0));
    story->stop();
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::User);
}

TEST_F(StoryCamera, WithoutACameraTheCameraIsLeftAlone) {
    auto story = rt->loadObject<Storyteller>(kStorytellerPackage, std::string("FIXTURE_STORY"),
                                             static_cast<TravelCamera*>(nullptr), std::string(),
                                             zorv::Vector3{0, 64, 0});
    story->start();
    // The scene does have a camera here, in User mode, but a story given none must not go looking
    // for it.
    EXPECT_EQ(camera->mode(), TravelCamera::Mode::User);
}

}  // namespace
