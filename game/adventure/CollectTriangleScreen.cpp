/*
 * Runs a sequence driven by callbacks: the end of the logo action on the cutscene thread creates
 * the story, and the story's end and the song's end each set a flag that exitCheck combines. The
 * two may come in either order. A timer begun at the story's end leads to finish by a second
 * route, and the flag in finish lets only the first arrival raise onDone.
 */
#include "game/adventure/CollectTriangleScreen.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

CollectTriangleScreen::CollectTriangleScreen(Runtime& runtime, std::string dialog, zorv::Colour colour,
                                             StoryMaker makeStory)
    : runtime_(runtime), dialog_(std::move(dialog)), colour_(colour), makeStory_(std::move(makeStory)) {
    zorv::check(static_cast<bool>(makeStory_), "CollectTriangleScreen needs a story maker");
    runtime.loadPackage(kPackage);
    thread_ = &runtime.scene().cutscenes().createThread(kThread);
    segmentListener_ = lifeline_.bind<void(int)>([this](int id) {
        if (id != kSongSegment) return;
        songDone_ = true;
        exitCheck();
    });
    tweetLater_ = lifeline_.bind([this] {
        if (story_) story_->slideInTweetButton();
    });
    timeLimit_ = lifeline_.bind([this] { finish(); });
}

// The rhythm, the timer and the story can outlive this screen, so each routine handed to them is
// taken back here. The story is shared through story(), and its onDone would otherwise still refer
// to this object.
CollectTriangleScreen::~CollectTriangleScreen() {
    if (listening_) runtime_.rhythm().removeListener(segmentListener_, "onSegmentEnd");
    runtime_.timer().clearTimer(tweetLater_);
    runtime_.timer().clearTimer(timeLimit_);
    if (story_) story_->onDone.clear();
}

void CollectTriangleScreen::start() {
    zorv::Scene& scene = runtime_.scene();
    for (const char* name : {"CTScreen_Triangle", "CTScreen_Heartbeat"})
        scene.get(name).setColour(zorv::Colour(colour_.r, colour_.g, colour_.b, 0));
    if (isJapanese(runtime_.engine().locale().getLanguage())) scene.get("CTScreen_Logo").setAnimation("QXlogoJP");
    thread_->setCurrent("CTScreen");
    thread_->onDead = lifeline_.bind([this] {
        // Cleared first because storyStarts puts further actions on this same thread, and their
        // end would otherwise create a second story.
        thread_->onDead.clear();
        storyStarts();
    });
    if (!listening_) {
        runtime_.rhythm().addListener(segmentListener_, "onSegmentEnd");
        listening_ = true;
    }
}

void CollectTriangleScreen::storyStarts() {
    thread_->setCurrent("CTScreen_fadeOutLogo");
    story_ = makeStory_(dialog_, true);
    zorv::check(story_ != nullptr, "CollectTriangleScreen: no story for dialog " + dialog_);
    // Bound before start(), so that even a story ending at once is noticed.
    story_->onDone = lifeline_.bind([this] { storyEnded(); });
    story_->start();
    runtime_.timer().setTimeout(tweetLater_, kTweetDelay);
}

void CollectTriangleScreen::storyEnded() {
    story_->onDone.clear();
    storyDone_ = true;
    runtime_.engine().audio().fadeOutMusicLong();
    exitCheck();
    thread_->addCurrent("CTScreen_triangleDown");
    // If the song ended first, exitCheck has just finished the screen and no limit is needed.
    // Otherwise a song ending 3 seconds from now finishes it then, and one still playing after 10
    // seconds is no longer waited for.
    if (!done_) runtime_.timer().setTimeout(timeLimit_, kTimeLimit);
}

void CollectTriangleScreen::exitCheck() {
    if (storyDone_ && songDone_) finish();
}

void CollectTriangleScreen::finish() {
    // A song that ends after the time limit still gets here through exitCheck and must not raise
    // onDone again.
    if (done_) return;
    done_ = true;
    runtime_.timer().clearTimer(timeLimit_);
    safeCall(onDone);
}

void registerCollectTriangleScreen(GameRegistry& registry) {
    registry.addPackage<CollectTriangleScreen, std::string, zorv::Colour, StoryMaker>(
        CollectTriangleScreen::kPackage, [](Runtime& rt, std::string dialog, zorv::Colour colour, StoryMaker make) {
            return std::make_shared<CollectTriangleScreen>(rt, std::move(dialog), colour, std::move(make));
        });
}

}  // namespace lyrecast
