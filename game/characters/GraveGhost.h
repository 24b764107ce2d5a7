// A talking grave. A double tap on it first shows its interest dialog (an
// interesting object over the grave's ghost entity, camera offset (0, 50, 0)).
// Once the owner makes it talkable, the spume "trigonSpumeUpGrave" rises from
// it and a walk-up talk replaces the interest dialog for the rest of the
// scene: the hero walks to the nearest talk node, the story starts, the
// grave's ghost fades in with "QOV/trigon/groveVision", fades out when the
// story ends, and 3 s after every such end "QOV/Ghoul/ghoulEnters" sounds.
//
//   built --start()--> interest dialog --setTalkable(true, ...)--> talk
//   stop(): the spume stops, both dialogs are withdrawn
//
// onStoryStart and onStoryDone are raised for the talk's story only, never for
// the interest dialog. Starters register it with the quest manager as "Grave".
// Its actions ("GraveGhost_fadeIn", "GraveGhost_fadeOut", played on the ghost
// and, beside it, on its glow) run on the thread "GraveGhost_<entity>".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/story/DialogStarter.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class Emitter;
class GameRegistry;
class InterestingObject;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class GraveGhost {
public:
    static constexpr const char* kPackage = "GraveGhost";
    static constexpr const char* kEmitter = "trigonSpumeUpGrave";
    static constexpr const char* kFadeIn = "GraveGhost_fadeIn";
    static constexpr const char* kFadeOut = "GraveGhost_fadeOut";
    static constexpr const char* kVisionSound = "QOV/trigon/groveVision";
    static constexpr const char* kGhoulSound = "QOV/Ghoul/ghoulEnters";
    static constexpr double kGhoulDelay = 3;
    static inline const zorv::Vector3 kInterestOffset{0, 50, 0};
    static inline const zorv::Vector3 kSpread{6, 0, 0};

    GraveGhost(Runtime& runtime, const std::string& entity, const std::string& ghostGlow, const std::string& dialog,
               zorv::Vector3 particlePosition, TravellerRezuze& hero, TravelCamera* camera);
    ~GraveGhost();
    GraveGhost(const GraveGhost&) = delete;
    GraveGhost& operator=(const GraveGhost&) = delete;

    void start();
    void stop();
    // With true: the talk on the dialog at the talk nodes replaces the interest
    // dialog (a talk made before is stopped). False changes nothing.
    void setTalkable(bool talkable, const std::string& dialog, std::vector<int> talkNodes);
    void fadeIn();
    void fadeOut();

    bool active = false;
    bool talkable = false;
    // Given to the talk's starter; change it before setTalkable.
    DialogStarter::LineSettings lineSettings{0.3, {7.5, 3, -5}, std::nullopt, std::nullopt};
    const std::shared_ptr<InterestingObject>& interest() const { return interest_; }
    const std::shared_ptr<Emitter>& emitter() const { return emitter_; }
    const std::shared_ptr<DialogStarter>& dialogStarter() const { return starter_; }
    zorv::CutsceneThread& thread() const { return thread_; }

    zorv::Slot<void()> onStoryStart, onStoryDone;

private:
    void play(const char* action);
    bool talkStarting();
    void talkDone();

    Runtime& runtime_;
    std::string entity_, glow_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<InterestingObject> interest_;
    std::shared_ptr<Emitter> emitter_;
    std::shared_ptr<DialogStarter> starter_;
    zorv::Fn<bool()> starting_;
    zorv::Fn<void()> done_, ghoul_, appeared_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "GraveGhost" (std::string entity, std::string glow, std::string dialog,
// zorv::Vector3 particlePosition, TravellerRezuze* hero, TravelCamera* camera).
void registerGraveGhost(GameRegistry& registry);

}  // namespace lyrecast
