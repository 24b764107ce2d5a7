/*
 * Sets up the megatomb hall and runs the heist in it as a state machine held in one integer. The
 * scene start registers two interests by name before the quests, and the heist's starter fetches
 * them again by those names. Hooks on the hero's arrivals, her walk requests and the sword bring
 * events in, and the handlers test the state, so an event at the wrong stage changes nothing.
 * Timers and the ends of actions carry the slower steps, bound to a lifeline that silences them
 * once the heist is gone.
 */
#include "scenes/megatomb/Megatomb.h"

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/characters/TravellerGhoul.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Inventory.h"
#include "scenes/shared/AdventureStart.h"

namespace lyrecast {

namespace {

constexpr const char* kMegatomeItem = "megatomeItem";
constexpr const char* kGotMegatome = "onGotMegatome";
constexpr int kBookNode = 9;
constexpr int kGhoulSeat = 3;
constexpr double kCloseToPickUp = 0.5;
constexpr double kDarkToMagic = 4.5;
constexpr double kRippleDelay = 2;
// Reaching one of these nodes wakes the ghoul, but only in state 3, after the pick-up; earlier
// arrivals there have no effect on the heist.
constexpr int kWayOut[] = {30, 31, 36, 38, 39};
constexpr int kGhoulCameraNodes[] = {12, 34};

// The array size is deduced, so a node list can grow without a count to update. With kWayOut, 36
// is found at the third comparison and 37 gives false after five.
template <std::size_t N>
bool among(const int (&nodes)[N], int node) {
    for (int n : nodes)
        if (n == node) return true;
    return false;
}

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.tint = zorv::Colour(150, 150, 150, 255);
    o.zoomLevel = 2;
    o.beforeQuests = [&rt](AdventureScene& s) {
        // The last field is the name startMegaTome looks up, so a change here has to be made there
        // too. The height becomes the y of the offset: 64.0 gives (0, 64, 0).
        for (const auto& [entity, story, height, name] :
             {std::tuple{"trifectaInterest", "INFO_MEGATOMBTRIFECTA", 64.0, "TrifectaInterest"},
              std::tuple{"ghoulHeadInterest", "INFO_GOGOLITHICMASS", 24.0, "HeadInterest"}})
            s.manager->set(name, rt.loadObject<InterestingObject>(InterestingObject::kPackage, std::string(entity),
                                                                  std::string(story), zorv::Vector3{0, height, 0},
                                                                  s.hero.get(), s.camera.get()));
    };
    o.afterQuests = [&rt](AdventureScene& s) { setupExits(rt, *s.hero, megatombExits()); };
    startAdventure(rt, o);
}

// One run of the heist (see the header for its states).
class Heist {
public:
    // The hero and camera pointers from the manager are dereferenced here, so both must exist
    // before a Heist is built; startMegaTome asks for them beforehand.
    Heist(Runtime& rt, QuestManager& manager, AdventureSword& sword, InterestingObject& head,
          InterestingObject& trifecta)
        : rt_(rt),
          manager_(manager),
          hero_(*manager.getRezuze()),
          camera_(*manager.getCamera()),
          sword_(sword),
          head_(head),
          trifecta_(trifecta),
          callbacks_(makeStarterCallbacks(rt.scene().name(), "startMegaTome")) {}

    std::shared_ptr<StarterCallbacks> callbacks() const { return callbacks_; }
    int state() const { return state_; }

    // Loads the ghoul and places the hooks first, since both ways of starting need them. The
    // normal way then leaves state 0 waiting for the hero and returns after setting two timers;
    // with autoGrab the sword stage is skipped and pickUp has run by the time this returns.
    void begin(bool autoGrab) {
        ghoul_ = rt_.loadObject<TravellerGhoul>(TravellerGhoul::kPackage, &hero_, &camera_, &manager_);
        ghoul_->snapToNode(kGhoulSeat);
        zorv::Entity& body = ghoul_->getEntity();
        body.setScale(zorv::Vector3{1, 1, 1});
        body.setAnimation("sittingwithMegatome");
        body.setAlpha(1);
        head_.start();
        trifecta_.start();
        hookFunction(&hero_, &TravellerRezuze::onNode, lifeline_.bind<void(int, int)>([this](int node, int) { arrived(node); }));
        // This replaces the hero's walk routine instead of adding to it, so walk has to pass
        // requests on to the saved one or she would no longer walk on request.
        previousWalk_ = replaceFunction(hero_.doAutowalkToNode,
                                        lifeline_.bind<void(int, TravellerRezuze::Line*)>(
                                            [this](int node, TravellerRezuze::Line* line) { walk(node, line); }));
        // The answer is true wherever she swings; swung alone decides whether the swing frees the
        // book.
        sword_.swordCallback = lifeline_.bind<bool()>([this] {
            swung();
            return true;
        });
        // The callback reports both opening and closing, and only the closing (false) leads to the
        // pick-up.
        hookFunction(&sword_, &AdventureSword::callback, lifeline_.bind<void(bool)>([this](bool opened) {
                         if (!opened) closed();
                     }));
        Timer& timer = rt_.timer();
        if (!autoGrab) {
            // A delay of 0 still goes through the timer, so the camera is moved by the timer's
            // call and not directly within this function.
            timer.setTimeout(lifeline_.bind([this] {
                                 camera_.setPosition(rt_.scene().splineMap().getPosition(kGhoulSeat));
                                 camera_.startCameraMoveMode();
                             }),
                             0);
            timer.setTimeout(lifeline_.bind([this] {
                                 sceneEmitters(rt_).setup("LyrecastRipple", {rt_.scene().position("megatome")});
                             }),
                             kRippleDelay);
            return;
        }
        // State 1 stands for the book already knocked loose, so swung ignores later swings. The
        // trifecta interest, started above, is stopped again here because closed, which stops it
        // in the normal run, is bypassed.
        state_ = 1;
        trifecta_.stop();
        camera_.setZoom(2);
        camera_.reinitZoom();
        takeControl();
        hero_.snapToNode(kBookNode);
        pickUp();
    }

private:
    // The references are borrowed: the heist owns none of these objects, and they must outlive its
    // use of them.
    Runtime& rt_;
    QuestManager& manager_;
    TravellerRezuze& hero_;
    TravelCamera& camera_;
    AdventureSword& sword_;
    InterestingObject& head_;
    InterestingObject& trifecta_;
    // The same object is returned by startMegaTome, so a hook the quest places on it is reached
    // when pickUp raises the slot.
    std::shared_ptr<StarterCallbacks> callbacks_;
    std::shared_ptr<TravellerGhoul> ghoul_;
    // Empty until the first failed grab, then kept so that later tries replay the same story
    // object.
    std::shared_ptr<DialogStarter> stuck_;
    zorv::Fn<void(int, TravellerRezuze::Line*)> previousWalk_;
    // Goes 0, 1, 3, 4, 5 and not back. The value 4 is held only inside wake, which sets 5 before
    // it returns.
    int state_ = 0;
    // Set at the first accepted close of the sword and not cleared again. The state is still 1
    // during the 0.5 s wait, so without this flag a second close would start a second pick-up.
    bool pickingUp_ = false;
    bool ghoulMoving_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;

    // Takes away both her input and her idle behaviour; the end of "pickUpMegatome" restores the
    // two together.
    void takeControl() {
        hero_.stopUserInteraction();
        hero_.stopIdle();
    }

    // Plays the action on the thread and runs then once it has ended.
    static void playThen(zorv::CutsceneThread& thread, const char* action, zorv::Fn<void()> then) {
        // The end hook is put in place before the action is set, so that an action ending at once
        // would not end before the hook exists.
        zorv::CutsceneThread* t = &thread;
        t->onDead = zorv::Fn<void()>([t, then] {
            t->onDead.clear();
            then();
        });
        t->setCurrent(action);
    }

    // Sees walk requests before the hero does. In state 0 a request for the book is adjusted
    // first; then this one, like the others, goes on to the saved routine.
    void walk(int node, TravellerRezuze::Line* line) {
        if (state_ == 0 && node == kBookNode) {
            if (hero_.currentNode != kBookNode && line) {
                // The line is aimed here at a point (6.5, 20, 0) off node 9, then set to null so
                // that the saved routine does not receive it.
                line->target(rt_.scene().splineMap().getPosition(kBookNode) + zorv::Vector3{6.5, 20, 0}, 0.25);
                line = nullptr;
            } else if (hero_.currentNode == kBookNode && hero_.currentSpeed == 0) {
                // She is already there and standing still, so arrived is called by hand. It
                // accepts the attempt only under an automatic walk, hence the flag is set first.
                hero_.autoWalking = true;
                arrived(node);
            }
        }
        previousWalk_(node, line);
    }

    // Handles three stages by state: the failed grab in 0, the waking in 3 and the ghoul's camera
    // in 5. Merely passing node 9 under manual control does not trigger a grab, because
    // autoWalking must be set.
    void arrived(int node) {
        if (state_ == 0 && node == kBookNode && hero_.autoWalking) {
            hero_.stop();
            // The state stays 0 through the attempt, so it can be repeated until a swing at node 9
            // knocks the book loose.
            playThen(hero_.getThread(), "tryGetMegatome", lifeline_.bind<void()>([this] {
                         hero_.start();
                         if (!stuck_) {
                             DialogStarterSetup story;
                             story.dialogId = "INFO_MEGATOMESTUCK";
                             story.camera = &camera_;
                             story.hero = &hero_;
                             stuck_ = rt_.loadObject<DialogStarter>(DialogStarter::kPackage, story);
                         }
                         stuck_->startStory();
                     }));
        } else if (state_ == 3 && among(kWayOut, node)) {
            wake();
        } else if (state_ == 5 && among(kGhoulCameraNodes, node) && !ghoul_->useGhoulCamera) {
            // State 5 is set before the awakening action reaches the point that puts the ghoul in
            // "ChaseState", so a null chase state is allowed for and that arrival is skipped.
            if (TravellerGhoul::ChaseState* chase = ghoul_->chaseState()) chase->enableGhoulCamera();
        }
    }

    // Both conditions matter: state 0 limits the drop to one time, and currentNode must be the
    // book's node, not merely her destination.
    void swung() {
        if (state_ != 0 || hero_.currentNode != kBookNode) return;
        ghoul_->getThread().setCurrent("dropMegatome");
        state_ = 1;
    }

    void closed() {
        if (state_ != 1 || pickingUp_) return;
        pickingUp_ = true;
        takeControl();
        trifecta_.stop();
        rt_.timer().setTimeout(lifeline_.bind([this] { pickUp(); }), kCloseToPickUp);
    }

    void pickUp() {
        // Set again for the autoGrab path, which does not pass through closed.
        pickingUp_ = true;
        ghoul_->getEntity().setAnimation("sittingNoMegatome");
        auto* bag = manager_.get<Inventory>("Inventory");
        // After a capture the bag may already hold the book; the check then skips both the
        // achievement and a second copy of the item.
        if (!bag->hasItem(kMegatomeItem)) {
            rt_.engine().platform().unlockAchievement("ACHIEVEMENT_GET_MEGATOME");
            bag->addItem(kMegatomeItem);
        }
        if (callbacks_->slot(kGotMegatome)) callbacks_->raise(kGotMegatome);
        zorv::Scene& scene = rt_.scene();
        // Control comes back when this action ends, whereas the steps below run at once, so the
        // room darkens and the music changes while she is still lifting the book.
        playThen(hero_.getThread(), "pickUpMegatome", lifeline_.bind<void()>([this, &scene] {
                     zorv::AudioDriver& audio = rt_.engine().audio();
                     audio.setAmbiance(audio.playEvent("QOV/env/envTemple"));
                     scene.get("squaresealon").setAnimation("squaresealturnsoff");
                     hero_.startIdle();
                     hero_.startUserInteraction();
                     hero_.getEntity().setAnimation("Rezuze", "travelStandingSE");
                 }));
        zorv::CutsceneThread& darken = scene.cutscenes().createThread("darkenRoom");
        // The camera commands are allowed on the thread before its action is set, so they are in
        // place when it starts.
        allowCameraControl(rt_, darken, manager_.cameraCommands);
        darken.setCurrent("darkenRoom");
        scene.cutscenes().destroyThread(darken);
        rt_.timer().setTimeout(lifeline_.bind([this] {
                                   ParticleEmitters& emitters = sceneEmitters(rt_);
                                   const zorv::Vector3 still{0, 0, 0};
                                   emitters.setup("MegatombMagic", {zorv::Vector3{470, -340, 26}, zorv::Vector3{70, 0, 0}});
                                   emitters.setup("Rubble", {zorv::Vector3{373, -329, 26}, still});
                                   emitters.setup("Rubble", {zorv::Vector3{630, -329, 26}, still});
                               }),
                               kDarkToMagic);
        zorv::AudioDriver& audio = rt_.engine().audio();
        audio.fadeOutMusic();
        audio.setMusicParam("songState", 1);
        audio.beginMusicCue("Doomsock");
        ghoul_->getEntity().setAnimation("sittingeyesopen");
        // Set last, once the pick-up steps above have been issued; from here on a way-out node can
        // wake the ghoul.
        state_ = 3;
    }

    // Runs in one go: it takes her control, hands the camera to "CameraFocus", starts the
    // awakening and moves to state 5 without waiting for the action. What must wait hangs on the
    // action's point or on its end.
    void wake() {
        zorv::AudioDriver& audio = rt_.engine().audio();
        audio.setMusicParam("songState", 2);
        ghoul_->getEntity().setAnimation("sittingeyesopen");
        state_ = 4;
        hero_.stopUserInteraction();
        zorv::Scene& scene = rt_.scene();
        camera_.startCinemaMode(&scene.get("CameraFocus"), false, false);
        head_.stop();
        zorv::CutsceneThread& awaken = scene.cutscenes().createThread("ghoulAwaken");
        allowCropBars(rt_, awaken);
        // The point is filled before playThen sets the action, so the action finds it. The flag
        // lets the body run once even if the point is reached again.
        awaken.point("startMovingGhoul") = lifeline_.bind<void()>([this, &scene] {
            if (ghoulMoving_) return;
            ghoulMoving_ = true;
            // Turned off here so that the test in arrived can pass and an arrival at 12 or 34
            // turns the ghoul's camera on.
            ghoul_->useGhoulCamera = false;
            scene.get("TG_Head").setAlpha(1);
            zorv::Entity& body = ghoul_->getEntity();
            body.setAnimation("travellingS");
            zorv::Vector3 p = body.getPosition();
            // Only z changes: a ghoul at (x, y, 5) would go to (x, y, 0) before the chase starts.
            body.setPosition(zorv::Vector3{p.x, p.y, 0});
            ghoul_->start();
            ghoul_->setStateWithName("ChaseState");
        });
        playThen(awaken, "standGhoul", lifeline_.bind<void()>([this] {
                     hero_.startUserInteraction();
                     camera_.startUserMode();
                     camera_.setZoom(1);
                 }));
        // This follows "songState" 2 within the same call; the value does not wait for
        // "standGhoul" to end.
        audio.setMusicParam("songState", 3);
        state_ = 5;
    }
};

std::shared_ptr<StarterCallbacks> startMegaTome(Runtime& rt, QuestManager& manager, bool autoGrab) {
    // Everything asked for first, so a retried slot repeats nothing.
    auto* sword = manager.get<AdventureSword>("AdvSword");
    auto* head = manager.get<InterestingObject>("HeadInterest");
    auto* trifecta = manager.get<InterestingObject>("TrifectaInterest");
    manager.get<Inventory>("Inventory");
    manager.getRezuze();
    manager.getCamera();
    // The runtime is given a share in the heist, since the local pointer goes at return while the
    // hooks and timers still need the object.
    auto heist = rt.keep(std::make_shared<Heist>(rt, manager, *sword, *head, *trifecta));
    heist->begin(autoGrab);
    return heist->callbacks();
}

void startGrabMegatomeRezuze(Runtime& rt, QuestManager&) {
    rt.loadPackage(kTransitionNodePackage);
    TransitionNode_DisableAutoEntrance(rt);
}

}  // namespace

void registerMegatomb(GameRegistry& registry) {
    registry.addScene(kMegatombSceneName, start);
    registry.addStarter<std::shared_ptr<StarterCallbacks>, bool>(kMegatombSceneName, "startMegaTome", startMegaTome);
    registry.addStarter<void>(kMegatombSceneName, "startGrabMegatomeRezuze", startGrabMegatomeRezuze);
}

const ExitTable& megatombExits() {
    static const ExitTable table = {
        {0, 2, 1, "summittemple5", 33},
    };
    return table;
}

}  // namespace lyrecast
