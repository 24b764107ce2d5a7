/*
 * Builds the meadow's gate, dog, sheep puzzle and gourds as separate starters, which
 * registerMeadowGate enters in the registry by name. The starters meet through the QuestManager:
 * startGate stores the gate there and startCuriousGateDog reads it back to hook its unlocking, so
 * the gate has to be started first. The larger starters create their objects, join them with hooks
 * that hold bare pointers, and leave the objects with the runtime or the manager. The dog is a
 * small state machine driven by timers and arrivals, while the sheep puzzle reacts to taps, song
 * mode and the hero's steps.
 */
#include "scenes/mountainmeadow/MeadowGate.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Value.h"
#include "engine/Walker.h"
#include "game/adventure/TutorialText.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/GourdExodus.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/SheepAI.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/story/InterestingObject.h"
#include "scenes/mountainmeadow/MountainMeadow.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

// Numbers start at 1, so a caller looping from 0 has to add one. Loading, hiding and the puzzle
// all find sheep under this name.
std::string meadowSheepName(int number) { return "sheep" + std::to_string(number); }

namespace {

// The dog barks at kGateEnter, which has to match the enter node of the "gate" row in
// mountainMeadowExits(), because startGate takes the exit itself from that table.
constexpr int kGateEnter = 47, kGateWalk = 19, kGateExit = 46;
constexpr int kWanderNode = 41, kBarkNode = 21, kUnderTrigon = 51, kFromCabin = 29;
constexpr int kGourdTutorialNode = 44;
constexpr double kHintDelay = 7;
constexpr double kPuzzleStopDelay = 2;
constexpr double kSpaceshipHeight = 240;
const zorv::Colour kRippleColour{255, 240, 170, 255};

// Builds the route argument for TravelState, a table with the nodes in call order: nodeList({41})
// holds the single entry 41. travelTurning appends its turns to the same table.
zorv::Value nodeList(std::initializer_list<int> nodes) {
    zorv::Value list = zorv::Value::table();
    for (int n : nodes) list.asTable().push(zorv::Value(n));
    return list;
}

// ---- the song gate

void startGate(Runtime& rt, QuestManager& manager, bool locked, bool showTriangle) {
    // The order matters: the exit is made first because the gate takes it, and the gate is started
    // before it is unlocked. The locked flag counts only when showTriangle is true; otherwise the
    // gate is neither started nor unlocked here.
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();
    std::shared_ptr<LyrecastMode> mode = LyrecastMode::of(rt);

    const ExitRow& way = exitRow(mountainMeadowExits(), "gate");
    auto exit = rt.loadObject<TransitionNode>(kTransitionNodePackage, hero, way.enter, way.walk, way.exit,
                                              std::string(way.target), way.entry, true);
    auto gate = rt.loadObject<SimpleLyrecastGate>(SimpleLyrecastGate::kPackage, &scene.get("gatebars"), hero, camera,
                                                  exit.get(), static_cast<LyrecastMode*>(nullptr));
    gate->entranceHelper = "gateEntranceHelper";
    gate->entranceCursor = SimpleLyrecastGate::Cursor{0.5, zorv::Vector3{0, 0, -5}};

    auto triangleInterest = rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("hint1"),
                                                              std::string("INFO_MEADOWGATETRIGON"),
                                                              zorv::Vector3{0, 20, 0}, hero, camera);
    auto gateInterest = rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("gatebars"),
                                                          std::string("INFO_MEADOWGATE"), zorv::Vector3{0, 64, 0},
                                                          hero, camera);
    if (showTriangle) {
        gateInterest->setDialog("INFO_MEADOWGATEACTIVE");
        triangleInterest->setDialog("INFO_MEADOWGATETRIGONACTIVE");
        scene.get("hint1").setBaseAlpha(1);
        scene.get("hint1A").setBaseAlpha(1);
        gate->start();
    }
    InterestingObject* story = gateInterest.get();
    // Hooked before the unlock() below, so a gate that opens during setup ends its story just like
    // one opened in play.
    hookFunction(gate.get(), &SimpleLyrecastGate::onUnlocked, zorv::Fn<void()>([story] { story->stop(); }));
    if (showTriangle && !locked) {
        gate->unlock();
        zorv::AudioDriver& audio = rt.engine().audio();
        // Only the fading cue or silence gives way to the new music. Any other music goes on
        // untouched, volume included.
        if (audio.isCueActive("Trifecta_Fade") || !audio.isMusicPlaying()) {
            audio.stopMusic();
            audio.setMusicVolume(1);
            audio.beginMusicCue("Dark Flute 2");
        }
    }

    zorv::Entity& symbol = scene.get("hint1");
    auto ripple = sceneEmitters(rt).make("trigonGateOutlineRipple", {symbol.worldPosition(), kRippleColour});
    SimpleLyrecastGate* g = gate.get();
    LyrecastMode* m = mode.get();
    Emitter* r = ripple.get();
    // The hooks below hold bare pointers to the ripple and the mode, and the local shared pointers
    // end with this function, so the runtime takes a share in both.
    rt.keep(ripple);
    rt.keep(mode);
    hookFunction(&symbol, &zorv::Entity::onClick, zorv::Fn<void()>([g, m, r] {
                     if (!g->active || !m->active()) return;
                     g->lift();
                     r->start();
                 }));
    // Unlike the press, the release does not ask for song mode: if the mode ends while the symbol
    // is held, letting go still drops the gate and stops the ripple.
    hookFunction(&symbol, &zorv::Entity::onClickUp, zorv::Fn<void()>([g, r] {
                     if (!g->active) return;
                     if (g->state != "unlocked") g->fall();
                     r->stop();
                 }));

    manager.set("Gate", gate);
    manager.set("TriangleInterest", triangleInterest);
    manager.set("GateInterest", gateInterest);
}

}  // namespace

// ---- the gate dog

CuriousGateDog::CuriousGateDog(Runtime& runtime, TravellerDog& dog) : runtime_(runtime), dog_(dog) {
    // Runs when the dog reports onDone. The stored step is moved out and then_ emptied before the
    // call, because the step may change then_ itself: in state 4 it calls setState(2), which
    // clears then_ and would otherwise destroy the function while it runs. An empty then_ means
    // the arrival has no follow-up.
    arrived_ = lifeline_.bind([this] {
        zorv::Fn<void()> then = std::move(then_);
        then_ = {};
        if (then) then();
    });
    // Both timer functions are members so that setTimer and clearTimer are given the same one.
    wander_ = lifeline_.bind([this] { wanderStep(); });
    barkStep_ = lifeline_.bind([this] { this->barkStep(); });
    hookFunction(&dog_, &TravellerDog::onDone, arrived_);
}

CuriousGateDog::~CuriousGateDog() {
    runtime_.timer().clearTimer(wander_);
    runtime_.timer().clearTimer(barkStep_);
}

// Has to come before setState, which acts at once or travels first depending on where the dog is.
// State 3 starts at 51 and so walks to 47, while states 2 and 5 start at 21 and act on the spot.
void CuriousGateDog::place(int state) {
    int node = kWanderNode;
    switch (state) {
        case 2:
        case 5: node = kBarkNode; break;
        case 3: node = kUnderTrigon; break;
        case 4: node = kFromCabin; break;
        default: break;
    }
    dog_.snapToNode(node);
    // at() reads currentNode, so it is set together with the snap; a stale value would make
    // setState(2) travel to the node the dog already stands on.
    dog_.currentNode = node;
    // State 1 does nothing until its first wander step eight seconds later, so the dog gets an
    // empty route and a standing pose for the wait.
    if (state == 1) {
        dog_.setStateWithName("TravelState", {zorv::Value::table()});
        dog_.getEntity().setAnimation("travelStandingW");
    }
}

bool CuriousGateDog::at(int node) const { return dog_.currentNode == node; }

// Holds one follow-up at a time, so a new call replaces the one before. It is stored before the
// travel begins, so that even an immediate arrival finds it.
void CuriousGateDog::travelThen(int node, zorv::Fn<void()> then) {
    then_ = std::move(then);
    dog_.setStateWithName("TravelState", {nodeList({node})});
}

// Makes one route of the node and the turns, with a zero-length wait between turns but none before
// the first. For node 21 with "SW", "SE", "E" the table reads 21, travelStandingSW, wait,
// travelStandingSE, wait, travelStandingE. Clearing then_ keeps an earlier follow-up from running
// at the end of this route.
void CuriousGateDog::travelTurning(int node, std::initializer_list<const char*> turns) {
    then_ = {};
    zorv::Value list = nodeList({node});
    bool first = true;
    for (const char* turn : turns) {
        if (!first) {
            zorv::Value wait = zorv::Value::table();
            wait.asTable().push(zorv::Value("wait"));
            wait.set("duration", 0);
            list.asTable().push(wait);
        }
        first = false;
        zorv::Value animation = zorv::Value::table();
        animation.asTable().push(zorv::Value("animation"));
        animation.set("state", std::string("travelStanding") + turn);
        list.asTable().push(animation);
    }
    dog_.setStateWithName("TravelState", {list});
}

void CuriousGateDog::bark(const char* direction) { dog_.setStateWithName("BarkState", {zorv::Value(direction)}); }

// Leaves the old state fully before entering the new one: both timers stop and the pending
// follow-up is dropped, so a walk begun in state 2 cannot end in that state's bark after the gate
// has sent the dog to 3.
void CuriousGateDog::setState(int state) {
    if (state == state_) return;
    Timer& timer = runtime_.timer();
    timer.clearTimer(wander_);
    timer.clearTimer(barkStep_);
    then_ = {};
    state_ = state;
    Runtime* rt = &runtime_;
    switch (state) {
        case 1: timer.setTimer(wander_, kStepPeriod); break;
        case 2: {
            // The timer starts on arrival, not on entering the state, so the walk to 21 does not
            // use up the first period. The steps then lead from 21 to 47, to 51 and back to 21, if
            // each walk is done within eight seconds.
            auto barking = lifeline_.bind([this, rt] {
                rt->timer().setTimer(barkStep_, kStepPeriod);
                bark("E");
            });
            if (at(kBarkNode))
                barking();
            else
                travelThen(kBarkNode, barking);
            break;
        }
        case 3:
            if (at(kGateEnter))
                bark("E");
            else
                travelThen(kGateEnter, lifeline_.bind([this] { bark("E"); }));
            break;
        case 4: {
            // On arrival setState(2) finds the dog already at 21, so it barks at once and the step
            // timer starts.
            travelThen(kBarkNode, lifeline_.bind([this] {
                           setState(2);
                       }));
            break;
        }
        case 5:
            if (at(kBarkNode))
                dog_.setStateWithName("SitState", {zorv::Value("E")});
            else
                travelThen(kBarkNode, lifeline_.bind([this] { dog_.setStateWithName("SitState", {zorv::Value("E")}); }));
            break;
        default: break;
    }
}

// Each place other than 41 is treated alike, so a dog that is at neither end heads for 41.
void CuriousGateDog::wanderStep() {
    if (at(kWanderNode))
        travelTurning(kBarkNode, {"SW", "SE", "E"});
    else
        travelTurning(kWanderNode, {"SE", "SW", "W"});
}

// The next leg follows from where the dog stands and not from a stored step, so the round can be
// joined at each of its three nodes. Elsewhere nothing happens, and the timer asks again a period
// later.
void CuriousGateDog::barkStep() {
    if (at(kGateEnter))
        travelThen(kUnderTrigon, lifeline_.bind([this] { bark("W"); }));
    else if (at(kUnderTrigon))
        travelThen(kBarkNode, lifeline_.bind([this] { bark("E"); }));
    else if (at(kBarkNode))
        travelThen(kGateEnter, lifeline_.bind([this] { bark("E"); }));
}

namespace {

void startCuriousGateDog(Runtime& rt, QuestManager& manager, int state) {
    auto* gate = manager.get<SimpleLyrecastGate>("Gate");
    auto dog = rt.setupObject<TravellerDog>(TravellerDog::kPackage, manager.getRezuze());
    auto controller = rt.keep(std::make_shared<CuriousGateDog>(rt, *dog));
    controller->place(state);
    controller->setState(state);
    CuriousGateDog* c = controller.get();
    // Only an unlocking from now on reaches the dog. If startGate has already opened the gate, the
    // state passed in decides alone.
    hookFunction(gate, &SimpleLyrecastGate::onUnlocked, zorv::Fn<void()>([c] { c->setState(3); }));
    manager.set("CuriousDog", controller);
}

// ---- the sheep gourd

struct HidingGourd {
    int hintState = 0;  // 0 not shown, 1 shown, 2 done
    // Copy of the saved flag, read once at the start, so the step hook need not ask the save.
    bool tutorialShown = false;
    std::vector<std::shared_ptr<SheepAI>> sheep;  // by number - 1
    std::vector<Piece> pieces;                    // by number - 1
    zorv::Fn<void()> hint;
};

// Joins puzzle, gourd, tutorial and hint around one HidingGourd record, which the runtime keeps
// because the hooks reach it by bare pointer. The puzzle starts last, once its callbacks are in
// place.
void startHidingGourd(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    zorv::Scene& scene = rt.scene();
    std::shared_ptr<LyrecastMode> mode = LyrecastMode::of(rt);
    rt.keep(mode);
    zorv::CutsceneThread* thread = &scene.cutscenes().createThread("HidingGourd");
    auto text = rt.setupObject<TutorialText>(TutorialText::kPackage);
    auto state = rt.keep(std::make_shared<HidingGourd>());

    zorv::Value saved = rt.engine().persistence().scene();
    if (saved.get("showedGourdTutorial").isNil()) saved.set("showedGourdTutorial", false);
    state->tutorialShown = saved.get("showedGourdTutorial").truthy();

    // The pairs: each sheep a piece of its own, built once.
    SceneCreatures& creatures = SceneCreatures::of(rt);
    for (int i = 1; i <= kMeadowSheepCount; ++i) {
        // The scene's start loads the sheep before the quests run. A missing one stops the setup
        // here, by name, instead of leaving a gap in the pairs.
        auto it = creatures.sheep.find(meadowSheepName(i));
        if (it == creatures.sheep.end())
            throw zorv::GameError("the meadow's sheep puzzle needs " + meadowSheepName(i) + ", which the scene lacks");
        state->sheep.push_back(it->second);
        state->pieces.push_back(PuzzlePiece::record(PuzzlePiece::of(std::static_pointer_cast<PieceObject>(it->second)),
                                                    zorv::Vector3{0, 5, -2}, 0.7));
    }
    const auto piece = [&state](int number) { return state->pieces[static_cast<std::size_t>(number - 1)]; };
    // Both sheep of a pair share a note in kMeadowSheepNotes: 1 and 5 sing 1, 2 and 8 sing 2, 6
    // and 4 sing 3, 3 and 7 sing 4. Change pairs and notes together, or the sound no longer tells
    // which belong together.
    std::vector<PiecePair> pairs = {{piece(1), piece(5)}, {piece(2), piece(8)}, {piece(6), piece(4)}, {piece(3), piece(7)}};
    auto puzzle = rt.loadObjectFromPackage<PairedTapPuzzle>(PuzzleBase::kPackage, "PairedTapPuzzle", pairs);

    std::vector<zorv::Vector3> points;
    for (const char* name : {"gourdFloat1", "gourdFloat2", "gourdFloat3"}) points.push_back(scene.position(name));
    auto gourd = rt.loadObject<Gourd>(Gourd::kPackage, &scene.get("gourd"), camera,
                                      &scene.get("gourdPosition"), points, std::string("gold"));
    gourd->spaceshipHeight = kSpaceshipHeight;
    gourd->stopLyrecastWhenCollected(hero, std::string("GOURD_MOUNTAINMEADOW"), std::string("DUVOZIDI"),
                                     std::string("GCLUE_MOUNTAINMEADOW"));
    gourd->start();
    manager.set("Gourd", gourd);

    HidingGourd* s = state.get();
    PairedTapPuzzle* p = puzzle.get();
    Runtime* r = &rt;
    TutorialText* t = text.get();

    // The gourd tutorial, once per save.
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, s, p, hero, thread](int node, int) {
                     if (node != kGourdTutorialNode || s->tutorialShown || p->completed) return;
                     // Set in memory and in the save before the cutscene begins, so another step
                     // on the node cannot start it again.
                     s->tutorialShown = true;
                     r->engine().persistence().scene().set("showedGourdTutorial", true);
                     hero->stopUserInteraction();
                     zorv::ActionData& back = r->scene().cutscenes().action("showGourdBackToRezuze");
                     // The hero's focus position is known only now, so it is written into the move
                     // elements just before the thread starts.
                     for (auto& element : back.elements)
                         if (element.type == "move") {
                             zorv::Value destination = zorv::Value::table();
                             const zorv::Vector3 focus = hero->getFocusPosition();
                             for (double v : {focus.x, focus.y, focus.z}) destination.asTable().push(zorv::Value(v));
                             element.params.set("destination", destination);
                         }
                     thread->setCurrent("showGourd");
                 }));
    // Gives back the control that the tutorial took with stopUserInteraction().
    hookFunction(thread, &zorv::CutsceneThread::onDead, zorv::Fn<void()>([hero] { hero->startUserInteraction(); }));

    // The sheep hint in song mode.
    s->hint = zorv::Fn<void()>([r, s, t] {
        // The state goes from 0 to 1 here, back to 0 when song mode stops, and to 2 for good at
        // the first sheep tap. After a tap three seconds into song mode the timer still fires at
        // seven, finds 2 and shows nothing.
        if (s->hintState != 0) return;
        s->hintState = 1;
        t->fadeIn(r->engine().locale().getString("TAP_QUESTION"), r->scene().position("sheepHint"));
    });
    hookFunction(mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([r, s] {
                     if (s->hintState == 0) r->timer().setTimeout(s->hint, kHintDelay);
                 }));
    hookFunction(mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([r, s, t] {
                     r->timer().clearTimer(s->hint);
                     if (s->hintState != 1) return;
                     t->fadeOut();
                     s->hintState = 0;
                 }));

    // Every tap the puzzle reports sings the sheep's note.
    const auto tapped = [r, s, t](const Piece& member) {
        if (!member) return;
        for (std::size_t i = 0; i < s->pieces.size(); ++i) {
            // The puzzle was given these same records, so comparing them finds the sheep. A tap on
            // sheep3 matches index 2, whose note is 4, and plays the event name ending in 4.
            if (s->pieces[i] != member) continue;
            r->engine().audio().playEvent(kMeadowSheepNote + std::to_string(kMeadowSheepNotes[i]));
            // A sheep that is not grazing still sings, but its glow is not started again.
            if (s->sheep[i]->getStateName() == "Graze") s->sheep[i]->startGlow();
        }
        if (s->hintState <= 1) {
            if (s->hintState == 1) t->fadeOut();
            s->hintState = 2;
        }
    };
    puzzle->onSuccessfulTap =
        zorv::Fn<void(const Piece&, const PiecePair*)>([tapped](const Piece& member, const PiecePair*) { tapped(member); });
    puzzle->onFailedTap = zorv::Fn<void(const Piece&)>(tapped);
    puzzle->onFailed = zorv::Fn<void()>([s] {
        for (const auto& sheep : s->sheep) {
            // Sheep in other states than these two are not disturbed by a failed try.
            const auto name = sheep->getStateName();
            if (name == "Glow" || name == "Graze") sheep->stopGlow();
        }
    });
    Gourd* g = gourd.get();
    auto stopPuzzle = zorv::Fn<void()>([p] { p->stop(); });
    puzzle->onCompleted = zorv::Fn<void()>([r, s, g, stopPuzzle] {
        g->appear();
        // Stopping waits for the timer, so the puzzle is not shut down inside its own callback.
        r->timer().setTimeout(stopPuzzle, kPuzzleStopDelay);
        for (const auto& sheep : s->sheep) {
            if (sheep->getStateName() == "Glow")
                sheep->startFreakOut();
            else
                sheep->setStateWithName("FreakOutState");
        }
    });
    puzzle->start();
}

// ---- the sheep and the exodus

void hideSheep(Runtime& rt, std::initializer_list<int> numbers) {
    for (int n : numbers)
        if (zorv::Entity* sheep = rt.scene().find(meadowSheepName(n))) sheep->deleteThis();
}

void startHideSheep(Runtime& rt, QuestManager&) { hideSheep(rt, {1, 2, 3, 4, 5, 6, 7, 8}); }

void startHideSomeSheep(Runtime& rt, QuestManager&) { hideSheep(rt, {1, 3, 5, 6, 8}); }

void startGourdExodus(Runtime& rt, QuestManager& manager) {
    zorv::Scene& scene = rt.scene();
    std::vector<zorv::Vector3> positions;
    for (int i = 1; i <= 5; ++i) positions.push_back(scene.position("exodus" + std::to_string(i)));
    // The camera comes from MeadowCast, which the scene's start fills in beforeQuests, so this has
    // to run after that step.
    rt.setupObject<GourdExodus>(GourdExodus::kPackage, std::string("gold"), manager.getRezuze(),
                                MeadowCast::of(rt).camera, scene.position("exodusCamera"), positions);
}

}  // namespace

// The types after void are the script's arguments, in the order the starter takes them after rt
// and manager: startGate gets locked, then showTriangle. The strings are the names the starters
// are looked up by, so renaming one breaks its callers.
void registerMeadowGate(GameRegistry& registry) {
    registry.addStarter<void, bool, bool>(kMeadowScene, "startGate", startGate);
    registry.addStarter<void, int>(kMeadowScene, "startCuriousGateDog", startCuriousGateDog);
    registry.addStarter<void>(kMeadowScene, "startHidingGourd", startHidingGourd);
    registry.addStarter<void>(kMeadowScene, "startHideSheep", startHideSheep);
    registry.addStarter<void>(kMeadowScene, "startHideSomeSheep", startHideSomeSheep);
    registry.addStarter<void>(kMeadowScene, "startGourdExodus", startGourdExodus);
}

}  // namespace lyrecast
