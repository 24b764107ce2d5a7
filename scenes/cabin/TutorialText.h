// The cabin's own song-mode caption: one caption entity of the clearing shown
// only while the hero is in song mode. It is the cabin's, in the cabin's
// scope, and not the shared caption package of the same name
// (game/adventure/TutorialText), which the cabin's controls tutorial uses.
//
//   start()    only when not active and a mode was given: active; the mode's
//              onModeStart fades it in and onModeStop fades it out; already
//              in song mode: fades in at once
//   stop()     only when active: in a zero-second timeout it fades out, the
//              two hooks come off and it is no longer active (so it is gone
//              at the next frame)
//   fadeIn()   only while active: "tutorialTextIn" on the caption's thread
//   fadeOut()  "tutorialTextOut", always
// Both actions play with the caption entity as their subject on the thread
// "TutorialText_<entity>". Scene content: the entity and the two actions.
#pragma once

#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class LyrecastMode;
class Runtime;

namespace cabin {

class TutorialText {
public:
    static constexpr const char* kInAction = "tutorialTextIn";
    static constexpr const char* kOutAction = "tutorialTextOut";
    static constexpr const char* kThreadPrefix = "TutorialText_";

    // mode may be null: the caption then never takes part.
    TutorialText(Runtime& runtime, zorv::Entity& entity, LyrecastMode* mode);
    ~TutorialText();
    TutorialText(const TutorialText&) = delete;
    TutorialText& operator=(const TutorialText&) = delete;

    void start();
    void stop();
    void fadeIn();
    void fadeOut();

    bool active = false;

    zorv::Entity& entity() const { return entity_; }
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    void play(const char* action);
    void unhook();

    Runtime& runtime_;
    zorv::Entity& entity_;
    LyrecastMode* mode_;
    zorv::CutsceneThread& thread_;
    zorv::Fn<void()> in_, out_, stopNow_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace cabin
}  // namespace lyrecast
