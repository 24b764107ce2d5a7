/*
 * Turns the hero's node arrivals into a fight prompt. TravellerRezuze::onNode is hooked in
 * start(), and every report reaches BattleNode::onNode, which either slides the prompt in or, when
 * she has just left the marker's node, slides it out and returns the camera to the user. Two
 * cutscene threads run side by side, one for the text and one for the ring, while RotateIcon loops
 * on a third. start() also wraps the hero's double-tap walk so that a touch near the enemy leads
 * to the node. stop() unhooks the listeners and plays the closing actions.
 */
#include "game/hero/BattleNode.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Walker.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kRing = "_Battle_Ring";
constexpr const char* kFocus = "_Battle_Focus";
constexpr const char* kFightText = "_Battle_FightText";
constexpr double kFightTextY = 470;

// Loads the package before creating the thread, so the constructor's initializer list can build
// both threads without relying on an earlier load.
zorv::CutsceneThread& loadAndMakeThread(Runtime& rt, const char* name, const char* first = "") {
    rt.loadPackage(kBattleNodePackage);
    return rt.scene().cutscenes().createThread(name, first);
}

}  // namespace

// ------------------------------------------------------------------ RotateIcon

RotateIcon::RotateIcon(Runtime& rt)
    : rt_(rt), icon_((rt.loadPackage(kBattleNodePackage), rt.scene().get("RotateIcon_icon"))),
      thread_(rt.scene().cutscenes().createThread("RotateIcon")) {}

// Any platform name other than the two listed gets the "iphone" animation.
void RotateIcon::start() {
    const std::string& p = rt_.engine().platform().platformName();
    icon_.setAnimation(p == "iPad" || p == "iPad2" ? "ipad" : "iphone");
}

// Keeps the hint looping by setting the same action again each time the thread reports its end,
// for as long as looping_ is true.
void RotateIcon::fadeIn() {
    looping_ = true;
    thread_.setCurrent("RotateIcon_loop");
    zorv::CutsceneThread* t = &thread_;
    thread_.onDead = lifeline_.bind<void()>([this, t] {
        if (looping_) t->setCurrent("RotateIcon_loop");
    });
}

void RotateIcon::fadeOut() {
    looping_ = false;
    // The handler goes before the fade-out starts, so the end of the fade-out cannot bring the
    // loop back.
    thread_.onDead.clear();
    thread_.setCurrent("RotateIcon_fadeOut");
}

// ------------------------------------------------------------------ BattleNode

BattleNode::BattleNode(Runtime& rt, TravellerRezuze& hero, int node, TravelCamera* camera, zorv::Entity* enemy,
                       bool stopWhenDrawn)
    : rt_(rt),
      hero_(hero),
      node_(node),
      camera_(camera),
      enemyName_(enemy ? enemy->name() : std::string()),
      stopWhenDrawn_(stopWhenDrawn),
      thread_(loadAndMakeThread(rt, "_Battle_Thread")),
      rotateThread_(loadAndMakeThread(rt, "_Battle_RotateThread", "_Battle_RotateRing")),
      rotate_(rt) {
    // Node -1 means no node and skips the test; any other number must exist, because start() reads
    // its position from the spline map.
    if (node_ != -1 && !rt_.scene().splineMap().has(node_))
        throw zorv::GameError("battle marker of scene '" + rt_.scene().name() + "': node " + std::to_string(node_) +
                              " is not in the scene's node graph");
    rotate_.start();
    // Both listeners are built once and kept, because stop() has to pass unhookFunction the same
    // objects that were hooked.
    nodeListener_ = lifeline_.bind<void(int, int)>([this](int n, int from) { onNode(n, from); });
    swordListener_ = lifeline_.bind<void(bool)>([this](bool opened) { onSword(opened); });
}

BattleNode::~BattleNode() = default;

void BattleNode::start() {
    zorv::Scene& scene = rt_.scene();
    position_ = node_ != -1 ? scene.splineMap().getPosition(node_) : hero_.getPosition();
    scene.get(kRing).setPosition(position_);
    scene.get(kFocus).setPosition(position_ + zorv::Vector3{16, 16, 0});
    // The flag keeps a repeated start() from hooking the listener twice; stop() clears it, so a
    // later start() hooks again.
    if (!listening_) hookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    listening_ = true;
    zorv::Entity& text = scene.get(kFightText);
    text.stopPulse();
    text.setAlpha(0);
    text.setPosition({-128, kFightTextY, 0});
    // Forces both text moves onto the prompt's own height, keeping x and z: a destination of (200,
    // 300, 0) becomes (200, 470, 0).
    for (const char* action : {"_Battle_SlideInFightMove", "_Battle_SlideOutFight"}) {
        zorv::ActionElementData& m = zorv::actionElement(scene.cutscenes().action(action), "m");
        zorv::Vector3 d = zorv::vectorFromValue(m.params.get("destination"), action);
        d.y = kFightTextY;
        m.params.set("destination", zorv::vectorValue(d));
    }
    // A hero already standing here sends no arrival, so the prompt is shown directly.
    if (node_ != -1 && hero_.currentNode == node_) slideInFight();
    if (!enemyName_.empty() && !wrapped_) {
        wrapped_ = true;
        // The walk handler in place before is captured by value and still serves touches that are
        // not near the enemy or the node. wrapped_ stays true, so a restart does not wrap the
        // wrapper.
        const zorv::Fn<void(TravellerRezuze_Line*)> previous = hero_.doAutowalkToCursor.get();
        hero_.doAutowalkToCursor.replace(lifeline_.bind<void(TravellerRezuze_Line*)>([this, previous](TravellerRezuze_Line* line) {
            zorv::Entity* const enemy = this->enemy();
            if (!enemyNearTouch(enemy)) {
                if (previous) previous(line);
                return;
            }
            // She is already on the node, so the request ends here without a walk and without
            // reaching the earlier handler.
            if (hero_.currentNode == node_) return;
            hero_.doAutowalkToNode(node_, nullptr);
            // The enemy may be gone when only the node matched the touch; the walk then goes ahead
            // without an interest line.
            if (line && enemy) {
                line->targetInteractable(*enemy, lineSettings.scale, lineSettings.offset,
                                         lineSettings.duration.value_or(TravellerRezuze_Line::kDefaultDuration),
                                         TravellerRezuze_Line::Sound::givenOrStandard(lineSettings.sound));
            }
        }));
    }
    if (stopWhenDrawn_) {
        sword_ = hero_.advSword ? dynamic_cast<AdventureSword*>(hero_.advSword) : nullptr;
        zorv::check(sword_ != nullptr, "a battle marker that stops when the sword is drawn needs the hero's sword");
        hookFunction(sword_, &AdventureSword::callback, swordListener_);
    }
}

zorv::Entity* BattleNode::enemy() const { return enemyName_.empty() ? nullptr : rt_.scene().find(enemyName_); }

bool BattleNode::enemyNearTouch(const zorv::Entity* enemy) const {
    // A touch at (100, 112) is tested as (100, 100): an enemy at (120, 100) is 20 away and
    // matches, while one at (125, 100) is 25 away and leaves the decision to the node test.
    const zorv::Vector3 touch = rt_.engine().input().getCursorInWorldSpace(0) - zorv::Vector3{0, 12, 0};
    if (enemy && (touch - enemy->worldPosition()).magnitude2d() <= 24) return true;
    return node_ != -1 && hero_.getClosestPointToCursor(40) == node_;
}

void BattleNode::slideInFight() {
    zorv::Scene& scene = rt_.scene();
    if (camera_) {
        camera_->startCinemaMode(&scene.get(kFocus), false, false, true);
        camera_->setZoom(3);
    }
    rt_.engine().audio().playEvent("QOV/UI/fight");
    rotate_.fadeIn();
    thread_.setCurrent("_Battle_SlideInFight");
    // The pulse waits for the slide-in to end, and the handler is meant for that one ending only,
    // since the same thread later plays the slide-out.
    onDeadOnce(thread_, lifeline_.bind<void()>([this] {
        rt_.scene().get(kFightText).doPulse(0.95, 1.05, 1.0);
        if (camera_) camera_->setZoom(3);
    }));
    rotateThread_.setCurrent("_Battle_FadeOutRing");
    hero_.onBattleNode = true;
    if (hero_.inventory) hero_.inventory->hideOpen();
}

// With node_ 7, the report (7, 3) slides the prompt in, (8, 7) slides it out and (8, 3) does
// nothing. The arrival test comes first, so (7, 7) counts as an arrival.
void BattleNode::onNode(int node, int from) {
    if (node_ == -1) return;
    if (node == node_) {
        slideInFight();
    } else if (from == node_) {
        zorv::Scene& scene = rt_.scene();
        scene.get(kRing).setPosition(position_);
        rotate_.fadeOut();
        rt_.engine().audio().playEvent("QOV/UI/nofight");
        scene.get(kFightText).stopPulse();
        thread_.setCurrent("_Battle_SlideOutFight");
        if (camera_) {
            camera_->setZoom(2);
            camera_->startUserMode();
        }
        rotateThread_.setCurrent("_Battle_RotateRing");
        hero_.onBattleNode = false;
    }
}

// Closing the sword, or drawing it on another node, leaves the marker running.
void BattleNode::onSword(bool opened) {
    if (opened && node_ != -1 && hero_.currentNode == node_) stop();
}

void BattleNode::stop(bool fadeOut, bool sound) {
    // sword_ is set only by a start() with stopWhenDrawn_, so other markers have no sword hook to
    // remove.
    if (sword_) unhookFunction(sword_, &AdventureSword::callback, swordListener_);
    unhookFunction(&hero_, &TravellerRezuze::onNode, nodeListener_);
    listening_ = false;
    rt_.scene().get(kFightText).stopPulse();
    // The caller picks the ending: by default the fight-start action with its sound, or a plain
    // fade when fadeOut is true.
    thread_.setCurrent(fadeOut ? "_Battle_FadeOutFight" : "_Battle_StartFight");
    rotate_.fadeOut();
    if (sound) rt_.engine().audio().playEvent("QOV/UI/yesfight");
    rotateThread_.setCurrent("_Battle_FadeOutRing");
}

std::shared_ptr<BattleNode> setupBattleNode(Runtime& rt, TravellerRezuze& hero, int node, TravelCamera* camera,
                                            zorv::Entity* enemy, bool stopWhenDrawn) {
    return rt.setupObject<BattleNode>(kBattleNodePackage, &hero, node, camera, enemy, stopWhenDrawn);
}

void registerBattleNode(GameRegistry& registry) {
    registry.addPackage<BattleNode, TravellerRezuze*, int, TravelCamera*, zorv::Entity*, bool>(
        kBattleNodePackage,
        [](Runtime& rt, TravellerRezuze* hero, int node, TravelCamera* camera, zorv::Entity* enemy, bool stopWhenDrawn) {
            // The hero travels through the registry as a pointer but the constructor takes a
            // reference, so null must be ruled out before the dereference.
            zorv::check(hero != nullptr, "BattleNode needs the hero");
            return std::make_shared<BattleNode>(rt, *hero, node, camera, enemy, stopWhenDrawn);
        });
}

}  // namespace lyrecast
