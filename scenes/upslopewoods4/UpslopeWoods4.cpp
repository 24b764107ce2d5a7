/*
 * Sets up the stone head's scene and stages the scene in which the head's tongue becomes a bridge.
 * The scene start loads plants and animals, then hands startAdventure two hooks that add the
 * interesting objects, the sign, the particles and the exits. TongueBridge is a state machine
 * driven by callbacks from the hero, the sword, a cutscene thread and the woodcutter, with stage_
 * deciding which of them count. It relies on the "HeadInterest" object registered by the scene
 * start. The other starters show the bridge already out, close the mouth or make the rock a seat.
 */
#include "scenes/upslopewoods4/UpslopeWoods4.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/BattleNode.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/SitNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MegatomeReturnStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/PropStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/TourStarters.h"
#include "scenes/shared/WeatherStarters.h"
#include "scenes/upslopewoods4/Rainbow.h"

namespace lyrecast {

namespace {

// These are node numbers, except kTongueLock, which is a lock group of the spline map. kSignRock
// serves twice: the sign is read from it, and the woodcutter walks to it to begin his story.
constexpr int kSitRock = 40, kSignRock = 15, kLookout = 16, kTongueLock = 17, kKneel = 13, kCamTrigger = 14;
constexpr int kFireSeat = 31, kDogSeat = 24;
constexpr double kConversationGap = 60;

struct Prop {
    const char* entity;
    const char* dialog;
    zorv::Vector3 offset;
};
// The head must stay first: start() compares each entry's name pointer with that of entry 0 to
// decide which object to register as "HeadInterest".
constexpr Prop kProps[] = {
    {"hugeHead", "INFO_STONEHEAD", {710, -190, 0}},
    {"flagInterest", "INFO_STONEHEADFLAGPOLE", {0, 64, 0}},
    {"skyglow2", "INFO_MEADOWSUN", {0, 64, 0}},
    {"shelterInterest", "INFO_CHASMSTONESHELTER", {0, 20, 0}},
};

// The shrub groups: each group's own name, then its numbers.
struct ShrubGroup {
    const char* name;
    std::vector<int> numbers;
};

// Both ends are included: span(12, 14) gives 12, 13, 14. A start above the end gives an empty
// list.
std::vector<int> span(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}
// Appends the parts in order and does not remove duplicates, so overlapping ranges would name a
// shrub twice.
std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The numbers have gaps that follow the scene's entities: there is no shrubLargeA8 or
// shrubLargeA11 in the list. That group gives 34 names, the bare "shrubLargeA" and 33 numbered
// ones.
std::vector<std::string> shrubs() {
    const ShrubGroup groups[] = {
        {"shrubLargeA", joined({span(1, 7), {9, 10}, span(12, 35)})},
        {"shrubPricklyA", span(1, 10)},
        {"shrubSmallA", joined({{1}, span(3, 10), span(12, 16), {18, 19, 20, 22, 23}})},
        {"shrubSmallDarkA", joined({span(1, 10), span(12, 23), {25}})},
        {"shrubLargeDarkA", span(2, 10)},
    };
    std::vector<std::string> out;
    for (const ShrubGroup& g : groups) {
        out.emplace_back(g.name);
        for (int n : g.numbers) out.push_back(g.name + std::to_string(n));
    }
    return out;
}

void start(Runtime& rt) {
    zorv::Scene& scene = rt.scene();
    loadPlants(rt, shrubs());
    loadAnimals(rt, {"rabbit1"}, {});
    AdventureStartOptions o;
    // These objects need the hero and camera, which the AdventureScene passed in supplies. The
    // head has to be registered before a tongue starter runs, as both of those fetch it from the
    // manager.
    o.beforeQuests = [&rt](AdventureScene& s) {
        for (const Prop& p : kProps) {
            auto prop = rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(p.entity),
                                                          std::string(p.dialog), p.offset, s.hero.get(),
                                                          s.camera.get());
            if (p.entity == kProps[0].entity) s.manager->set("HeadInterest", prop);
        }
    };
    o.afterQuests = [&rt, &scene](AdventureScene& s) {
        DialogStarterSetup sign;
        sign.dialogId = "SIGN_CHASM";
        sign.talker = "doorSign";
        sign.camera = s.camera.get();
        sign.hero = s.hero.get();
        sign.talkNodes = {kSignRock};
        rt.setupObject<DialogStarter>(DialogStarter::kPackage, sign);
        sceneEmitters(rt).setup("LeavesFallWorld", {zorv::Vector3{0, -100, -0.5}, zorv::Vector3{400, -130, 0}});
        sceneEmitters(rt).setup("GlowFlowerBits", {zorv::Vector3{380, -388, -0.5}, zorv::Vector3{120, -10, 0}});
        setupExits(rt, *s.hero, upslopeWoods4Exits());
    };
    startAdventure(rt, o);
}

// ---------------------------------------------------------------- the rock

struct RockConversation {
    double last = 0;  // the game clock of the last conversation (none yet: 0)
};

// Without the story the rock is just a seat, and the function returns before it asks the manager
// for the woodcutter.
void startSittableRock(Runtime& rt, QuestManager& manager, bool hasStory) {
    auto seat = rt.setupObject<SitNode>(SitNode::kPackage, manager.getRezuze(), std::string("W"), kSitRock,
                                        SitNode::kDefaultHealInterval, false);
    SitNode::LineSettings line;
    line.scale = 0.5;
    line.offset = {6, 4.5, -5};
    seat->lineSettings = line;
    if (!hasStory) return;
    TravellerDedaruva* w = manager.get<TravellerDedaruva>("Dedaruva");
    auto talk = std::make_shared<RockConversation>();
    rt.keep(talk);
    Runtime* r = &rt;
    // The closure shares the talk record, so the time of the last conversation carries over from
    // one sitting to the next.
    hookFunction(seat.get(), &SitNode::onSat, zorv::Fn<void()>([r, w, talk] {
                     if (w->getStateName() != std::optional<std::string>("Sit")) return;
                     const double now = r->currentTime();
                     // The gap must be exceeded, not just reached. After a conversation at 100,
                     // sitting down at 160 stays silent and at 161 plays the next one.
                     if (now - talk->last <= kConversationGap) return;
                     talk->last = now;
                     r->engine().audio().playEvent("QOV/Dedaruva/conversation", w->getEntity().worldPosition());
                 }));
}

// -------------------------------------------------------------- the tongue

zorv::Value listOf(std::initializer_list<zorv::Value> items) {
    zorv::Value list = zorv::Value::table();
    for (const zorv::Value& v : items) list.asTable().push(v);
    return list;
}
// Builds a record with "setState" as its first list item and the named fields name and args.
// Callers put it after a node number in TravelState's arguments, as in node 14 followed by
// BarkState with "E".
zorv::Value switchTo(const char* state, const zorv::Value& args) {
    zorv::Value record = listOf({zorv::Value("setState")});
    record.set("name", zorv::Value(state));
    record.set("args", args);
    return record;
}

// Runs the bridge from hint to story: she stands at the lookout, charges the sword, gets it back
// after a rest and puts it away, and the tongue extends. The companions then take their places.
// Hero, sword and head are dereferenced in the constructor, so all three must exist by then.
class TongueBridge {
public:
    // Counted from her arrival at the lookout, the icon fades in at 5 and the hint goes at 11, so
    // the icon is up for about 6.
    static constexpr double kIconDelay = 5, kHintTime = 11, kSwordRest = 3, kStoryDoneDelay = 5, kShakeSpeed = 6;

    TongueBridge(Runtime& rt, QuestManager& manager, std::shared_ptr<StarterCallbacks> callbacks)
        : rt_(rt),
          manager_(manager),
          hero_(*manager.getRezuze()),
          camera_(manager.getCamera()),
          sword_(*manager.get<AdventureSword>("AdvSword")),
          head_(*manager.get<InterestingObject>("HeadInterest")),
          callbacks_(std::move(callbacks)),
          tiltThread_(rt.scene().cutscenes().createThread("tiltThread")),
          icon_(std::make_shared<RotateIcon>(rt)) {
        icon_->start();
        cropBars_ = loadCropBars(rt);
        rt.engine().audio().setMusicParam("songState", 9);
        // The three timer routines are stored so that a timer can be cleared with the same routine
        // that set it.
        iconIn_ = lifeline_.bind<void()>([this] { icon_->fadeIn(); });
        hintOut_ = lifeline_.bind<void()>([this] { fadeHintOut(); });
        swordBack_ = lifeline_.bind<void()>([this] { redrawSword(); });
        hookFunction(&hero_, &TravellerRezuze::onNode, lifeline_.bind<void(int, int)>([this](int n, int from) { heroAt(n, from); }));
        hookFunction(&sword_, &AdventureSword::onSwordCharge, lifeline_.bind<void()>([this] { charged(); }));
        hookFunction(&sword_, &AdventureSword::callback, lifeline_.bind<void(bool)>([this](bool opened) { swordMoved(opened); }));
    }

    int stage() const { return stage_; }

private:
    // Clears both timers as well as fading. If she leaves the lookout after 3, the icon due at 5
    // never comes in. stage_ is untouched, so charging still works after the hint has timed out.
    void fadeHintOut() {
        tiltThread_.setCurrent("tiltOut");
        rt_.timer().clearTimer(iconIn_);
        rt_.timer().clearTimer(hintOut_);
        icon_->fadeOut();
    }
    void heroAt(int node, int from) {
        if (stage_ == 0 && node == kLookout) {
            rt_.timer().setTimeout(iconIn_, kIconDelay);
            tiltThread_.setCurrent("tiltIn");
            rt_.timer().setTimeout(hintOut_, kHintTime);
            stage_ = 1;
        } else if (stage_ == 1 && from == kLookout && node != kLookout) {
            // Going back to stage 0 lets the whole hint play again on her next arrival.
            fadeHintOut();
            stage_ = 0;
        }
    }
    // Counts in stage 1 alone, that is, from her arrival at the lookout until she leaves it. The
    // sword is stopped here and comes back through the swordBack_ timer.
    void charged() {
        if (stage_ != 1) return;
        sword_.stop();
        if (hero_.health) hero_.health->restoreFullHealth();
        TravellerRezuze_Effects::of(rt_, hero_)->chargedSwordGlow();
        if (camera_) camera_->setShakeSpeed(kShakeSpeed);
        rt_.timer().setTimeout(swordBack_, kSwordRest);
        fadeHintOut();
        stage_ = 3;
    }
    void redrawSword() {
        sword_.start();
        sword_.quickStart(false);
        sword_.ownerWasActive = true;
        if (camera_) camera_->restoreShakeSettings();
        hero_.getEntity().setAnimation("gotoattackStanding");
        // Set last, so a sword callback raised while the sword is being restarted cannot pass for
        // her putting it away.
        redrawn_ = true;
    }
    // The first closing after the redraw extends the tongue. extend() moves to stage 4 at once, so
    // later closings do not repeat it.
    void swordMoved(bool opened) {
        if (stage_ == 3 && redrawn_ && !opened) extend();
        fadeHintOut();
    }
    void extend() {
        stage_ = 4;
        // Her control stays off until onDead below gives it back, or afterStory() when the
        // woodcutter is there. A new way through these stages has to end in one of the two.
        hero_.stopUserInteraction();
        head_.stop();
        rt_.engine().audio().stopMusic();
        zorv::Scene& scene = rt_.scene();
        zorv::CutsceneThread& thread = scene.cutscenes().createThread("extendTongue", "extendTongue");
        if (manager_.cameraCommands) allowCameraControl(rt_, thread, manager_.cameraCommands);
        cropBars_->setLevel(1);
        callbacks_->raise("onTongueExtended");
        // The companions as they stand now (a visit without them still
        // raises the bridge, and gives her control back at its end).
        woodcutter_ = manager_.get<TravellerDedaruva>("Dedaruva", true);
        dog_ = manager_.get<TravellerDog>("Duvozidi", true);
        if (woodcutter_) {
            // The stand() call below happens in stage 4, where stood() ignores it. The rising that
            // counts is the one after he has been sent to kneel, in stage 5.
            hookFunction(woodcutter_, &TravellerDedaruva::onStand, lifeline_.bind<void()>([this] { stood(); }));
            hookFunction(woodcutter_, &TravellerDedaruva::onNode,
                         lifeline_.bind<void(int, int)>([this](int n, int) { woodcutterAt(n); }));
            woodcutter_->stand();
        }
        // Runs when the cutscene thread ends. Setting the lock group to 0 is the same step
        // startExtendedTongue takes for a bridge that is already out.
        thread.onDead = lifeline_.bind<void()>([this, &scene] {
            if (camera_) camera_->reinitZoom();
            scene.splineMap().setLockGroup(kTongueLock, 0);
            scene.cutscenes().destroyThread("extendTongue");
            if (dog_)
                dog_->setStateWithName("TravelState",
                                       {listOf({zorv::Value(kCamTrigger), switchTo("BarkState", listOf({"E"}))})});
            // With nobody to tell the story, stages 5 and 6 are skipped.
            if (!woodcutter_) {
                stage_ = 7;
                hero_.startUserInteraction();
                return;
            }
            woodcutter_->setStateWithName("TravelState",
                                          {listOf({zorv::Value(kKneel), switchTo("KneelState", listOf({true}))})});
            stage_ = 5;
        });
    }
    // He has risen from kneeling: he leaves the backpack off and walks to the sign rock, where
    // woodcutterAt() takes over.
    void stood() {
        if (stage_ != 5) return;
        woodcutter_->setHasBackpack(false);
        woodcutter_->setStateWithName("TravelState", {listOf({zorv::Value(kSignRock)})});
        stage_ = 6;
    }
    // Listens in stage 6 only, so passing node 14 on his earlier way to the kneeling place does
    // not take the crop bars away. Node 14 lowers them and node 15 starts the story.
    void woodcutterAt(int node) {
        if (stage_ != 6) return;
        if (node == kCamTrigger) cropBars_->setLevel(0);
        if (node != kSignRock) return;
        // Moved on before the story is loaded, so another arrival at the sign rock cannot start it
        // twice.
        stage_ = 7;
        DialogStarterSetup story;
        story.dialogId = "DEDARUVA_INTRO_CHASM";
        story.camera = camera_;
        story.hero = &hero_;
        story.defaultDirection = "W";
        story_ = rt_.loadObject<DialogStarter>(DialogStarter::kPackage, story);
        story_->onStoryDoneDelay = kStoryDoneDelay;
        hookFunction(story_.get(), &DialogStarter::onStoryDone, lifeline_.bind<void()>([this] { afterStory(); }));
        story_->start();
    }
    // Reached through the woodcutter's own story, so he is present here, while the dog still has
    // to be tested. The dog's seat, node 24, also goes into the woodcutter's SitState arguments.
    void afterStory() {
        woodcutter_->setDialog(std::string("DEDARUVA_POSTTONGUE"));
        woodcutter_->setStateWithName(
            "TravelState", {listOf({zorv::Value(kFireSeat), switchTo("SitState", listOf({false, listOf({kDogSeat})}))})});
        if (dog_)
            dog_->setStateWithName("TravelState",
                                   {listOf({zorv::Value(kDogSeat), switchTo("SitState", zorv::Value::table())})});
        hero_.startUserInteraction();
    }

    Runtime& rt_;
    QuestManager& manager_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    AdventureSword& sword_;
    InterestingObject& head_;
    TravellerDedaruva* woodcutter_ = nullptr;
    TravellerDog* dog_ = nullptr;
    std::shared_ptr<StarterCallbacks> callbacks_;
    zorv::CutsceneThread& tiltThread_;
    std::shared_ptr<RotateIcon> icon_;
    std::shared_ptr<CropBars> cropBars_;
    std::shared_ptr<DialogStarter> story_;
    zorv::Fn<void()> iconIn_, hintOut_, swordBack_;
    // 0 waiting for her at the lookout, 1 at the lookout, 3 sword charged, 4 tongue extending, 5
    // woodcutter sent to kneel, 6 walking to the sign rock, 7 story begun or not needed.
    int stage_ = 0;
    bool redrawn_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// The bridge raises "onTongueExtended" on the same callbacks object that is returned, so a caller
// can attach to it. keep() holds the bridge, as nothing else here owns it.
std::shared_ptr<StarterCallbacks> startExtendableTongue(Runtime& rt, QuestManager& manager) {
    auto callbacks = makeStarterCallbacks(kStoneHeadScene, "startExtendableTongue");
    rt.keep(callbacks);
    rt.keep(std::make_shared<TongueBridge>(rt, manager, callbacks));
    return callbacks;
}

// Gives the end result without the staging: the head no longer offers its text, the lock group is
// at 0 and the tongue is visible.
void startExtendedTongue(Runtime& rt, QuestManager& manager) {
    manager.get<InterestingObject>("HeadInterest")->stop();
    rt.scene().splineMap().setLockGroup(kTongueLock, 0);
    rt.scene().get("tongue").setAlpha(1);
}

void startClosedMouth(Runtime& rt, QuestManager&) { rt.scene().get("upslopewoods3HeadMouthClosed").setAlpha(1); }

}  // namespace

void registerUpslopeWoods4(GameRegistry& registry) {
    registry.addScene(kStoneHeadScene, start);
    registerMusicStarters(registry, kStoneHeadScene);
    registerWeatherStarters(registry, kStoneHeadScene);
    registerPropStarters(registry, kStoneHeadScene);
    registerTourStarters(registry, kStoneHeadScene);
    registerMegatomeReturnStarters(registry, kStoneHeadScene);
    registerHauntingStarters(registry, kStoneHeadScene);
    registerRainbowStarters(registry);
    // The types after the return type are the starter's extra arguments, here the bool that
    // becomes hasStory.
    registry.addStarter<void, bool>(kStoneHeadScene, "startSittableRock", startSittableRock);
    registry.addStarter<std::shared_ptr<StarterCallbacks>>(kStoneHeadScene, "startExtendableTongue",
                                                           startExtendableTongue);
    registry.addStarter<void>(kStoneHeadScene, "startExtendedTongue", startExtendedTongue);
    registry.addStarter<void>(kStoneHeadScene, "startClosedMouth", startClosedMouth);
}

// Each row holds three nodes of this scene, the scene they lead to and the node she arrives at
// there. The static table is built on the first call, so the returned reference stays valid.
const ExitTable& upslopeWoods4Exits() {
    static const ExitTable table = {
        {0, 2, 1, "upslopewoods3", 34},
        {43, 23, 42, "mountainpassback", 0},
    };
    return table;
}

}  // namespace lyrecast
