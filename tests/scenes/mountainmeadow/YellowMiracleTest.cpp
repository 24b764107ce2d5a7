// The meadow's yellow trigon starters on a fixture with the meadow's
// entities (data/scenes/fixtureyellow.json: a path 31-46-40-29-20-21-22-19-
// 51-52-18 (the exit: enter 31, exit 46, walk 40) with the closable nodes 0, 4, 5, 17, 25, 47 off node 40; the
// moveable nodes 20 and 21), called by a quest of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "game/SceneRig.h"
#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "engine/MoverGadgets.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/mountainmeadow/YellowMiracle.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/TrigonVictory.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;

// The starters are registered, the scene is built and the quest filters under this one name; if
// they differed, the slot would not run and the tests would have no manager.
constexpr const char* kScene = "fixtureyellow";

// Fixture that builds a new engine on each load(). A test sets starter and platform first, calls
// load(), then drives the hero through the finger and tilt helpers. manager and callbacks belong
// to the latest load, so a reference taken from them or from y() must not be kept across another
// load().
struct Yellow : scenerig::SceneRig {
    std::string starter = "startGoldMasterPuzzle";
    std::string platform = "PC";
    QuestManager* manager = nullptr;
    std::shared_ptr<lyrecast::StarterCallbacks> callbacks;
    // Slot names in the order the starter raised them. load() does not empty it, so a test that
    // loads more than once has to clear it itself.
    std::vector<std::string> raised;

    void SetUp() override {
        SceneRig::SetUp();
        lyrecast::registerYellowMiracle(registry, kScene);
        registry.replaceScene(kScene, [](lyrecast::Runtime& rt) {
            lyrecast::AdventureStartOptions o;
            o.beforeQuests = [&rt](lyrecast::AdventureScene& s) {
                auto exits = std::make_shared<lyrecast::SceneExits>();
                exits->exits.push_back(lyrecast::setupTransitionNode(rt, *s.hero, 31, 40, 46, "cabin", 0));
                s.manager->set("Exits", exits);
            };
            lyrecast::startAdventure(rt, o);
        });
        // The quest function is called per scene. The name check keeps manager on the fixture
        // scene's manager when the battle test moves on to the combat scene.
        registry.addQuest("YellowVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                                 QuestManager& m) {
                              if (scene != kScene) return;
                              manager = &m;
                              // starter is read when the slot runs, not when the quest is
                              // registered, which is why a test can choose it after SetUp() and
                              // before load().
                              s["goldMaster"] = zorv::Fn<void()>([this, &m] {
                                  lyrecast::Runtime& rt = m.runtime();
                                  // The defeat starter returns nothing and so needs the void call;
                                  // callbacks is then left as it was. The other starters hand back
                                  // their callbacks.
                                  if (starter == "startGoldMasterDefeat") {
                                      rt.callStarter<void>(starter, m);
                                      return;
                                  }
                                  callbacks = rt.callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>(starter, m);
                                  // has() lets starters with different slots share this loop,
                                  // since a name the starter lacks is skipped. The lambda copies
                                  // the slot pointer, which stays valid because it points at a
                                  // string literal.
                                  for (const char* slot : {"onRevealed", "onBattle"})
                                      if (callbacks->has(slot))
                                          callbacks->set(slot, [this, slot](const lyrecast::CallbackArgs&) {
                                              raised.push_back(slot);
                                          });
                              });
                          }));
    }
    // Assigning the new engine destroys the previous one, so audio, log and saved data start
    // afresh for each case of a loop. The quest list and the unlock flag therefore have to be
    // written again here, and before loadScene(), while the registry carries over from SetUp().
    void load() {
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.fps = kFps;
        options.platform = platform;
        engine = std::make_unique<zorv::Engine>(options);
        engine->setScriptFactory(lyrecast::makeScriptFactory(registry));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "YellowVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        engine->persistence().common().set(lyrecast::LyrecastMode::kUnlockedKey, true);
        engine->loadScene(kScene);
        run(2.5);  // in from the cabin's side
    }
    const lyrecast::YellowMiracle& y() { return *lyrecast::yellowMiracleOf(rt()); }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    zorv::InputDriver& in() { return engine->input(); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    // Polls frame by frame and stops on arrival, giving up after 600 frames. A failed ASSERT in a
    // helper returns from the helper alone, so the calling test goes on and its later checks may
    // fail too.
    void walkTo(int id) {
        doubleTap(node(id));
        for (int i = 0; i < 600 && hero().currentNode != id; ++i) frames(1);
        ASSERT_EQ(hero().currentNode, id);
        frames(2);
    }
    // Song mode comes from a long press on the hero: the finger goes down 40 units above her
    // position and stays for 1.7 s. About that much time has passed when this returns, which the
    // signal timing below has to allow for.
    void songMode() {
        const zorv::Vector3 onHer = in().worldToScreen(hero().getEntity().worldPosition() + zorv::Vector3{0, 40, 0});
        in().press(0, onHer);
        run(1.7);
        in().release(0, onHer);
        frames(1);
        ASSERT_TRUE(hero().inLyrecastMode);
    }
    // Drags the sun with finger 0 from where it stands to a world point.
    void dragSun(const zorv::Vector3& to) {
        in().press(0, in().worldToScreen(at("sun1")));
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            const zorv::Vector3 from = at("sun1");
            // Each step covers 1/(11 - i) of what is left, measured from where the sun is now.
            // Over 100 units the first step takes 1/10 of 100 and the second 1/9 of 90, both 10 if
            // the sun follows fully; at i = 10 the factor is 1, so the last move aims at the
            // target itself however far the sun lagged.
            in().move(0, in().worldToScreen(from + (to - from) * (1.0 / (11 - i))));
            frames(1);
        }
        in().release(0, in().worldToScreen(to));
        frames(1);
    }
    // Brings the scene to the point where both cliffs can be pulled: 2 s for the snapped sun to
    // lock, then 3.5 s more. Tests of the cliffs start here, with the hero in song mode on node
    // 20.
    void lockSun() {
        walkTo(20);
        songMode();
        dragSun(at("sunglow1"));
        run(2);
        ASSERT_EQ(y().sun->getStateName(), "Locked");
        run(3.5);  // the cliffs wake
    }
    // A finger on an eye, pulled along x by dx in steps.
    void pull(int finger, const char* eye, double dx) {
        // The start is taken once, so the targets do not depend on how far the cliff follows: dx =
        // 60 gives steps of 6 units. With dx = 0 the finger just rests on the eye. It is still
        // down on return, and releasing it is up to the caller.
        const zorv::Vector3 start = at(eye);
        in().press(finger, in().worldToScreen(start));
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            in().move(finger, in().worldToScreen(start + zorv::Vector3{dx * i / 10, 0, 0}));
            frames(1);
        }
    }
    int playing(const char* path) { return static_cast<int>(engine->audio().playingEvents(path).size()); }
    bool inBook(const std::string& book, const std::string& id) {
        const zorv::Value entries = lyrecast::getLogbook(*engine).get(book).get("entries");
        // Entries are numbered from 1, so the bound is inclusive. An empty book skips the loop and
        // gives false.
        for (std::size_t i = 1; i <= entries.asTable().size(); ++i)
            if (entries.get(i).isString() && entries.get(i).asString() == id) return true;
        return false;
    }
};

TEST_F(Yellow, TheSunAndCliffsAreMoveableOnlyInSongModeOnTheMoveableNodes) {
    struct Case {
        int node;
        bool song;
        bool moveable;
    };
    // The first case is the one that allows dragging. The others each take away one condition:
    // nodes 22 and 29 are outside the moveable pair, and the last stands on node 20 without song
    // mode.
    for (const Case c : {Case{20, true, true}, Case{22, true, false}, Case{29, true, false}, Case{20, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "node " << c.node << " song " << c.song);
        load();
        walkTo(c.node);
        if (c.song) songMode();
        EXPECT_EQ(y().sun->moveable(), c.moveable);
        EXPECT_EQ(y().left->moveable, c.moveable);
        EXPECT_EQ(y().right->moveable, c.moveable);
        const zorv::Vector3 sunAt = at("sun1");
        if (c.song) {
            // The drag is tried in the unmoveable cases too, where the sun must stay exactly where
            // it was.
            dragSun(sunAt + zorv::Vector3{60, 0, 0});
            EXPECT_EQ(at("sun1") != sunAt, c.moveable) << "a press on the sun drags it only when moveable";
        }
        // Unlike moveable, the overlay ignores song mode: node 20 gives 1 in both of its cases.
        EXPECT_EQ(y().overlay, c.node == 20 ? 1 : 0) << "the storm brightens on the moveable nodes";
    }
}

TEST_F(Yellow, TheSunSignalsThreeSecondsIntoSongModeThenEveryTenUntilSongModeEnds) {
    load();
    std::vector<double> signals;
    zorv::CutsceneThread* sun = scene().cutscenes().thread("Sun");
    ASSERT_NE(sun, nullptr);
    // Records the end of the action, not its start, hence the extra second in the bounds below.
    // The hook is set before song mode so that the first signal is caught.
    sun->onActionEnd = zorv::Fn<void(const std::string&)>([&](const std::string& a) {
        if (a == "sunSignal") signals.push_back(rt().currentTime());
    });
    walkTo(20);
    // Taken before the press, while song mode begins somewhere within the 1.7 s hold. The first
    // signal therefore ends between 4 s and 5.7 s after this.
    const double start = rt().currentTime();
    songMode();
    // About 2.7 s after the press, still short of the earliest possible signal at 4 s.
    run(1);
    EXPECT_TRUE(signals.empty());
    run(24);
    ASSERT_GE(signals.size(), 2u);
    // 3 s after song mode began (within the 1.7 s hold), plus the action's second.
    EXPECT_GE(signals[0] - start, 3 + 1);
    EXPECT_LE(signals[0] - start, 1.7 + 3 + 1);
    lyrecast::TravellerRezuze_Lyrecast::of(rt(), hero(), manager->getCamera())->stopLyrecastMode();
    run(1.5);  // a signal under way when she stopped ends
    const std::size_t before = signals.size();
    // Long enough for two more signals at ten-second intervals, had the timer kept running.
    run(25);
    EXPECT_EQ(signals.size(), before) << "no signal outside song mode";
    EXPECT_TRUE(inBook("ARCHETYPE", "ARCHETYPE_MEADOWHINTTWO"));
}

TEST_F(Yellow, TheSnappedSunLocksAndWakesTheCliffsAndSongModeCannotBeLeft) {
    load();
    walkTo(20);
    songMode();
    dragSun(at("sunglow1"));
    // Checked straight after the drag, before the lock: the snap alone already takes away her way
    // out.
    EXPECT_FALSE(hero().canStopLyrecastMode) << "snapped: she cannot leave song mode herself";
    run(2);
    EXPECT_EQ(y().sun->getStateName(), "Locked");
    EXPECT_EQ(at("sun1").x, at("sunglow1").x);
    EXPECT_FALSE(hero().userControl);
    // The lock comes first and the cliffs follow. At 2 s they are still inactive, and the next 3.5
    // s bring them to Free.
    EXPECT_EQ(y().left->getStateName(), "Inactive");
    run(3.5);
    EXPECT_EQ(y().left->getStateName(), "Free");
    EXPECT_EQ(y().right->getStateName(), "Free");
    EXPECT_TRUE(std::all_of(y().rocks.begin(), y().rocks.end(), [](const auto& r) { return r->running(); }));
    EXPECT_EQ(playing("QOV/env/envForestDusk"), 1);
}

TEST_F(Yellow, TwoFingersPullTheCliffsIntoPlaceAndRevealTheTrigonAwayFromPC) {
    struct Case {
        std::string platform;
        bool twoFingers;
        bool revealed;
    };
    // Away from PC each cliff needs its own finger, so one finger on the iPad reveals nothing,
    // while on PC a single finger on the left eye is enough.
    for (const Case& c : {Case{"iPad", true, true}, Case{"iPad", false, false}, Case{"PC", false, true}}) {
        SCOPED_TRACE(c.platform + (c.twoFingers ? " two fingers" : " one finger"));
        platform = c.platform;
        raised.clear();
        load();
        lockSun();
        if (c.twoFingers) {
            pull(1, "eyeglowL", 0);  // both down before either moves
            pull(2, "eyeglowR", 0);
            for (int i = 1; i <= 12; ++i) {
                // Each move aims 10 units inward from where the eye is now, so the finger keeps
                // leading the cliff. Both fingers move before the frame runs, which closes the two
                // cliffs together.
                in().move(1, in().worldToScreen(at("eyeglowL") + zorv::Vector3{10, 0, 0}));
                in().move(2, in().worldToScreen(at("eyeglowR") + zorv::Vector3{-10, 0, 0}));
                frames(1);
            }
        } else {
            pull(1, "eyeglowL", 60);
        }
        frames(3);
        EXPECT_EQ(y().revealed, c.revealed);
        // When revealed, the list must hold exactly one "onRevealed"; a repeat or an early
        // "onBattle" would fail it.
        EXPECT_EQ(raised == std::vector<std::string>{"onRevealed"}, c.revealed);
        if (!c.revealed) continue;
        EXPECT_TRUE(rt().engine().persistence().common().get("resetMusic").boolOr(false));
        // Groups 5 and 0 are locked as soon as the trigon is revealed; group 25 is checked after
        // the actions have played.
        EXPECT_EQ(scene().splineMap().lockGroup(5), 2);
        EXPECT_EQ(scene().splineMap().lockGroup(0), 2);
        run(8);  // goldMasterAppears and its points
        EXPECT_FALSE(hero().inLyrecastMode) << "the miracle ends song mode";
        EXPECT_EQ(hero().currentNode, 22);
        EXPECT_EQ(scene().splineMap().lockGroup(25), 2);
        EXPECT_NE(y().battle, nullptr);
        EXPECT_TRUE(hero().userControl) << "control back when the actions end";
    }
}

TEST_F(Yellow, ACliffSlidingBackBeforeTheOtherArrivesRevealsNothing) {
    load();
    lockSun();
    pull(1, "eyeglowL", 0);
    pull(2, "eyeglowR", 0);
    // Only finger 1 moves; finger 2 rests on the right eye, so the left cliff arrives alone.
    for (int i = 0; i < 12; ++i) {
        in().move(1, in().worldToScreen(at("eyeglowL") + zorv::Vector3{10, 0, 0}));
        frames(1);
    }
    EXPECT_TRUE(y().leftInPlace);
    in().release(1, in().worldToScreen(at("eyeglowL")));
    in().release(2, in().worldToScreen(at("eyeglowR")));
    run(5);  // both pinches reset: the left cliff slides back
    EXPECT_FALSE(y().leftInPlace);
    EXPECT_LT(at("mountainmeadowLeft").x, scene().position("leftCliffMax").x);
    // The same again with the sides swapped. The right cliff now arrives while the left one is
    // back out, so a left flag that had stayed set would reveal the trigon here.
    pull(1, "eyeglowL", 0);
    pull(2, "eyeglowR", 0);
    for (int i = 0; i < 12; ++i) {
        in().move(2, in().worldToScreen(at("eyeglowR") + zorv::Vector3{-10, 0, 0}));
        frames(1);
    }
    EXPECT_TRUE(y().rightInPlace);
    EXPECT_FALSE(y().revealed);
    EXPECT_TRUE(raised.empty());
}

TEST_F(Yellow, OneFingerOnAnEyeShowsItsSpotlightAndAHintAtTheOther) {
    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "held" : "let go at once");
        load();
        lockSun();
        // Counted after the sun has locked and before the press, so that emitters already running
        // do not pass for the ripple.
        const std::size_t live = lyrecast::sceneEmitters(rt()).live();
        in().press(0, in().worldToScreen(at("eyeglowL")));
        frames(1);
        EXPECT_TRUE(y().left->selected);
        EXPECT_FALSE(y().right->selected);
        if (!hold) {
            in().release(0, in().worldToScreen(at("eyeglowL")));
            frames(1);
            EXPECT_FALSE(y().left->selected);
        }
        // The hint comes after a delay. A finger lifted after one frame must have cancelled it by
        // then.
        run(1.2);
        EXPECT_EQ(lyrecast::sceneEmitters(rt()).live() > live, hold) << "the ripple at the other eye";
    }
}

TEST_F(Yellow, TheSwordStartsTheBattleOnlyOnNode52OnceRevealed) {
    load();
    lockSun();
    // The hero is still on node 20 and nothing is revealed, so this draw must raise nothing. The
    // tilt goes back to 0 so that the later one is a new draw.
    in().tilt(270);  // drawn before the trigon is there
    run(1);
    in().tilt(0);
    run(1);
    EXPECT_TRUE(raised.empty());
    pull(1, "eyeglowL", 60);
    frames(2);
    ASSERT_TRUE(y().revealed);
    run(8);
    for (int n : {19, 51, 52}) walkTo(n);  // a node at a time: the camera stayed behind
    in().tilt(270);
    run(1);
    // One second into the draw the sword can no longer be put away, ahead of the "onBattle" check
    // 3 s later.
    EXPECT_FALSE(manager->get<lyrecast::AdventureSword>("AdvSword")->canClose);
    run(3);
    EXPECT_EQ(raised, (std::vector<std::string>{"onRevealed", "onBattle"}));
    run(2);
    // Asked of the engine, since manager still belongs to the scene that was left.
    EXPECT_EQ(engine->scene()->name(), "combatyellowgoldmaster");
}

TEST_F(Yellow, TheDefeatLaysTheHeroUnconsciousBeforeTheTrigonReadyToFightAgain) {
    starter = "startGoldMasterDefeat";
    load();
    EXPECT_EQ(hero().currentNode, 18);
    EXPECT_EQ(hero().health->getHealth(), 0);
    EXPECT_EQ(scene().get("goldMaster").getAlpha(), 1);
    EXPECT_EQ(at("goldMaster"), scene().position("goldmasterDest"));
    EXPECT_EQ(at("mountainmeadowLeft").x, scene().position("leftCliffFinal").x);
    EXPECT_EQ(at("sun1"), scene().position("sunglow1"));
    // The reveal test sees some of these groups lock in turn; after a defeat they are all locked
    // from the start.
    for (int n : {5, 0, 25, 17, 4}) EXPECT_EQ(scene().splineMap().lockGroup(n), 2) << n;
    EXPECT_DOUBLE_EQ(engine->audio().getMusicVolume(), 0.25);
}

TEST_F(Yellow, ALateSheathingDelaysTheWholeSongClock) {
    // Zero is the plain case. With 6 s the two possible clocks come apart: one started at the load
    // would pass 16.5 s well before the first book check, about 22 s after loading.
    for (double late : {0.0, 6.0}) {
        SCOPED_TRACE(late);
        starter = "startGoldMasterVictory";
        load();
        EXPECT_EQ(hero().currentNode, 52);
        EXPECT_TRUE(hero().advSwordIsActive());
        const double loaded = rt().currentTime();
        in().tilt(270);  // still up: nothing
        frames(1);
        run(late);
        in().tilt(0);  // put away: the clock starts once the sword is gone
        // Sheathing takes some frames, so the start of the cue is awaited, for at most 120 frames,
        // and taken as zero for the times below.
        for (int i = 0; i < 120 && !engine->audio().isCueActive("triangleVictory"); ++i) frames(1);
        ASSERT_TRUE(engine->audio().isCueActive("triangleVictory"));
        const double sheathed = rt().currentTime();
        EXPECT_GE(sheathed - loaded, late);
        run(16);
        EXPECT_FALSE(inBook("ARCHETYPE", "ARCHETYPE_YELLOWTRIGONCOLLECTED")) << "not before 16.5 s";
        // Brings the clock from 16 s to 17.5 s, across the 16.5 s mark.
        run(1.5);
        EXPECT_TRUE(inBook("ARCHETYPE", "ARCHETYPE_YELLOWTRIGONCOLLECTED"));
        EXPECT_TRUE(lyrecast::getStats(rt())->isTriangleCompleted("mountainmeadow"));
        EXPECT_TRUE(engine->platform().isAchievementUnlocked("ACHIEVEMENT_FIRST_TRIGON"));
        EXPECT_GE(rt().currentTime() - sheathed, 16.5);
    }
}

}  // namespace
