// The screen that follows the collection of a trigon: the trigon and its
// heartbeat tinted in the trigon's colour, the logo, then the trigon's story
// with the share button. onDone is raised once, when both the story has been
// read and the song has ended (music segment 236 ends), or 10 seconds after
// the story has been read, whichever comes first.
//
// Scene entities "CTScreen_Triangle", "CTScreen_Heartbeat", "CTScreen_Logo";
// actions "CTScreen", "CTScreen_fadeOutLogo", "CTScreen_triangleDown" (package
// "CollectTriangleScreen"), played on the thread "CollectTriangleScreen".
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StoryOverlay.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Runtime;

class CollectTriangleScreen {
public:
    static constexpr const char* kPackage = "CollectTriangleScreen";
    static constexpr const char* kThread = "CollectTriangleScreen";
    static constexpr int kSongSegment = 236;
    static constexpr double kTweetDelay = 2;
    static constexpr double kTimeLimit = 10;

    CollectTriangleScreen(Runtime& runtime, std::string dialog, zorv::Colour colour, StoryMaker makeStory);
    ~CollectTriangleScreen();
    CollectTriangleScreen(const CollectTriangleScreen&) = delete;
    CollectTriangleScreen& operator=(const CollectTriangleScreen&) = delete;

    void start();
    void stop() {}

    bool storyIsDone() const { return storyDone_; }
    bool songIsDone() const { return songDone_; }
    bool done() const { return done_; }
    const std::shared_ptr<StoryOverlay>& story() const { return story_; }

    zorv::Slot<void()> onDone;

private:
    void storyStarts();
    void storyEnded();
    void exitCheck();
    void finish();

    Runtime& runtime_;
    std::string dialog_;
    zorv::Colour colour_;
    StoryMaker makeStory_;
    zorv::CutsceneThread* thread_;
    std::shared_ptr<StoryOverlay> story_;
    zorv::Fn<void(int)> segmentListener_;
    zorv::Fn<void()> tweetLater_, timeLimit_;
    bool listening_ = false;
    bool storyDone_ = false, songDone_ = false, done_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "CollectTriangleScreen" (std::string dialog, zorv::Colour, StoryMaker);
// made with setupObject.
void registerCollectTriangleScreen(GameRegistry& registry);

}  // namespace lyrecast
