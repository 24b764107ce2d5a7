// The hero's thoughts when she pets the dog, and song mode's stories, told by
// dialog starters without a talker.
#include <gtest/gtest.h>

#include <string>

#include "game/hero/TravellerRezuze_Effects.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/story/DialogStarter.h"
#include "game/story/HeroStories.h"
#include "game/story/Storyteller.h"
#include "tests/game/story/TalkRig.h"

namespace talktest {
namespace {

// Both routes to the same HeroStories service are driven here: petting the dog through the hero's
// effects, and song mode through its stories pointer. The service is looked up by runtime, hero
// and camera, so a test can reach the starters that those routes set going. A pet's thought takes
// the hero's control until its end has been handled, while a song mode story leaves her control
// alone.
struct HeroStoriesRig : TalkRig {
    void SetUp() override {
        TalkRig::SetUp();
        load();
    }
    lyrecast::HeroStories& service() { return *lyrecast::HeroStories::of(rt(), hero(), cast().camera.get()); }
};

TEST_F(HeroStoriesRig, APetWithAThoughtTellsItAndRaisesItsEndOnce) {
    int started = 0, done = 0;
    hero().onDogThoughtsStoryStart = zorv::Fn<void()>([&] { ++started; });
    hero().onDogThoughtsStoryDone = zorv::Fn<void()>([&] { ++done; });
    // The second pass shows that the callbacks and the starter work again after an end. Comparing
    // with the pet number also catches a callback raised twice.
    for (int pet = 1; pet <= 2; ++pet) {
        SCOPED_TRACE(pet);
        lyrecast::TravellerRezuze_Effects::of(rt(), hero())->petDog(std::string("FIXTURE_THOUGHT"));
        run(3);
        EXPECT_EQ(started, pet);
        EXPECT_EQ(stories("FIXTURE_THOUGHT"), pet);
        ASSERT_NE(service().thoughtStarter(), nullptr);
        EXPECT_FALSE(hero().userControl);  // the thought's starter holds her
        // Ending the story by hand does not raise the hero's callback at once: done is still 0
        // here on the first pass and becomes 1 a frame later.
        service().thoughtStarter()->story->onDone();
        EXPECT_EQ(done, pet - 1);
        frames(1);  // no delay after a thought: the next timer pass
        EXPECT_EQ(done, pet);
        EXPECT_TRUE(hero().userControl);
    }
}

TEST_F(HeroStoriesRig, SongModeStoriesAreToldWithoutTakingHerControl) {
    auto song = lyrecast::TravellerRezuze_Lyrecast::of(rt(), hero(), cast().camera.get());
    ASSERT_EQ(song->stories, &service());
    song->stories->startStory("FIXTURE_THOUGHT");
    EXPECT_EQ(stories("FIXTURE_THOUGHT"), 1);
    EXPECT_TRUE(hero().userControl);
    song->stories->startStory("INFO_FIXTURESIGN");
    EXPECT_EQ(stories("INFO_FIXTURESIGN"), 1);
    EXPECT_EQ(service().songStarter()->story->dialogId(), "INFO_FIXTURESIGN");
}

}  // namespace
}  // namespace talktest
