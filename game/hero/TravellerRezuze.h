// The hero: one object per explorable scene, wrapped around the walker entity
// "TU_Rezuze" of the scene's node graph.
//
// She turns the player's touches into walks on the node graph, reports every
// node she reaches through onNode (the hub of exploration: exits, texts in the
// world, quests, characters and scenes listen to it), plays her stand, walk
// and idle animations and holds the public state through which the rest of
// the game reads and steers her.
//
// Scene content she needs: her walker (default "TU_Rezuze") and the
// whole-screen listener "TU_EventListener" (kind "listener"); a scene that
// lacks either is a GameError naming the scene and the entity. Her package
// "TravellerRezuze" holds her actions (data/packages/TravellerRezuze.json).
//
// Made with setupObject<TravellerRezuze>("TravellerRezuze", options) (registered by
// registerTravellerRezuze below); at construction she makes, in order:
// her threads "TU_animThread" and "TU_helpThread", the scene's LyrecastMode,
// her health (package "RezuzeHealth"), her interest line (package
// "TravellerRezuze_Line", given the hero), reads doStopLyrecastHint from the
// save, makes the default idle (package "TravellerRezuze_IdleController",
// given the hero), the traveller base with the sheet "Rezuze", takes locks 2, 3
// and 4, sets her colour, and ends stopped (inactive, no handlers of hers on
// any slot). start() makes her active and gives the player control.
//
// Her hooks are slots: listeners attach with hookFunction (order of adding)
// or by assignment; she raises them through safeCall:
//   onNode(node, from)   at every node arrival, after currentNode is set
//   onMoveToNode(node)   the walker chose the next node, after immediateDestination
//   onSpeed(speed)       her speed changed, after her own handling (0: stopped)
//   onDoAction()         a walk request for the node she stands on while standing
//   onMoveCancelled()    whenever her pathing is cancelled
//   onStartedUserInteraction(), onStoppedUserInteraction()  control given / taken
//   onClick(), onClickUp()  a press on her, its release
// and she carries slots that other parts raise on her (onSleep, onWake,
// onTryDoor, onOpenDoor, the dog and song-bubble slots).
//
// Walk requests. Every walk the player asks for goes through the two field
// routines doAutowalkToCursor (line) and doAutowalkToNode (node, line). A part
// that owns targets wraps them when it starts:
//   auto previous = replaceFunction(hero->doAutowalkToNode, Fn<...>([=](int node, Line* line) {
//       if (active && mine(node)) { ...claim...; return; }
//       previous(node, line);  // every other request passes on unchanged
//   }));
// Wrappers chain (the newest runs first) and stay in place after their object
// stops. The hero herself always calls through the fields.
//
// Touch control (while she has control):
//   - a press on the screen farther than 30 from her arms walking by holding:
//     a poll every 0.15 s waits until the camera lets her move, then every
//     0.5 s she is sent to the node nearest the finger (within 120) while the
//     finger stays down; the release (tap count 1) stops her where she is;
//   - a double tap (tap count 2 at the release) asks doAutowalkToCursor: the
//     node nearest the touch within 40, walked at speed scale 1.6 when it lies
//     farther than 400 from her (or at nextNodeSpeedScale, used once), else 1;
//   - a double tap on a followable entity ("TOB_oldBones") follows its
//     traveller: every 0.5 s she is sent to its current node.
// Walks that start while she stands go through the current idle controller's
// requestInterrupt first; the tests of userControl and onlyInterruptIdle are
// made when the controller calls back.
//
// Later parts plug in through small interfaces below (the camera, the
// inventory, the sword, the touch shadow, a followed traveller); each is set
// by that part and is nullptr until then.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Walker.h"
#include "game/hero/TravellerBase.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class GameRegistry;
class LyrecastMode;
class RezuzeHealth;
class TravellerRezuze_Line;
class IdleController;
class Emitter;
class FingerShadow;

// The travel camera as the hero uses it (it calls setTravelCamera when it starts).
class HeroCamera {
public:
    virtual ~HeroCamera() = default;
    virtual std::string getName() const = 0;        // its camera entity's name
    virtual bool canMoveRezuze() const = 0;         // false while the player drags the camera
    virtual void startTravelMode(bool blockUserControl) = 0;
    virtual void notifyRezuzeStopped() = 0;
    virtual int zoomLevel() const = 0;
    virtual void recenterOnFollowee() = 0;          // its camera entity recentres on her
};

// The inventory as the hero uses it (it sets her `inventory` when it is made).
class HeroInventory {
public:
    virtual ~HeroInventory() = default;
    virtual bool inventoryActive() const = 0;
    virtual int currPage() const = 0;
    virtual int nextPage() const = 0;
    virtual void close() = 0;
    virtual void showOpen() = 0;
    virtual void hideOpen() = 0;
};

// The sword as the hero uses it (it sets her `advSword` when it starts).
class HeroSword {
public:
    virtual ~HeroSword() = default;
    virtual bool advSwordActive() const = 0;
    // What the sword restores when it closes: whether she was to be active.
    virtual void setOwnerWasActive(bool wasActive) = 0;
};

// A traveller the hero can follow by a double tap on its entity.
class FollowedTraveller {
public:
    virtual ~FollowedTraveller() = default;
    virtual int currentNode() const = 0;
};

struct TravellerRezuzeOptions {
    std::string entityName = "TU_Rezuze";
    std::string listenerName = "TU_EventListener";
    zorv::Colour colour{255, 255, 255, 255};
};

class TravellerRezuze : public TravellerBase {
public:
    using Line = TravellerRezuze_Line;

    static constexpr const char* kPackage = "TravellerRezuze";
    static constexpr const char* kAnimThread = "TU_animThread";
    static constexpr const char* kHelpThread = "TU_helpThread";
    static constexpr const char* kLeapThread = "TU_leap";
    static constexpr const char* kGhost = "TU_RezuzeGhost";
    static constexpr const char* kStopHintKey = "TU_lyrecastStopHint";
    // Numbers of the touch protocol.
    static constexpr double kHoldArmDistance = 30;
    static constexpr double kFirstMovePeriod = 0.15;
    static constexpr double kHoldWalkPeriod = 0.5;
    static constexpr double kHoldWalkReach = 120;
    static constexpr double kDoubleTapReach = 40;
    static constexpr double kFollowPeriod = 0.5;
    static constexpr double kFarWalkDistance = 400;
    static constexpr double kFarWalkScale = 1.6;
    static constexpr double kOpenButtonDelay = 1;
    static constexpr double kSickFitMin = 120, kSickFitMax = 360;

    explicit TravellerRezuze(Runtime& runtime, TravellerRezuzeOptions options = {});
    ~TravellerRezuze() override;

    // ---- lifecycle
    void start();
    void stop();

    // ---- walking
    // Places her on the node (no arrival is raised); recentres the camera when
    // it is known and snapCamera is true; a recorded walk is handled as a stop.
    void snapToNode(int node, bool snapCamera = true);
    // Walks her to the node (a scripted walk; control is not consulted). -1
    // and her current node are ignored.
    void moveToNode(int node);
    // Stops the walk timers, cancels pathing (fading the line when fadeLine),
    // forgets the destination and the followed traveller.
    void cancelMove(bool fadeLine = true);
    bool isNodeReachable(int node) const;
    int getClosestPointToCursor(double maxDistance) const;

    // ---- field routines (replaceable; call them as hero.doAutowalkToNode(n, line))
    zorv::Replaceable<void(Line*)> doAutowalkToCursor;
    zorv::Replaceable<void(int, Line*)> doAutowalkToNode;
    // Cancels her pathing; the interest line is cancelled unless the argument is false.
    zorv::Replaceable<void(bool)> doCancelPathing;
    // The sick fit of the body effects (kind "woozy", "vomit" or none: either);
    // empty until they install it.
    zorv::Replaceable<void(std::optional<std::string>)> onWoozyOrVomit;

    // ---- control
    void startUserInteraction();
    void stopUserInteraction();

    // ---- reading her
    zorv::Walker& getEntity() const override { return *entity_; }
    const std::string& getName() const;
    zorv::Vector3 getPosition() const;
    zorv::Vector3 getFocusPosition() const;  // her position plus (0, 35, 0)
    zorv::CutsceneThread& getThread() const { return *animThread_; }
    zorv::CutsceneThread& getHelpThread() const { return *helpThread_; }
    // The leap thread "TU_leap", shared by her song-mode side (the music duck)
    // and her body effects (floats and landings): made on first use, its
    // default subject her ghost "TU_RezuzeGhost", whoever asks first. Each
    // user registers its own commands on it.
    zorv::CutsceneThread& leapThread() const;
    Runtime& runtime() const { return runtime_; }
    LyrecastMode& lyrecastMode() const { return *lyrecastMode_; }
    zorv::Colour healthyColour() const { return healthyColour_; }

    // ---- camera and other parts
    void setTravelCamera(HeroCamera* camera);
    HeroCamera* travelCamera() const { return camera_; }
    void setTravelSpeed(double speed) override;
    void setSoundFolderSuffix(const std::string& suffix);
    bool inventoryIsActive() const;
    bool advSwordIsActive() const;
    // The traveller a double tap on the entity follows (entityName must be on
    // the followable list); nullptr forgets it. The traveller must outlive
    // the registration or be forgotten first.
    void setFollowedTraveller(const std::string& entityName, FollowedTraveller* traveller);
    static bool isFollowable(const std::string& entityName);

    // ---- idles
    void startIdle();
    void stopIdle();
    // Installs a controller (nullptr: back to the default when another is current).
    void setCustomIdle(std::shared_ptr<IdleController> controller);
    IdleController& currentIdle() const;
    IdleController& defaultIdle() const { return *defaultIdle_; }
    const std::optional<std::string>& pendingLook() const { return lookDirection_; }

    // ---- walk sound, look
    void startWalkSound();
    void stopWalkSound();
    void hide() override;
    void show() override;

    // ---- state record
    std::shared_ptr<RezuzeHealth> health;
    std::shared_ptr<TravellerRezuze_Line> interestLine;
    HeroInventory* inventory = nullptr;
    HeroSword* advSword = nullptr;
    FingerShadow* fingerShadow = nullptr;
    std::shared_ptr<IdleController> idles;  // nullptr: the default idle is current
    int currentNode = -1;
    int destinationNode = -1;
    int immediateDestination = -1;          // -1 until the walker reports one
    std::string currentDirection = "SW";
    double currentSpeed = 0;
    bool userControl = false;
    bool autoWalking = false;
    FollowedTraveller* followingEntity = nullptr;
    bool clicked = false;
    bool shouldMove = true;
    bool noIdles = false;
    bool isActive = false;
    bool isFloating = false;
    bool beingAffectedByFlower = false;
    bool beingAffectedByMushroom = false;
    bool inLyrecastMode = false;
    bool disableLyrecast = false;
    bool onlyLyrecast = false;
    bool onlyInterruptIdle = false;
    bool canStopLyrecastMode = true;
    bool canUseLyrecastCamera = true;
    double preLyrecastMusicVolume = 1;
    bool doStopLyrecastHint = true;
    bool ignoreUnreachable = true;
    std::optional<double> nextNodeSpeedScale;
    bool canDrown = true;
    bool onBattleNode = false;
    bool unconscious = false;
    bool sitting = false;
    std::string walkSoundPath = "QOV/Rezuze/travelling";
    std::optional<int> walkSound;
    // The trail of her health look (set by the body effects; may be null): it
    // runs while she walks and stops when she stops or hides.
    std::shared_ptr<Emitter> damageTrail;
    // Stops the blood drips of her health look (set by the body effects; may be
    // empty); stop() calls it. Her next start() brings them back through her
    // health, when it still calls for them.
    zorv::Fn<void()> stopBloodDrip;

    // ---- hooks she raises
    zorv::Slot<void(int, int)> onNode;
    zorv::Slot<void(int)> onMoveToNode;
    zorv::Slot<void(double)> onSpeed;
    zorv::Slot<void()> onDoAction;
    zorv::Slot<void()> onMoveCancelled;
    zorv::Slot<void()> onStartedUserInteraction, onStoppedUserInteraction;
    zorv::Slot<void()> onClick, onClickUp;
    zorv::Slot<void()> onPetDog, onDogThoughtsStoryStart, onDogThoughtsStoryDone;
    zorv::Slot<void()> onLyrecastBubbleStart, onLyrecastBubblePop;
    // Raised on her by other parts.
    zorv::Slot<void()> onSleep, onWake, onTryDoor, onOpenDoor;

    // ---- the touch state (read by tests and by the song-mode input)
    bool touchDown() const { return touchFlag_; }
    bool holdWalkRunning() const;
    bool followRunning() const;

private:
    void handleArrival(int node, int from);
    void handleNextNode(int node);
    void handleDirection(const std::string& direction);
    void handleSpeed(double speed);
    void handleSlowToStop();
    void handleOutOfRange(const std::string& range, const zorv::Vector3& difference);
    void handleInRange(const std::string& range, const zorv::Vector3& difference);

    void pressAnywhere();
    void releaseAnywhere();
    void doubleTapAction();
    void stopWalkTimersForTap();
    void firstMoveStep();
    void holdWalkStep();
    void followStep();
    void follow(FollowedTraveller& traveller, zorv::Entity& entity);
    void pressOnHer();
    void releaseOnHer();
    void restartOpenButtonWait();

    void autowalkToCursor(Line* line);
    void autowalkToNode(int node, Line* line);
    void cancelPathing(bool fadeLine);
    // Runs the step through the idle's requestInterrupt when she stands and
    // idles run, else at once.
    void throughIdle(const zorv::Fn<void()>& step);
    bool cameraLetsHerMove() const;
    bool standing() const { return currentSpeed == 0; }
    bool idlesRun() const { return !noIdles; }
    void playSound(const std::string& path);
    void cancelLine();
    void lineTargetPath(int node);
    void lineTargetEntity(zorv::Entity& entity);

    Runtime& runtime_;
    TravellerRezuzeOptions options_;
    zorv::Walker* entity_ = nullptr;
    zorv::Entity* listener_ = nullptr;
    zorv::CutsceneThread* animThread_ = nullptr;
    zorv::CutsceneThread* helpThread_ = nullptr;
    std::shared_ptr<LyrecastMode> lyrecastMode_;
    std::shared_ptr<IdleController> defaultIdle_;
    HeroCamera* camera_ = nullptr;
    zorv::Colour healthyColour_;
    std::string standingFrame_;  // her standing frame's name, written in place at each stop
    std::map<std::string, FollowedTraveller*> followables_;

    bool stopped_ = false;                   // last speed change was a stop while idles ran
    std::optional<std::string> lookDirection_;
    bool touchFlag_ = false;

    // Handlers with identity (hooked on and unhooked from engine slots, keyed timers).
    zorv::Fn<void(int, int)> arrivalHandler_;
    zorv::Fn<void(int)> nextNodeHandler_;
    zorv::Fn<void(const std::string&)> directionHandler_;
    zorv::Fn<void(double)> speedHandler_;
    zorv::Fn<void()> slowToStopHandler_;
    zorv::Fn<void()> pressAnywhereHandler_, releaseAnywhereHandler_;
    zorv::Fn<void()> pressOnHerHandler_, releaseOnHerHandler_;
    zorv::Fn<void()> firstMoveTimer_, holdWalkTimer_, followTimer_, openButtonTimer_, sickFitTimer_;
    bool arrivalHooked_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers the package "TravellerRezuze"; its constructor takes the options:
//   rt.setupObject<TravellerRezuze>("TravellerRezuze", TravellerRezuzeOptions{});
void registerTravellerRezuze(GameRegistry& registry);

}  // namespace lyrecast
