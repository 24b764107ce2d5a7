/*
 * Runs two linked lessons of the cabin: ghosts that lead the hero into her first song mode, and a
 * puzzle in which two tadpoles are brought to a hidden gourd. CabinLessonState holds the records
 * of both for the scene, so hooks and timers can use plain pointers into them. startHidingGourd
 * registers "Gourd", which startLyrecastTutorial looks up, so the puzzle has to be built first.
 * Starting song mode ends the ghosts' lesson and wakes the puzzle; both tadpoles reaching the
 * gourd reveal it, and collecting it dismisses the ghosts and starts the megatome lesson.
 */
#include "scenes/cabin/CabinLessons.h"

#include <array>
#include <optional>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/characters/ArchetypeGhost.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/runtime/UnifiedScript.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "scenes/cabin/GourdGlow.h"
#include "scenes/cabin/Tadpole.h"
#include "scenes/cabin/TutorialText.h"
#include "scenes/shared/MegatomeTutorial.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {
namespace cabin {

constexpr const char* kScene = "cabin";
constexpr const char* kTapAndHold = "TapAndHold";
constexpr const char* kStorm = "Storm";
constexpr double kHintFade = 1;

// ---------------------------------------------------------------- the ghosts

struct GhostRow {
    // standsAtOnce separates the ghosts placed with the lesson from the one that appears after its
    // opening cutscene. An empty `blocked` is passed on to blockNode as it is, with no list of
    // nodes.
    const char* entity;
    int node;
    std::optional<std::vector<int>> blocked;
    const char* dialog;
    std::vector<int> talkNodes;
    bool standsAtOnce;
};

// The order of the rows is part of the contract: a ghost is stored under the index of its row, and
// kBottom, kRight and kTop pick from that array. Moving a row means changing those indices too.
const std::array<GhostRow, 4>& ghostRows() {
    static const std::array<GhostRow, 4> rows = {{
        {"archetypeLeft", 7, std::vector<int>{5, 4, 3, 2, 1, 0}, kGhostDialog, {46, 47}, true},
        {"archetypeRight", 36, std::vector<int>{37, 38, 39, 21, 22, 25, 24, 27, 28, 49, 29, 26, 23, 30, 31},
         kGhostDialog, {35}, true},
        {"archetypeBottom", 41, std::nullopt, kSongLessonDialog, {8}, true},
        {"archetypeTop", 51, std::vector<int>{15, 16, 20, 18, 44, 32, 33, 43, 6, 52, 34, 35, 36}, kGhostDialog, {13},
         false},
    }};
    return rows;
}

void standGhost(ArchetypeGhost& ghost, const GhostRow& row) {
    ghost.blockNode(row.node, row.blocked);
    // The state expects the dialog first and then any number of talk nodes. The left ghost gets
    // its dialog, 46 and 47; the bottom one gets its own dialog and 8.
    zorv::ScriptArgs talk{zorv::Value(row.dialog)};
    for (int node : row.talkNodes) talk.push_back(zorv::Value(node));
    ghost.setStateWithName("TalkableState", talk);
}

// The factory makes the record when the scene has none yet; later calls return the same one. This
// is how the starters find each other's work.
CabinLessonState& CabinLessonState::of(Runtime& rt) {
    return *rt.sceneObject<CabinLessonState>([] { return std::make_shared<CabinLessonState>(); });
}

namespace {

void setAmbianceVolume(Runtime& rt, double volume) {
    zorv::AudioDriver& audio = rt.engine().audio();
    if (audio.ambianceIsPlaying()) audio.setVolume(audio.getAmbiance(), volume);
}

void fadeTapAndHold(Runtime& rt, double alpha) {
    if (zorv::Entity* hint = rt.scene().find(kTapAndHold)) hint->doFade(alpha, kHintFade);
}

// Moves through two flags: `active` from the end of the bottom ghost's story, and `ended` from the
// song-mode start that follows. The callbacks are returned at once, long before the megatome
// lesson that feeds them exists.
std::shared_ptr<StarterCallbacks> startLyrecastTutorial(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    // The hook on the gourd's collection below needs this object, and startHidingGourd registers
    // it in its last step.
    Gourd* gourd = manager.get<Gourd>("Gourd");
    auto mode = LyrecastMode::of(rt);

    auto lesson = std::make_shared<Lesson>();
    CabinLessonState::of(rt).lesson = lesson;
    lesson->callbacks = std::make_shared<StarterCallbacks>(
        "startLyrecastTutorial", std::vector<CallbackSpec>{{megatome::kOpenSlot, {}}});
    Lesson* l = lesson.get();

    zorv::CutsceneThread* thread = &rt.scene().cutscenes().createThread(kLessonThread);
    allowCameraControl(rt, *thread, manager.cameraCommands);
    allowCropBars(rt, *thread);
    hero->doStopLyrecastHint = false;
    hero->ignoreUnreachable = false;
    for (std::size_t i = 0; i < ghostRows().size(); ++i) {
        const GhostRow& row = ghostRows()[i];
        if (row.standsAtOnce) {
            l->ghosts[i] = rt.setupObject<ArchetypeGhost>(ArchetypeGhost::kPackage, std::string(row.entity), hero, camera);
            standGhost(*l->ghosts[i], row);
        } else {
            // This ghost is loaded but not started; start() and standGhost follow when the opening
            // cutscene has ended.
            l->ghosts[i] = rt.loadObject<ArchetypeGhost>(ArchetypeGhost::kPackage, std::string(row.entity), hero, camera);
        }
    }

    Runtime* r = &rt;
    // The bottom ghost's story: the lesson begins.
    l->ghosts[kBottom]->onStoryDone = zorv::Fn<void()>([r, l, hero, thread] {
        // The story can be told again, so a lesson that is running or over is not begun a second
        // time.
        if (l->active || l->ended) return;
        l->active = true;
        // The hero is held for the whole cutscene, and the thread's onDead below is where she gets
        // her controls back. It is set before setCurrent so that the end of "tutorialStart" cannot
        // be missed.
        hero->stopUserInteraction();
        setAmbianceVolume(*r, 0.2);
        thread->onDead = zorv::Fn<void()>([r, l, hero, thread] {
            // The same thread later plays "tutorialEnd". Were this handler left in place, the end
            // of that cutscene would set onlyLyrecast again and bring back the top ghost.
            thread->onDead.clear();
            LyrecastMode::of(*r)->unlockLyrecastMode();
            hero->onlyLyrecast = true;
            hero->startUserInteraction();
            setAmbianceVolume(*r, 0.4);
            l->ghosts[kRight]->unblockNode();
            l->ghosts[kRight]->stop();
            l->ghosts[kTop]->start();
            standGhost(*l->ghosts[kTop], ghostRows()[kTop]);
        });
        thread->setCurrent("tutorialStart");
    });
    // The first song-mode start of the lesson ends it.
    hookFunction(mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([r, l, hero, thread] {
                     // A song-mode start outside the lesson is ignored here. Clearing `active`
                     // makes later starts pass by as well, so the closing cutscene plays once.
                     if (!l->active) return;
                     l->active = false;
                     l->ended = true;
                     thread->setCurrent("tutorialEnd");
                     fadeTapAndHold(*r, 0);
                     hero->onlyLyrecast = false;
                     // From here until the gourd is collected the hero cannot leave song mode by
                     // this flag; the onCollected hook below sets it back to true.
                     hero->canStopLyrecastMode = false;
                     r->engine().audio().playEvent(PuzzleBase::kSelectSound);
                     l->ghosts[kBottom]->setStateWithName("FadeOutState");
                 }));
    // The gourd caught: the ghosts go and the megatome lesson comes.
    QuestManager* m = &manager;
    hookFunction(gourd, &Gourd::onCollected, zorv::Fn<void()>([r, m, l, hero] {
                     for (auto& ghost : l->ghosts) {
                         ghost->unblockNode();
                         ghost->stop();
                     }
                     // The storm the quests started over the lesson, if any:
                     // a clear sky has no lightning to end.
                     if (auto* storm = m->get<WeatherStorm>(kStorm, true)) storm->stop();
                     hero->canStopLyrecastMode = true;
                     l->megatome = startMegatomeTutorial(*r, *m);
                     // Whoever started this tutorial holds its callbacks, not those of the
                     // megatome lesson made just now. The open-slot event is therefore passed on
                     // from the inner lesson to the outer callbacks.
                     StarterCallbacks* ours = l->callbacks.get();
                     l->megatome->set(megatome::kOpenSlot,
                                      CallbackRoutine([ours](const CallbackArgs&) { ours->raise(megatome::kOpenSlot); }));
                 }));
    return lesson->callbacks;
}

}  // namespace

// ---------------------------------------------------------------- the puzzle


namespace {

// The caption of a side: its drag caption once pressed.
void startDragCaption(HidingGourd& p) {
    (p.left->selected ? p.dragLeft : p.dragRight)->start();
}

// The left tadpole is taught first. The right caption waits until glow1 is "Done", which happens
// after the left one has reached the gourd, so the two captions do not compete. If the right
// tadpole was touched already, nothing is shown for it.
void doTouchText(HidingGourd& p) {
    if (!p.touchedLeft)
        p.touchLeft->start();
    else if (!p.touchedRight && p.glow1->getStateName() == std::optional<std::string>("Done"))
        p.touchRight->start();
}

void touchCommon(Runtime& rt, HidingGourd& p) {
    p.mode->tappedPuzzle = true;
    for (auto* drag : {p.dragLeft.get(), p.dragRight.get()})
        if (drag->active) drag->stop();
    TutorialText* showing = p.touchLeft->active ? p.touchLeft.get() : p.touchRight->active ? p.touchRight.get() : nullptr;
    if (!showing) return;
    showing->stop();
    // Any pending drag caption is cancelled before the new 1 second wait, so quick presses bring
    // up one caption. The wait also lets `press` finish: startDragCaption reads left->selected,
    // which is set after this function returns.
    rt.timer().clearTimer(p.dragCaption);
    rt.timer().setTimeout(p.dragCaption, 1);
}

// Everything that differs between left and right, so that one press and one arrival function serve
// both. The spotlight numbers match the follow targets set in startHidingGourd: 1 for left and 2
// for right.
struct Side {
    Tadpole* self;
    Tadpole* other;
    int spotlight, otherSpotlight;
    GourdGlow* glow;
    bool HidingGourd::*touched;
};

void press(Runtime& rt, HidingGourd& p, const Side& s) {
    p.*s.touched = true;
    touchCommon(rt, p);
    // A press on the selected tadpole still counts as a touch and updates the captions, but stops
    // here, so the spotlights and the other tadpole are not disturbed.
    if (s.self->selected) return;
    s.self->selected = true;
    if (Spotlight* on = p.base->getSpotlight(s.spotlight)) on->show();
    if (Spotlight* off = p.base->getSpotlight(s.otherSpotlight)) off->hide();
    s.other->deselect();
    // The glow is woken from "Inactive" alone. Pressing a tadpole again after switching sides does
    // not restart a glow that is active or done.
    if (s.glow->getStateName() == std::optional<std::string>("Inactive"))
        s.glow->setStateWithName("ActiveState", {zorv::Value(s.self->getName())});
}

void reachedGourd(Runtime& rt, HidingGourd& p, const Side& s) {
    p.mode->advancePuzzle();
    if (Spotlight* spot = p.base->getSpotlight(s.spotlight)) spot->hide(false);
    s.self->captured = true;
    s.self->deselect();
    s.self->goToDestination(p.gourd->getPosition());
    for (auto* drag : {p.dragLeft.get(), p.dragRight.get()})
        if (drag->active) drag->stop();
    // The two delays depend on each other: the glow turns "Done" after 0.5 seconds and the touch
    // hint is checked after 2. For the left tadpole this means doTouchText finds glow1 finished
    // and can offer the right one.
    rt.timer().setTimeout(p.touchHint, 2);
    Runtime* r = &rt;
    HidingGourd* hp = &p;
    GourdGlow* glow = s.glow;
    rt.timer().setTimeout(zorv::Fn<void()>([r, hp, glow] {
                              sceneEmitters(*r).setup("LyrecastRipple", {hp->gourd->getPosition()});
                              r->engine().audio().playEvent(kSelectedSound);
                              glow->setStateWithName("DoneState");
                          }),
                          0.5);
}

// The flattened ring that marks the hidden gourd's spot.
void flatRipple(Runtime& rt, HidingGourd& p) {
    sceneEmitters(rt).setup("LyrecastRipple", {p.gourd->getPosition(), 1.0, 0.25});
}

// The pond: a tadpole, its spot glow and its wander rectangle.
struct Pond {
    // `slot` is a pointer to a member of HidingGourd, so a loop over the ponds can make and reach
    // p.left and p.right without a branch for each side.
    const char *tadpole, *spot, *topLeft, *bottomRight;
    std::shared_ptr<Tadpole> HidingGourd::*slot;
};
constexpr std::array<Pond, 2> kPonds = {{
    {"leftTadpole", "leftTadpoleSpot", "TLTadpoleLeft", "BRTadpoleLeft", &HidingGourd::left},
    {"rightTadpole", "rightTadpoleSpot", "TLTadpoleRight", "BRTadpoleRight", &HidingGourd::right},
}};

// The scene's one puzzle record: both starters build into it, neither
// replaces what the other made.
HidingGourd& thePuzzle(Runtime& rt) {
    auto& kept = CabinLessonState::of(rt);
    if (!kept.puzzle) kept.puzzle = std::make_shared<HidingGourd>();
    return *kept.puzzle;
}

// A pond's tadpole, made once for the scene by whichever starter comes first.
void makeTadpole(Runtime& rt, HidingGourd& p, const Pond& pond) {
    if (!(p.*pond.slot)) p.*pond.slot = std::make_shared<Tadpole>(rt, pond.tadpole, pond.spot);
}

// A tadpole in its rectangle, wandering and started; nothing for one that
// swims already.
void swim(Runtime& rt, Tadpole& t, const Pond& pond) {
    if (t.isActive) return;
    // The rectangle is set before the wandering begins, since its corners bound where the tadpole
    // may go.
    t.setConfines(rt.scene().position(pond.topLeft), rt.scene().position(pond.bottomRight));
    t.startWander();
    t.start();
}

// Builds the whole puzzle and then leaves it to events: presses select a tadpole, range events
// count arrivals, and the script waits for both before the reveal. The mode hooks add the timed
// hints.
void startHidingGourd(Runtime& rt, QuestManager& manager) {
    zorv::Scene& scene = rt.scene();
    TravellerRezuze* hero = manager.getRezuze();
    HidingGourd& p = thePuzzle(rt);
    // The gourd is tested and not the record, because startNonInteractiveTadpoles may have made
    // the record and its tadpoles already. In that case the rest is still to be built around them.
    if (p.gourd) return;  // built already in this scene
    HidingGourd* pp = &p;
    Runtime* r = &rt;

    // 1. the mode, the captions, the glows, the tadpoles and the spotlights
    p.mode = LyrecastMode::of(rt);
    auto caption = [&](const char* name) { return std::make_shared<TutorialText>(rt, scene.get(name), p.mode.get()); };
    p.touchLeft = caption("tadpoleTouchTextLeft");
    p.touchRight = caption("tadpoleTouchTextRight");
    p.dragLeft = caption("tadpoleDragTextLeft");
    p.dragRight = caption("tadpoleDragTextRight");
    p.gourdTip = caption("gourdTipTap");
    p.glow1 = std::make_shared<GourdGlow>(rt, "tadpoleGlow1");
    p.glow2 = std::make_shared<GourdGlow>(rt, "tadpoleGlow2");
    for (auto* glow : {p.glow1.get(), p.glow2.get()}) {
        glow->setStateWithName("InactiveState");
        glow->start();
    }
    // The tadpoles have to exist before the spotlights take their names and before the two Side
    // records copy their pointers below.
    for (const Pond& pond : kPonds) makeTadpole(rt, p, pond);
    p.base = rt.setupObjectFromPackage<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor);
    p.base->selectSound = kSelectedSound;
    if (Spotlight* s = p.base->getSpotlight(1)) s->setFollow(p.left->getName());
    if (Spotlight* s = p.base->getSpotlight(2)) s->setFollow(p.right->getName());

    // 2. the gourd
    std::vector<zorv::Vector3> points;
    for (const char* name : {"gourdFloat1", "gourdFloat2", "gourdFloat3"}) points.push_back(scene.position(name));
    p.gourd = rt.loadObject<Gourd>(Gourd::kPackage, &scene.get("gourd"), manager.getCamera(), &scene.get("gourdPosition"),
                                   points, std::string(kGourdColour));
    p.gourd->stopLyrecastWhenCollected(hero, std::string(kGourdDialog), std::string("REZUZE"), std::nullopt);
    p.gourd->hintBubbleSize = zorv::Vector3{0.1, 0.1, 0};
    p.gourd->start();
    zorv::Entity& tip = scene.get("gourdTipTap");
    tip.setText(rt.engine().locale().getString("TAP_ARROW_LEFT"));
    tip.setFollow("gourd", {9, 10, -1});

    // 3. the gourd's caption goes with each float move and comes back 5 s later
    p.restartTip = zorv::Fn<void()>([pp] { pp->gourdTip->start(); });
    hookFunction(p.gourd.get(), &Gourd::onMoveToNextPoint, zorv::Fn<void()>([r, pp] {
                     pp->gourdTip->stop();
                     r->timer().clearTimer(pp->restartTip);
                     r->timer().setTimeout(pp->restartTip, 5);
                 }));
    hookFunction(p.gourd.get(), &Gourd::onCollect, zorv::Fn<void()>([r, pp] {
                     pp->gourdTip->stop();
                     r->timer().clearTimer(pp->restartTip);
                 }));

    // 4, 5 and 6: the touch hint and the presses
    p.touchHint = zorv::Fn<void()>([pp] { doTouchText(*pp); });
    p.dragCaption = zorv::Fn<void()>([pp] { startDragCaption(*pp); });
    const Side leftSide{p.left.get(), p.right.get(), 1, 2, p.glow1.get(), &HidingGourd::touchedLeft};
    const Side rightSide{p.right.get(), p.left.get(), 2, 1, p.glow2.get(), &HidingGourd::touchedRight};
    p.left->onClick = zorv::Fn<void()>([r, pp, leftSide] { press(*r, *pp, leftSide); });
    p.right->onClick = zorv::Fn<void()>([r, pp, rightSide] { press(*r, *pp, rightSide); });

    // 7. both wander
    for (const Pond& pond : kPonds) swim(rt, *(p.*pond.slot), pond);

    // 8. the ranges of the gourd
    hookFunction(p.gourd.get(), &Gourd::onInRange,
                 zorv::Fn<void(const std::string&, const zorv::Vector3&)>(
                     [r, pp, leftSide, rightSide](const std::string& range, const zorv::Vector3&) {
                         // The count picks the sound: the first arrival plays the event ending in
                         // 1 and the second the one ending in 2. The cap keeps the suffix from
                         // going beyond 2.
                         pp->collected = std::min(pp->collected + 1, 2);
                         r->engine().audio().playEvent(kCollectedSound + std::to_string(pp->collected));
                         if (range == "nearTadpole1") reachedGourd(*r, *pp, leftSide);
                         if (range == "nearTadpole2") reachedGourd(*r, *pp, rightSide);
                     }));

    // 9. both home, in either order: the reveal
    p.script = std::make_shared<UnifiedScript>(
        rt, std::map<std::string, ScriptObject>{
                {"Gourd", ScriptObject::object<Gourd>(std::weak_ptr<Gourd>(p.gourd), &Gourd::onInRange)}});
    p.script->start([r, pp](UnifiedScript& s) -> ScriptRoutine {
        // The two waits are gathered in a batch and the single yield waits for both. Waiting for
        // them one after the other would miss a right tadpole that arrives before the left one.
        s.startYieldBatch();
        co_await s.yieldUntilInRange("Gourd", "nearTadpole1");
        co_await s.yieldUntilInRange("Gourd", "nearTadpole2");
        co_await s.yield();
        pp->glow1->stop();
        pp->glow2->stop();
        pp->left->stop();
        pp->right->stop();
        for (int i : {1, 2})
            if (Spotlight* spot = pp->base->getSpotlight(i)) spot->hide();
        // Set before the gourd appears. From now on the mode and node hooks leave out the ripple
        // and no longer bring the "TapAndHold" hint back.
        pp->revealed = true;
        pp->gourd->appear();
        r->timer().setTimeout(pp->restartTip, 5);
        getStats(*r)->addStar(kScene, kGourdColour);
    });

    // 10 and 11: song mode
    hookFunction(p.mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([r, pp] {
                     // The first start runs the full introduction: after 2 seconds the tadpoles
                     // signal with a sound, after 3 the ripple marks the spot, and after 5 the
                     // touch caption comes. Later starts repeat just the ripple, after 1 second,
                     // until the gourd is revealed.
                     if (!pp->signalled) {
                         pp->signalled = true;
                         r->timer().setTimeout(zorv::Fn<void()>([r, pp] {
                                                   pp->left->signal();
                                                   pp->right->signal();
                                                   r->engine().audio().playEvent(kSelectedSound);
                                                   r->timer().setTimeout(zorv::Fn<void()>([r, pp] { flatRipple(*r, *pp); }), 1);
                                               }),
                                               2);
                         r->timer().setTimeout(zorv::Fn<void()>([pp] { doTouchText(*pp); }), 5);
                     } else if (!pp->revealed) {
                         r->timer().setTimeout(zorv::Fn<void()>([r, pp] { flatRipple(*r, *pp); }), 1);
                     }
                     fadeTapAndHold(*r, 0);
                 }));
    hookFunction(p.mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([r, pp] {
                     // Leaving song mode with the gourd still hidden shows the hint for entering
                     // it again. Spotlights and selection are cleared in either case, so the next
                     // session begins with neither tadpole chosen.
                     if (!pp->revealed) fadeTapAndHold(*r, 1);
                     for (int i : {1, 2})
                         if (Spotlight* spot = pp->base->getSpotlight(i)) spot->hide();
                     pp->left->deselect();
                     pp->right->deselect();
                 }));

    // 12. TapAndHold by the hero's node
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, pp](int node, int from) {
                     // The hint follows node 8 after the first song mode and until the reveal.
                     // Arriving at 8 fades it in and stepping from 8 to another node fades it out;
                     // moves between other nodes leave it as it is.
                     if (pp->revealed || !pp->signalled) return;
                     if (node == 8) fadeTapAndHold(*r, 1);
                     else if (from == 8) fadeTapAndHold(*r, 0);
                 }));

    // 13.
    manager.set("Gourd", p.gourd);
}

void startNonInteractiveTadpoles(Runtime& rt, QuestManager&) {
    HidingGourd& p = thePuzzle(rt);
    // A second call would give the tadpoles another round of splashes. The flag is separate from
    // the gourd test in startHidingGourd, so the two starters can run in either order on the same
    // tadpoles.
    if (p.idleSplashes) return;
    p.idleSplashes = true;
    for (const Pond& pond : kPonds) {
        makeTadpole(rt, p, pond);
        Tadpole& t = *(p.*pond.slot);
        swim(rt, t, pond);
        // Each pond draws its own interval between 4 and 10 once, so the two tadpoles will hardly
        // splash in step.
        t.splashEvery(rt.engine().random().randFloat(4, 10));
    }
}

}  // namespace
}  // namespace cabin

// The tutorial is registered with a callback return type because its caller listens for the
// open-slot event; the two tadpole starters return nothing.
void registerCabinLessons(GameRegistry& registry) {
    using CB = std::shared_ptr<StarterCallbacks>;
    registry.addStarter<CB>(cabin::kScene, "startLyrecastTutorial", cabin::startLyrecastTutorial);
    registerMegatomeTutorial(registry, cabin::kScene);
    registry.addStarter<void>(cabin::kScene, "startHidingGourd", cabin::startHidingGourd);
    registry.addStarter<void>(cabin::kScene, "startNonInteractiveTadpoles", cabin::startNonInteractiveTadpoles);
}

}  // namespace lyrecast
