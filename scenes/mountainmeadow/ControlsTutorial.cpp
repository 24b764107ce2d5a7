/*
 * Moves a tutorial stage number forward on timers, hero arrivals and story events, and shows the
 * text that belongs to it. Pending timers aren't cancelled; their callbacks check the stage when
 * they fire and do nothing if the player has moved on. All texts share one entity and one cutscene
 * thread, so a new text waits in pending_ until the visible one has faded out.
 */
#include "scenes/mountainmeadow/ControlsTutorial.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/story/InterestingObject.h"

namespace lyrecast {

namespace {

constexpr int kTeleport = 9, kHoldNode = 35, kTalkNode = 48, kShortcut = 26;
constexpr int kGuideStart = 22, kLastGuide = 7, kCabinWalk = 28;
constexpr double kNodeRaise = 5;
const zorv::Vector3 kDogOffset{-1, 11, 0};
const zorv::Vector3 kGirlOffset{-7, 18, 0};
const zorv::Vector3 kLeftAnchor{1.2, 0.5, 0};
const zorv::Vector3 kRightAnchor{-0.5, 0.5, 0};

// The guided way: at `node` in `stage`, the next stage and its guide node.
struct GuideStep {
    // Each stage from 4 to 7 has exactly one row, so arrived() can stop at the first match. For
    // example, node 2 in stage 4 leads to stage 5 with the guide at node 24.
    int stage, node, next, guide;
};
constexpr GuideStep kGuideSteps[] = {{4, 2, 5, 24}, {5, 23, 6, 25}, {6, 43, 7, 27}, {7, 32, 8, kLastGuide}};

}  // namespace

ControlsTutorial::ControlsTutorial(Runtime& runtime, TravellerRezuze& hero, TravellerDog& dog, TravellerVododAzuz& girl,
                                   InterestingObject& gate)
    : runtime_(runtime),
      hero_(hero),
      dog_(dog),
      girl_(girl),
      gate_(gate),
      text_(runtime.scene().get(kText)),
      thread_(runtime.scene().cutscenes().createThread(kThread, kText)) {}

void ControlsTutorial::start() {
    Timer& timer = runtime_.timer();
    dogText_ = lifeline_.bind([this] {
        if (stage_ == 0) show("TIP_TAP_ARROW_RIGHT", dog_.getPosition() + kDogOffset);
    });
    // Moves on to stage 1 for a player who hasn't moved by then. If an arrival has already done
    // so, this does nothing.
    holdText_ = lifeline_.bind([this] {
        if (stage_ != 0) return;
        stage_ = 1;
        show("TIP_TAP_QUESTION", kHoldNode);
    });
    holdTextAfterMove_ = lifeline_.bind([this] {
        if (stage_ == 1) show("TIP_TAP_QUESTION", kHoldNode);
    });
    // Accepts stages 0 to 2, so hearing the girl's story jumps to the gate even if the earlier
    // steps were skipped.
    gateText_ = lifeline_.bind([this] {
        if (stage_ > 2) return;
        stage_ = 3;
        show("TIP_TAP_ARROW_LEFT_Q", runtime_.scene().position("tipTapGate"), "right");
    });
    timer.setTimeout(dogText_, kDogTextDelay);
    timer.setTimeout(holdText_, kHoldTextDelay);

    hookFunction(&hero_, &TravellerRezuze::onNode, lifeline_.bind<void(int, int)>([this](int node, int) { arrived(node); }));
    hookFunction(&girl_, &TravellerVododAzuz::onStoryStart, lifeline_.bind([this] {
                     if (stage_ <= 2) hide();
                 }));
    hookFunction(&girl_, &TravellerVododAzuz::onStoryDone, lifeline_.bind([this] {
                     if (stage_ <= 2) runtime_.timer().setTimeout(gateText_, kGateTextDelay);
                 }));
    hookFunction(&gate_, &InterestingObject::onStoryStart, lifeline_.bind([this] {
                     if (stage_ == 3) hide();
                 }));
    hookFunction(&gate_, &InterestingObject::onStoryDone, lifeline_.bind([this] {
                     if (stage_ != 3) return;
                     stage_ = 4;
                     show(kGuide, kGuideStart);
                 }));
    hookFunction(&thread_, &zorv::CutsceneThread::onActionEnd,
                 lifeline_.bind<void(const std::string&)>([this](const std::string& action) { actionEnded(action); }));
}

// The order of the checks matters, since a branch that changes the stage returns before later ones
// can see the new value. One arrival therefore advances at most one step.
void ControlsTutorial::arrived(int node) {
    if (stage_ == 0) {
        // Standing at this node doesn't count as having moved, so stage 0 and its timers carry on.
        if (node == kTeleport) return;
        stage_ = 1;
        runtime_.timer().setTimeout(holdTextAfterMove_, kHoldTextAfterMove);
        return;
    }
    if (stage_ == 1 && node == kHoldNode) return hide();
    if (stage_ == 1 && node == kTalkNode) {
        stage_ = 2;
        return show("TIP_TAP_ARROW_LEFT_Q", girl_.getPosition() + kGirlOffset, "right");
    }
    // Reaching the shortcut early skips the gate and the guide steps and goes straight to the last
    // guide.
    if ((stage_ == 2 || stage_ == 3) && node == kShortcut) {
        stage_ = 8;
        return show(kGuide, kLastGuide);
    }
    for (const GuideStep& step : kGuideSteps) {
        if (step.stage != stage_) continue;
        // Only hides the text; the stage stays 7, so node 32 still brings up the last guide.
        if (stage_ == 7 && node == kShortcut) return hide();
        if (node != step.node) return;
        stage_ = step.next;
        return show(kGuide, step.guide);
    }
    if (stage_ == 8 && node == kLastGuide) {
        stage_ = 9;
        show("TOUCH_HOLD_ARROW_RIGHT", kCabinWalk);
    }
}

// Alpha decides the path: at 0 or below the text is set up at once, otherwise it is stored and the
// fade-out starts. A newer call replaces a stored text, so just the latest one appears.
void ControlsTutorial::show(const std::string& key, const Position& position, const std::string& side) {
    Text text{key, position, side};
    if (text_.getAlpha() <= 0) {
        pending_.reset();
        setUp(text);
        return;
    }
    pending_ = std::move(text);
    thread_.setCurrent(kOut);
}

void ControlsTutorial::hide() {
    // Dropped first, or the end of this fade-out would bring the waiting text up.
    pending_.reset();
    thread_.setCurrent(kOut);
}

// Runs only while the old text is invisible or has just faded out, so the change of place and
// wording isn't seen. A node at height 2 puts the text at 7.
void ControlsTutorial::setUp(const Text& text) {
    zorv::Vector3 at;
    if (const int* node = std::get_if<int>(&text.position))
        at = runtime_.scene().splineMap().getPosition(*node) + zorv::Vector3{0, kNodeRaise, 0};
    else
        at = std::get<zorv::Vector3>(text.position);
    text_.setAnchor(text.side == "left" ? kLeftAnchor : kRightAnchor);
    text_.setPosition(at);
    // The guide is shown as it is; other keys are looked up as locale strings.
    text_.setText(text.key == kGuide ? text.key : runtime_.engine().locale().getString(text.key));
    shownKey_ = text.key;
    thread_.setCurrent(kIn);
}

// Only the end of a fade-out with a text waiting matters. pending_ is emptied before setUp(), so
// the same text isn't set up again by a later fade-out.
void ControlsTutorial::actionEnded(const std::string& action) {
    if (action != kOut || !pending_) return;
    Text text = std::move(*pending_);
    pending_.reset();
    setUp(text);
}

}  // namespace lyrecast
