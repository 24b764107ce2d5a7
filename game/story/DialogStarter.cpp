/*
 * Lets a story begin when the player turns to a talker, and gives control back when it ends.
 * start() picks the way in: at once without a talker, by a double tap, or by a cursor request near
 * the talker. With a hero, moveHereAndTalk() sends her to the nearest talk node and arrived()
 * starts the story there; talkNode_ links the two. startStory() also gives her an idle that turns
 * her toward the talker step by step, and storyEnded() removes it before onStoryDone follows.
 */
#include "game/story/DialogStarter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/story/Storyteller.h"

namespace lyrecast {

namespace {

// Both rings hold the same eight directions and begin at "S"; findShortestTurn() and nextInRing()
// depend on that order.
const std::vector<std::string> kClockwise{"S", "SW", "W", "NW", "N", "NE", "E", "SE"};
const std::vector<std::string> kAnticlockwise{"S", "SE", "E", "NE", "N", "NW", "W", "SW"};

bool inRing(const std::vector<std::string>& ring, const std::string& d) {
    return std::find(ring.begin(), ring.end(), d) != ring.end();
}

// The direction after d in the ring (the last steps back to "S").
const std::string& nextInRing(const std::vector<std::string>& ring, const std::string& d) {
    auto it = std::find(ring.begin(), ring.end(), d);
    // A direction missing from the ring also gives "S", so a turn from an unknown direction joins
    // the ring there.
    if (it == ring.end() || ++it == ring.end()) return ring.front();
    return *it;
}

}  // namespace

// Scans the clockwise ring from "S": meeting `from` first gives the clockwise ring, meeting `to`
// first the anticlockwise one. From W to N, W comes first and she turns W, NW, N; from N to W, the
// target comes first and she turns N, NW, W.
const std::vector<std::string>& findShortestTurn(const std::string& from, const std::string& to) {
    if (from == to) return kAnticlockwise;
    for (const std::string& d : kClockwise) {
        if (d == to) return kAnticlockwise;
        if (d == from) return kClockwise;
    }
    return kClockwise;
}

// ----------------------------------------------------------------- talk idle

Dialog_RezuzeTalkIdle::Dialog_RezuzeTalkIdle(Runtime& runtime, TravellerRezuze& hero, std::string targetDirection)
    : runtime_(runtime), hero_(hero), target_(std::move(targetDirection)), shown_(hero.currentDirection),
      ring_(&kClockwise) {
    step_ = lifeline_.bind([this] { step(); });
}

Dialog_RezuzeTalkIdle::~Dialog_RezuzeTalkIdle() { stop(); }

void Dialog_RezuzeTalkIdle::start(zorv::CutsceneThread&) { ring_ = &ringFor(hero_.currentDirection); }

const std::vector<std::string>& Dialog_RezuzeTalkIdle::ringFor(const std::string& from) const {
    return findShortestTurn(from, target_);
}

// This variant ignores the target and goes by the side she faces: S, SE, E and NE lead on through
// the east to N, while SW, for instance, goes W, NW, N.
const std::vector<std::string>& ST_RezuzeTalkIdle::ringFor(const std::string& from) const {
    for (const char* east : {"S", "SE", "E", "NE"})
        if (from == east) return kAnticlockwise;
    return kClockwise;
}

void Dialog_RezuzeTalkIdle::stop() { runtime_.timer().clearTimer(step_); }

bool Dialog_RezuzeTalkIdle::turning() const { return runtime_.timer().hasTimer(step_); }

void Dialog_RezuzeTalkIdle::onStopped() {
    // A target outside the compass could never be reached by stepping: she
    // shows it at once, as when she already faces it.
    if (hero_.currentDirection == target_ || !inRing(*ring_, target_)) {
        show(target_);
        return;
    }
    shown_ = hero_.currentDirection;
    runtime_.timer().setTimer(step_, kStepPeriod);
}

void Dialog_RezuzeTalkIdle::step() {
    // onStopped() has made sure the target is in the ring, so the turn ends after at most eight
    // steps, counting one to join at "S" from an unknown direction.
    shown_ = nextInRing(*ring_, shown_);
    if (shown_ == target_) runtime_.timer().clearTimer(step_);
    show(shown_);
}

void Dialog_RezuzeTalkIdle::show(const std::string& direction) {
    hero_.getEntity().setAnimation(std::string(kStanding) + direction);
}

// ------------------------------------------------------------------- starter

DialogStarter::DialogStarter(Runtime& runtime, DialogStarterSetup setup)
    : runtime_(runtime),
      setup_(std::move(setup)),
      indicatorThread_((runtime.loadPackage(kPackage), runtime.scene().cutscenes().createThread(kIndicatorThread))),
      link_(std::make_shared<Link>(Link{this})) {
    if (hasTalker()) runtime.scene().get(setup_.talker);
    story = runtime.loadObject<Storyteller>(kStorytellerPackage, setup_.dialogId.value_or(std::string()),
                                            setup_.camera, setup_.talker, zorv::Vector3{0, 64, 0});
    // The bound routines are kept as members because unhooking and clearing timers need the same
    // function objects that were hooked or set.
    arrival_ = lifeline_.bind<void(int, int)>([this](int node, int from) { arrived(node, from); });
    tap_ = lifeline_.bind([this] { talkerTap(); });
    ended_ = lifeline_.bind([this] { storyEnded(); });
    done_ = lifeline_.bind([this] { safeCall(onStoryDone); });
    tweet_ = lifeline_.bind([this] { story->slideInTweetButton(); });
}

DialogStarter::~DialogStarter() {
    // The wrapper around doAutowalkToCursor can outlive this object; with the link emptied it
    // passes requests straight to the function it replaced.
    link_->starter = nullptr;
    stop();
    runtime_.timer().clearTimer(done_);
    runtime_.timer().clearTimer(tweet_);
    // Only this starter's own routine is taken out of the slot; one set by somebody else stays.
    if (story && story->onDone == zorv::Slot<void()>(ended_)) story->onDone.clear();
}

zorv::Entity* DialogStarter::talkerEntity() const {
    return hasTalker() ? runtime_.scene().find(setup_.talker) : nullptr;
}

void DialogStarter::hookTalkerTap() {
    zorv::Entity* talker = talkerEntity();
    if (tapHooked_ || !talker) return;
    talker->onClickUp = hookFunction(talker->onClickUp, tap_);
    tapHooked_ = true;
}

void DialogStarter::unhookTalkerTap() {
    if (!tapHooked_) return;
    // The flag falls even when the talker has left the scene, as there is then no slot to restore.
    tapHooked_ = false;
    if (zorv::Entity* talker = talkerEntity()) talker->onClickUp = unhookFunction(talker->onClickUp, tap_);
}

void DialogStarter::start() {
    active = true;
    if (!hasTalker()) {
        startStory();
        return;
    }
    if (!hasHero()) {
        hookTalkerTap();
        return;
    }
    if (tapTalker) {
        hookTalkerTap();
    } else if (!wrapped_) {
        wrapped_ = true;
        auto link = link_;
        // The wrapper has to exist before replaceFunction() can return the old function, so it
        // reads that function through a shared holder filled in afterwards.
        auto previous = std::make_shared<zorv::Fn<void(TravellerRezuze_Line*)>>();
        *previous = replaceFunction(setup_.hero->doAutowalkToCursor,
                                    zorv::Fn<void(TravellerRezuze_Line*)>([link, previous](TravellerRezuze_Line* line) {
                                        if (link->starter)
                                            link->starter->cursorRequest(line, *previous);
                                        else if (*previous)
                                            (*previous)(line);
                                    }));
    }
    if (!arrivalHooked_) {
        hookFunction(setup_.hero, &TravellerRezuze::onNode, arrival_);
        arrivalHooked_ = true;
    }
}

// Closes only the ways into a story. The cursor wrapper stays in place and passes requests on
// while `active` is false, and a story already running goes on to its end.
void DialogStarter::stop() {
    active = false;
    if (hasHero() && arrivalHooked_) {
        unhookFunction(setup_.hero, &TravellerRezuze::onNode, arrival_);
        arrivalHooked_ = false;
    }
    unhookTalkerTap();
}

void DialogStarter::setDialog(const std::string& id) { story->setDialog(id); }

void DialogStarter::setFocusOffset(const zorv::Vector3& offset) { story->setFocusOffset(offset); }

void DialogStarter::startStory() {
    // Only an explicit false holds the story back; no answer lets it start. The slot is called
    // even when there is no dialog id, though nothing follows then.
    const std::optional<bool> allowed = onStoryStart();
    if ((allowed && !*allowed) || !setup_.dialogId) return;
    story->onDone = ended_;
    story->useAudio = useAudio;
    story->start();
    if (suggestTweet) runtime_.timer().setTimeout(tweet_, kTweetDelay);
    TravellerRezuze* hero = setup_.hero;
    if (!hero) return;
    hero->stopUserInteraction();
    std::string facing = setup_.defaultDirection;
    if (const zorv::Entity* talker = talkerEntity())
        facing = vectorToStrDirection(talker->worldPosition() - hero->getPosition());
    auto idle = std::make_shared<Dialog_RezuzeTalkIdle>(runtime_, *hero, facing);
    hero->setCustomIdle(idle);
    // If she is already standing, the turn is begun here.
    if (hero->currentSpeed == 0) idle->onStopped();
}

// Picks the talk node nearest in a straight line, not by walking distance. On a tie the one listed
// first wins: distances 300, 120, 120 give the second node. An empty list gives -1.
int DialogStarter::chooseTalkNode(const zorv::Vector3& position) const {
    int best = -1;
    double bestDistance = 1000000;
    const zorv::NodeGraph& graph = runtime_.scene().splineMap();
    for (int node : setup_.talkNodes) {
        const double d = (graph.getPosition(node) - position).magnitude();
        if (d < bestDistance) {
            best = node;
            bestDistance = d;
        }
    }
    return best;
}

void DialogStarter::moveHereAndTalk(TravellerRezuze_Line* line) {
    TravellerRezuze* hero = setup_.hero;
    if (!active || !hero) return;
    const int node = chooseTalkNode(hero->getPosition());
    talkNode_ = node;
    // She is already there, so no walk is needed; the mark is dropped so that a later arrival does
    // not start the story again.
    if (node == hero->currentNode) {
        talkNode_.reset();
        startStory();
        return;
    }
    if (!lineSettings) {
        hero->doAutowalkToNode(node, line);
        return;
    }
    // The walk gets no line here, because the line is to point at the talker instead of the node,
    // with the given scale, offset, duration and sound.
    hero->doAutowalkToNode(node, nullptr);
    const zorv::Entity* talker = talkerEntity();
    if (!line || !talker) return;
    const LineSettings& s = *lineSettings;
    const auto sound = s.sound ? TravellerRezuze_Line::Sound::path(*s.sound) : TravellerRezuze_Line::Sound::standard();
    line->targetInteractable(*talker, s.scale, s.offset, s.duration.value_or(TravellerRezuze_Line::kDefaultDuration),
                             sound);
}

void DialogStarter::arrived(int node, int) {
    TravellerRezuze* hero = setup_.hero;
    if (!active || !talkNode_ || node != *talkNode_ || !hero->autoWalking) return;
    // Passing the talk node on the way elsewhere does not count: with talkNode_ 7 and
    // destinationNode 12, reaching node 7 starts nothing.
    if (hero->destinationNode != node && hero->destinationNode != -1) return;
    talkNode_.reset();
    startStory();
}

bool DialogStarter::aimedAtTalker() const {
    const zorv::Entity* talker = talkerEntity();
    if (!active || !talker) return false;
    zorv::Vector3 d = runtime_.engine().input().getCursorInWorldSpace(0) + cursorOffset - talker->worldPosition();
    // Depth is ignored, so only the distance in the plane counts. The limit itself is outside:
    // with a closeDistance of 100, an offset of (60, 80) misses.
    d.z = 0;
    return d.magnitude() < closeDistance;
}

void DialogStarter::cursorRequest(TravellerRezuze_Line* line, const zorv::Fn<void(TravellerRezuze_Line*)>& previous) {
    if (aimedAtTalker() && setup_.hero->isNodeReachable(chooseTalkNode(setup_.hero->getPosition()))) {
        moveHereAndTalk(line);
        return;
    }
    // A request to go anywhere else calls off a talk she was walking to. A talker whose nearest
    // node cannot be reached is treated the same way.
    talkNode_.reset();
    if (previous) previous(line);
}

void DialogStarter::talkerTap() {
    TravellerRezuze* hero = setup_.hero;
    // While a story has taken control from the hero, taps on the talker are ignored.
    if (!active || (hero && !hero->userControl)) return;
    const int taps = runtime_.engine().input().tapCount();
    if (taps == 1) {
        // A single tap only shows the indicator, and only when there is no hero; it takes the
        // second tap to walk or talk.
        if (hero) return;
        zorv::Entity& indicator = runtime_.scene().get(kIndicator);
        indicator.setScale(0);
        indicator.setPosition(runtime_.engine().input().getCursorInWorldSpace(0));
        indicatorThread_.setCurrent(kBlip);
    } else if (taps == 2) {
        if (hero)
            moveHereAndTalk(hero->interestLine.get());
        else
            startStory();
    }
}

void DialogStarter::storyEnded() {
    if (TravellerRezuze* hero = setup_.hero) {
        hero->start();
        hero->setCustomIdle(nullptr);
    }
    indicatorThread_.setCurrent(kBlipOut);
    // onStoryDone comes after the delay, not from inside the story's own callback; the destructor
    // clears this timer.
    runtime_.timer().setTimeout(done_, onStoryDoneDelay);
}

void registerDialogStarter(GameRegistry& registry) {
    registry.addPackage<DialogStarter, DialogStarterSetup>(DialogStarter::kPackage,
                                                           [](Runtime& rt, DialogStarterSetup setup) {
                                                               return std::make_shared<DialogStarter>(rt, std::move(setup));
                                                           });
}

}  // namespace lyrecast
