// The paged story overlay as the interstitial screens use it. The story
// objects themselves belong to the inventory and story layer; the screens get
// a routine that makes one for a dialog id.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"

namespace lyrecast {

class StoryOverlay {
public:
    virtual ~StoryOverlay() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Slides in the share-quote button.
    virtual void slideInTweetButton() = 0;
    // Raised when the reader has finished the story.
    zorv::Slot<void()> onDone;
};

// Makes the overlay of a dialog; noBg leaves the overlay's own background out.
using StoryMaker = zorv::Fn<std::shared_ptr<StoryOverlay>(const std::string& dialog, bool noBg)>;

}  // namespace lyrecast
