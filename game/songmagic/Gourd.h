// The gourd: the collectible that a solved song-mode puzzle reveals.
//
// States: "hidden" -> "floating" -> "disappear".
//   hidden     a pulsing hint spot, rising hint motes and a looping location
//              sound mark where it is; a tap there (in song mode or not)
//              makes the hint react, and so does a timer every 30 to 45 s;
//   floating   after appear() (or forceFloat): it floats about its base
//              entity, and every song-mode tap sends the base on to the next
//              float point; a tap when no point is left starts the catch;
//   disappear  the catch: a beam pulls it up to spaceshipHeight and it bursts.
// The first float point is taken as soon as it has appeared, so with three
// points it moves once on appearing, once on each of two taps, and the third
// tap starts the catch.
//
// The catch: the haunted rooms are cleared and the haunting countdown
// restarted (GourdHaunting, below), and at the end (the collect outcome):
//   1. the sprinkles stop;
//   2. in song mode with a hero set: she may leave it again and leaves it
//      (the camera restored only without a collect dialog, her control not,
//      no exit sound);
//   3. with updateStats: the gourd counts in the statistics (addGourd of the
//      scene and colour), the progress achievement "GOT_GOURD_<scene>" and
//      the platform achievement "ACHIEVEMENT_GET_SPACEBABY" unlock. Only
//      "blue", "pink" and "gold" gourds count: a gourd of another colour (a
//      gourd built without one is "white") logs "gourd of colour <colour>
//      not counted" and skips this step;
//   4. with a collect dialog and a hero: the camera moves in on her and the
//      collect story is told 1 s later; when it ends and all five gourds of
//      the colour are in, the colour's clue goes into the logbook and pink
//      and blue tell their colour-complete story; the camera goes back to user
//      mode when the last of these stories ends; then onPostCollectedDialog;
//   5. with a hint book and clue id: the clue goes into the logbook;
//   6. onCollected.
//
// Every play of the package's shared actions writes its subject (and, for
// the moves, its destination and duration) just before the action becomes
// current on the gourd's own thread ("Gourd_<entity>"); the sway plays on a
// second thread ("Gourd_<entity>sway") so that it never interrupts them.
//
// Package "Gourd" (data/packages/Gourd.json): the shared entities
// "Gourd_tapBubble", "Gourd_spotHint", "Gourd_spotReaction",
// "Gourd_appearRing", "Gourd_flash", "Gourd_shockwave", "Gourd_spot",
// "Gourd_beam1" and the actions. The scene gives the gourd entity (a gadget
// "gourd"), its base, the float points and the position "TLMapBoundary".
// Building a gourd loads the sound banks "QOV/Lyrecast" and "QOV/Gourd" and
// the package "GhoulHaunter".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
class Entity;
class GourdGadget;
}  // namespace zorv

namespace lyrecast {

class DialogStarter;
class Emitter;
class GameRegistry;
class Gourd;
class LyrecastMode;
class Runtime;
class TravelCamera;
class TravellerRezuze;

// The haunting's two routines as a gourd uses them: the package
// "GhoulHaunter" (game/characters) gives the scene's one.
class GourdHaunting {
public:
    virtual ~GourdHaunting() = default;
    virtual void clearHauntedRooms() = 0;
    virtual void resetTimer() = 0;
};

// The hint of a hidden gourd: the pulsing spot and its reaction ring.
//   start()  the spot stops pulsing; the machine starts (its current state,
//            if any, is entered again)
//   "PulseState"  entry: spot and ring at the gourd's position (depth 0),
//            the spot opaque and pulsing; exit: the spot stops pulsing
//   stop()   the current state is exited
//   react()  unless reacting: "QOV/theMaelstrom/bloun1" and "Gourd_react" on
//            the thread "Gourd_Hint"; reacting until it has played out
class Gourd_Hint {
public:
    static constexpr const char* kThread = "Gourd_Hint";
    static constexpr const char* kReactAction = "Gourd_react";
    static constexpr const char* kReactSound = "QOV/theMaelstrom/bloun1";
    static constexpr const char* kBank = "QOV/theMaelstrom";
    static constexpr const char* kPulseState = "PulseState";

    Gourd_Hint(Runtime& runtime, zorv::Entity& spot, zorv::Entity& reaction, Gourd& gourd);
    ~Gourd_Hint();
    Gourd_Hint(const Gourd_Hint&) = delete;
    Gourd_Hint& operator=(const Gourd_Hint&) = delete;

    void start();
    void stop();
    void react();

    bool reacting = false;
    StatefulEntity machine;

private:
    Runtime& runtime_;
    zorv::Entity& spot_;
    zorv::Entity& reaction_;
    Gourd& gourd_;
    zorv::CutsceneThread& thread_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class Gourd {
public:
    static constexpr const char* kPackage = "Gourd";
    static constexpr const char* kTapBubble = "Gourd_tapBubble";
    static constexpr const char* kSpotHint = "Gourd_spotHint";
    static constexpr const char* kSpotReaction = "Gourd_spotReaction";
    static constexpr const char* kAppearRing = "Gourd_appearRing";
    static constexpr const char* kFlash = "Gourd_flash";
    static constexpr const char* kShockwave = "Gourd_shockwave";
    static constexpr const char* kSpot = "Gourd_spot";
    static constexpr const char* kBeam = "Gourd_beam1";
    static constexpr const char* kAppear = "Gourd_appear";
    static constexpr const char* kAppearPoint = "onGourdAppear";
    static constexpr const char* kSway = "Gourd_sway1";
    static constexpr const char* kMove = "Gourd_move";
    static constexpr const char* kTapIn = "Gourd_tapIn";
    static constexpr const char* kTapOut = "Gourd_tapOut";
    static constexpr const char* kCatch = "Gourd_catch";
    static constexpr const char* kMoveOffscreen = "Gourd_moveOffscreen";
    static constexpr const char* kCollectMove = "Gourd_collectMove";
    static constexpr const char* kExplode = "Gourd_explode";
    static constexpr const char* kCollectZoomIn = "Gourd_collectZoomIn";
    static constexpr const char* kLocationSound = "QOV/Gourd/gourdLocation";
    static constexpr const char* kAppearSound = "QOV/Lyrecast/GourdAppears";
    static constexpr const char* kTapSound = "QOV/Lyrecast/GourdTapped";
    static constexpr const char* kCollectedSound = "QOV/Lyrecast/GourdCollected";
    static constexpr const char* kAchievementStem = "GOT_GOURD_";
    static constexpr const char* kPlatformAchievement = "ACHIEVEMENT_GET_SPACEBABY";
    static constexpr const char* kUncounted = "white";
    static constexpr double kSpaceshipMargin = 50;
    static constexpr double kStoryDelay = 1;
    static constexpr double kHintReactMin = 30;
    static constexpr double kHintReactMax = 45;
    static inline const zorv::Vector3 kCollectFocus{0, 64, 0};

    // The entity must be a gourd gadget. An empty colour counts as "white".
    Gourd(Runtime& runtime, zorv::GourdGadget& entity, TravelCamera* camera, zorv::Entity& base,
          std::vector<zorv::Vector3> floatPoints, std::string colourType = {});
    ~Gourd();
    Gourd(const Gourd&) = delete;
    Gourd& operator=(const Gourd&) = delete;

    void start();
    void stop();
    // Keeps the hero and the collect story's dialog, logbook book and clue id
    // (each may be empty).
    void stopLyrecastWhenCollected(TravellerRezuze* hero, std::optional<std::string> dialogId,
                                   std::optional<std::string> hintSpeaker, std::optional<std::string> hintId);
    void appear();
    void forceFloat(double offset);
    void collect(bool doExplode = true);
    zorv::Vector3 getPosition() const;
    const std::string& getColourType() const { return colourType; }

    std::string state = "hidden";
    int timesTapped = 0;
    double speed = 70;
    TravellerRezuze* Rezuze = nullptr;
    std::unique_ptr<Gourd_Hint> hint;
    double spaceshipHeight;
    std::vector<zorv::Vector3> floatPoints;
    std::string colourType;
    std::string spot = kSpot;
    std::string beam = kBeam;
    bool updateStats = true;
    bool forceColour = false;
    std::optional<zorv::Vector3> hintBubbleSize;
    std::optional<std::string> dialogId, hintSpeaker, hintId;

    zorv::Slot<void(const std::string&, const zorv::Vector3&)> onInRange, onOutOfRange;
    zorv::Slot<void()> onAppear, onMoveToNextPoint, onCollect, onOffScreen, onCollected, onPostCollectedDialog;

    zorv::GourdGadget& entity() const { return entity_; }
    zorv::Entity& base() const { return base_; }
    zorv::CutsceneThread& thread() const { return thread_; }
    const std::shared_ptr<Emitter>& sprinkles() const { return sprinkles_; }
    const std::shared_ptr<Emitter>& hintMotes() const { return motes_; }
    // The location sound's handle while it plays (0 otherwise).
    int locationSound() const { return location_; }
    bool hintTimerArmed() const;
    // The collect and colour-complete stories (nullptr until made).
    const std::shared_ptr<DialogStarter>& collectStory() const { return collectStory_; }
    const std::shared_ptr<DialogStarter>& colourStory() const { return colourStory_; }

private:
    void tapped();
    void tapInEnded();
    void hideHint();
    void floatNow();
    void continueOn();
    void moveTo(const zorv::Vector3& point);
    void actionEnded(const std::string& action);
    void offScreen();
    void burst();
    void outcome();
    void countGourd();
    void collectStoryDone();
    void applyZoomRule(int level);
    void stopLocationSound();
    void autoReact();
    void setSubject(const char* action, const std::string& subject);
    bool songMode() const;

    Runtime& runtime_;
    zorv::GourdGadget& entity_;
    TravelCamera* camera_;
    zorv::Entity& base_;
    zorv::CutsceneThread& thread_;
    zorv::CutsceneThread& sway_;
    std::shared_ptr<LyrecastMode> mode_;
    std::shared_ptr<GourdHaunting> haunting_;
    std::shared_ptr<Emitter> sprinkles_, motes_;
    std::shared_ptr<DialogStarter> collectStory_, colourStory_;
    int location_ = 0;
    bool explode_ = true;
    bool cameraMove_ = false;
    bool started_ = false;
    zorv::Fn<void(const std::string&, const zorv::Vector3&)> inRange_, outOfRange_;
    zorv::Fn<void()> tap_, appearPoint_, dead_, autoReact_, tellStory_, storyDone_, colourDone_;
    zorv::Fn<void(const std::string&)> actionEnd_;
    zorv::Fn<void(int)> zoom_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "Gourd" (zorv::Entity* gourd, TravelCamera*, zorv::Entity* base,
// std::vector<zorv::Vector3> floatPoints, std::string colour).
void registerGourd(GameRegistry& registry);

}  // namespace lyrecast
