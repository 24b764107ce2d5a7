// The cabin's song-mode lesson, its tadpole gourd and the megatome lesson on
// a test scene named "cabin": every node 0 to 53 hangs off node 9, so a
// walk aimed at a node reaches it unless a ghost has closed it; the ghosts,
// tadpoles, glows, captions and the gold gourd with its two ranges stand as
// in the cabin. Song mode is switched through the scene's LyrecastMode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestPaths.h"
#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/NodeGraph.h"
#include "engine/Scene.h"
#include "engine/TempDir.h"
#include "game/characters/ArchetypeGhost.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/songmagic/Gourd.h"
#include "game/story/DialogStarter.h"
#include "game/story/Inventory.h"
#include "game/story/Storyteller.h"
#include "scenes/Scenes.h"
#include "scenes/cabin/CabinLessons.h"
#include "scenes/cabin/GourdGlow.h"
#include "scenes/cabin/Tadpole.h"
#include "scenes/cabin/TutorialText.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/MegatomeTutorial.h"
#include "scenes/shared/WeatherStarters.h"
#include "tests/scenes/shared/OwnScenesRig.h"

using namespace lyrecast;
using json = nlohmann::json;

namespace {

// Builds the scene as a json value and returns its text for addScene. Entities that differ much
// come from one parsed literal; captions, ghosts and stage actions, which differ mainly in name or
// place, are added in loops. The tests below look up names such as leftTadpole, gourd and
// TapAndHold, so a renamed entity must be renamed there too.
std::string lessonScene() {
    json s;
    s["nodes"] = json::array();
    s["edges"] = json::array();
    for (int i = 0; i <= 53; ++i) {
        // Node i stands at x = 20 * i - 500, with y 30 for odd nodes and 0 for even ones: node 3
        // at (-440, 30), node 46 at (420, 0). Node 9, where TU_Rezuze starts, is set apart at
        // (-320, -100).
        s["nodes"].push_back({{"id", i}, {"position", {20 * i - 500, i == 9 ? -100 : (i % 2) * 30}}});
        // Node 9 gets no edge to itself. With each other node on its own edge from 9, closing one
        // of them cuts off no other.
        if (i != 9) s["edges"].push_back({9, i});
    }
    // Each tadpole's box is given by its top left and bottom right corners: the left one spans x
    // 100 to 200 and y 80 to 160. TadpolesWanderAndSplashBeforeTheLesson repeats these numbers as
    // literals, so change both together.
    s["positions"] = {{"TLMapBoundary", {-700, 500}}, {"BRMapBoundary", {700, -500}},
                      {"gourdFloat1", {300, 150}}, {"gourdFloat2", {260, 170}}, {"gourdFloat3", {340, 190}},
                      {"TLTadpoleLeft", {100, 160}}, {"BRTadpoleLeft", {200, 80}},
                      {"TLTadpoleRight", {200, 160}}, {"BRTadpoleRight", {300, 80}}};
    // TapAndHold starts at alpha 1, unlike the other hidden sprites, so a test that later reads 0
    // has seen the hint fade out and not just its starting value.
    json e = json::parse(R"([
      { "name": "MainCamera", "kind": "camera", "position": [0, 0], "data": { "zoom": 2 } },
      { "name": "TU_RezuzeHalo", "kind": "sprite", "drawOrder": 9, "alpha": 0 },
      { "name": "TU_RezuzeGhost", "kind": "sprite", "drawOrder": 11, "alpha": 0 },
      { "name": "TU_helpText", "kind": "text", "screenSpace": true, "position": [0, 300], "drawOrder": 30 },
      { "name": "TU_EventListener", "kind": "listener" },
      { "name": "TU_Rezuze", "kind": "walker", "speed": 300, "locks": [2, 3, 4], "startNode": 9,
        "hitBox": [-20, 0, 40, 80], "drawOrder": 10, "sheet": "Rezuze", "animation": "standSW" },
      { "name": "TapAndHold", "kind": "sprite", "screenSpace": true, "alpha": 1 },
      { "name": "leftTadpole", "kind": "gadget", "gadget": "fingerfollower", "position": [130, 100, 2],
        "hitBox": [-15, -15, 30, 30], "drawOrder": 6 },
      { "name": "rightTadpole", "kind": "gadget", "gadget": "fingerfollower", "position": [230, 100, 2],
        "hitBox": [-15, -15, 30, 30], "drawOrder": 6 },
      { "name": "leftTadpoleSpot", "kind": "sprite", "alpha": 0 },
      { "name": "rightTadpoleSpot", "kind": "sprite", "alpha": 0 },
      { "name": "tadpoleGlow1", "kind": "sprite", "alpha": 0, "data": { "fadeNearAlpha": 0.7 } },
      { "name": "tadpoleGlow2", "kind": "sprite", "alpha": 0, "data": { "fadeNearAlpha": 0.7 } },
      { "name": "gourdPosition", "kind": "sprite", "position": [200, 160] },
      { "name": "gourd", "kind": "gadget", "gadget": "gourd", "position": [200, 160], "alpha": 0,
        "hitBox": [-20, -20, 40, 40], "drawOrder": 8, "sheet": "gourd", "animation": "float" },
      { "name": "OTPuzz_spotlight1", "kind": "sprite", "scale": 0 },
      { "name": "OTPuzz_spotInterior1", "kind": "sprite", "scale": 0 },
      { "name": "OTPuzz_spotlight2", "kind": "sprite", "scale": 0 },
      { "name": "OTPuzz_spotInterior2", "kind": "sprite", "scale": 0 }
    ])");
    for (const char* c : {"tadpoleTouchTextLeft", "tadpoleTouchTextRight", "tadpoleDragTextLeft", "tadpoleDragTextRight",
                          "gourdTipTap"})
        e.push_back({{"name", c}, {"kind", "text"}, {"alpha", 0}});
    // The step is added before use, so the ghosts stand at x = -250, -100, 50 and 200. Their hit
    // boxes are 40 wide and do not overlap, so a tap on one cannot land on another.
    int x = -400;
    for (const char* g : {"archetypeLeft", "archetypeRight", "archetypeBottom", "archetypeTop"})
        e.push_back({{"name", g}, {"kind", "sprite"}, {"position", {x += 150, 60}}, {"hitBox", {-20, -10, 40, 60}},
                     {"alpha", 0}});
    s["entities"] = e;
    // The radius is small enough that neither tadpole starts in range: from the gourd at (200,
    // 160) the left one's place (130, 100) is about 92 away and the right one's (230, 100) about
    // 67. A drag ends on the gourd's own position, well inside 12.
    s["ranges"] = {{{"name", "nearTadpole1"}, {"owner", "gourd"}, {"watched", "leftTadpole"}, {"radius", 12}},
                   {{"name", "nearTadpole2"}, {"owner", "gourd"}, {"watched", "rightTadpole"}, {"radius", 12}}};
    // The tests lean on this half second: 0.2 s after the bottom ghost's story ends tutorialStart
    // must still be running, and 1 s later it must be over. Changing the duration means changing
    // those waits.
    const json wait = {{"duration", 0.5}, {"elements", {{{"type", "wait"}, {"duration", 0.5}}}}};
    for (const char* a : {"tutorialStart", "tutorialEnd", "tutorialTextIn", "tutorialTextOut", "tadpoleSpotIn",
                          "tadpoleSpotOut"})
        s["actions"][a] = wait;
    s["actions"]["gourdGlowFade"] = {
        {"duration", 0.3},
        {"elements", {{{"type", "fade"}, {"duration", 0.3}, {"params", {{"name", "alpha"}, {"alpha", 1}}}}}}};
    return s.dump();
}

// One engine serves a whole test, however many times the scene is loaded. Its log and the opened
// counter run on across loads, so a test that loads more than once compares a count with one taken
// earlier.
struct LessonRig : ownscenes::OwnScenesRig {
    // Filled in by loadLesson's quest handler; null until a lesson has been loaded.
    std::shared_ptr<StarterCallbacks> lesson;
    // Counts calls of the lesson's megatome slot. Nothing in the rig sets it back to 0.
    int opened = 0;

    // No scene is loaded here: a test first chooses its quests through onQuests, then loads, by
    // itself or through loadLesson.
    void SetUp() override {
        OwnScenesRig::SetUp();
        addScene("cabin", lessonScene());
        registerCabinLessons(registry);
        makeEngine();
    }
    // The song-mode lesson over the hidden gourd and a storm of its own
    // (none under a clear sky).
    void loadLesson(std::shared_ptr<WeatherStorm> storm = std::make_shared<WeatherStorm>()) {
        // Loading the scene runs this handler, so it has to be stored before load is called. It
        // holds its own shared pointer to the storm, which therefore outlives loadLesson's
        // parameter.
        onQuests = [this, storm](Runtime& r, QuestManager& m) {
            if (storm) m.set("Storm", storm);
            // The puzzle with the gourd is started first, then the lesson that waits for that
            // gourd's catch.
            r.callStarter<void>("startHidingGourd", m);
            lesson = r.callStarter<std::shared_ptr<StarterCallbacks>>("startLyrecastTutorial", m);
            // The megatome lesson forwards an accepted use of the item to this slot, so the
            // counter shows which uses got through and which were held back.
            lesson->set(megatome::kOpenSlot, CallbackRoutine([this](const CallbackArgs&) { ++opened; }));
        };
        load();
    }
    void load() {
        engine->loadScene("cabin");
        run(0.5);
    }
    LyrecastMode& mode() { return *LyrecastMode::of(rt()); }
    // Dereferenced without a check: it needs a load whose quests started the lesson. The state
    // belongs to the current runtime, so ask for it again after another load and keep no reference
    // across one.
    cabin::Lesson& lessonState() { return *cabin::CabinLessonState::of(rt()).lesson; }
    // The space after the path closes the name, so counting a sound that ends in 1 does not also
    // count one that ends in 10.
    int sounds(const std::string& path) { return countPrefix("sound", "play " + path + " "); }
    // A walk aimed at the node, told to the end of the story it leads to.
    void walkAndHear(int node, ArchetypeGhost* ghost) {
        // The story is not paged through: once the walk has had 6 s to reach the ghost, the
        // story's onDone is called directly, and a further second lets its consequences play out.
        // With a null ghost, or one that has no story, this is just a walk.
        hero->doAutowalkToNode(node, nullptr);
        run(6);
        if (ghost && ghost->talkStarter() && ghost->talkStarter()->story) {
            safeCall(ghost->talkStarter()->story->onDone);
            run(1);
        }
    }
    ArchetypeGhost& ghost(int i) { return *lessonState().ghosts[i]; }
    // Presses the tadpole, drags it to the gourd's spot and lets go.
    void drag(const std::string& tadpole) {
        zorv::InputDriver& in = engine->input();
        // The tadpole swims about, so the press aims at where it is now, and its position is read
        // again two frames later as the start of the drag.
        in.press(0, in.worldToScreen(scene().get(tadpole).worldPosition()));
        frames(2);
        const zorv::Vector3 to = scene().get("gourd").worldPosition();
        const zorv::Vector3 from = scene().get(tadpole).worldPosition();
        // Ten equal moves, one a frame, with the last exactly on the gourd. From (130, 100) to
        // (200, 160) each step would be (7, 6).
        for (int i = 1; i <= 10; ++i) {
            in.move(0, in.worldToScreen(from + (to - from) * (i / 10.0)));
            frames(1);
        }
        in.release(0);
        frames(2);
    }
};

}  // namespace

namespace {

using cabin::kBottom;
using cabin::kLeft;
using cabin::kRight;
using cabin::kTop;

// Each row loads the scene anew, so the walk starts from node 9 with the ghosts back at their
// posts. The last load, with no walk, checks which nodes are closed at the start.
TEST_F(LessonRig, EachGhostTurnsAWalkAtItsPathsIntoItsTalk) {
    struct Case {
        int target;
        int ghost;     // -1: the walk passes
        int talkedAt;  // where she ends up
        const char* dialog;
    };
    // Two targets are tried for each side ghost, and both must end at the same node: 3 and 0 at
    // 46, 37 and 31 at 35. An empty dialog marks a walk that must simply arrive.
    const Case cases[] = {
        {3, kLeft, 46, cabin::kGhostDialog},  {0, kLeft, 46, cabin::kGhostDialog},
        {37, kRight, 35, cabin::kGhostDialog}, {31, kRight, 35, cabin::kGhostDialog},
        {15, -1, 15, ""},  // the top ghost waits for the lesson
        {20, -1, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        loadLesson();
        // The log still holds the earlier rows' stories. Without this reading the second row would
        // count 2 tellings of the ghosts' dialog instead of 1.
        const int before = *c.dialog ? stories(c.dialog) : 0;
        hero->doAutowalkToNode(c.target, nullptr);
        run(6);
        EXPECT_EQ(hero->currentNode, c.talkedAt);
        if (*c.dialog) {
            EXPECT_EQ(stories(c.dialog) - before, 1);
        }
    }
    loadLesson();
    for (auto [i, node] : {std::pair{kLeft, 7}, std::pair{kRight, 36}, std::pair{kBottom, 41}})
        EXPECT_EQ(scene().splineMap().lockGroup(node), ArchetypeGhost::kBlockGroup) << node;
    EXPECT_EQ(scene().splineMap().lockGroup(51), 0) << "the top ghost is not standing yet";
    EXPECT_FALSE(hero->ignoreUnreachable);
    EXPECT_FALSE(hero->doStopLyrecastHint);
}

// Separates two reactions to song mode. The puzzle fades its hint from alpha 1 to 0 whether or not
// the lesson has begun, while the lesson's own effects (its end, the sound, the bar on leaving,
// the ghost's fade) must stay away until it is active.
TEST_F(LessonRig, SongModeBeforeTheBottomGhostHasSpokenChangesNothing) {
    loadLesson();
    mode().setIsInLyrecastMode(true);
    run(1.5);
    EXPECT_FALSE(lessonState().ended);
    EXPECT_EQ(scene().get("TapAndHold").getAlpha(), 0) << "the puzzle's own hint fade";
    EXPECT_TRUE(hero->canStopLyrecastMode);
    EXPECT_EQ(sounds("QOV/Lyrecast/Select"), 0);
    EXPECT_FALSE(scene().get("archetypeBottom").isFading());
    EXPECT_EQ(ghost(kBottom).thread().playing(), std::vector<std::string>{});
}

// One load is carried through the whole chain, and each block relies on the state the one before
// it left, so the blocks cannot be reordered. Stories are ended by calling onDone, and the gourd
// is caught by calling onCollected.
TEST_F(LessonRig, TheLessonRunsFromTheBottomGhostToTheGourdAndHandsOverToTheMegatome) {
    loadLesson();
    // The bottom ghost bars no path: she talks to it by a double tap on it.
    doubleTap(at("archetypeBottom"));
    run(6);
    ASSERT_NE(ghost(kBottom).talkStarter(), nullptr);
    EXPECT_EQ(hero->currentNode, 8);
    EXPECT_FALSE(lessonState().active) << "not before the story's end";
    safeCall(ghost(kBottom).talkStarter()->story->onDone);
    // Short enough to stay inside the 0.5 s of tutorialStart, so that the held hero and the locked
    // song mode can still be seen.
    run(0.2);
    ASSERT_EQ(stories(cabin::kSongLessonDialog), 1);
    ASSERT_TRUE(lessonState().active);
    EXPECT_FALSE(hero->userControl) << "tutorialStart holds her";
    EXPECT_FALSE(mode().canActivateMode());
    run(1);  // tutorialStart ends
    EXPECT_TRUE(mode().canActivateMode()) << "song mode unlocked";
    EXPECT_TRUE(hero->onlyLyrecast);
    EXPECT_TRUE(hero->userControl);
    EXPECT_EQ(scene().splineMap().lockGroup(36), 0) << "the right ghost has gone";
    EXPECT_EQ(scene().splineMap().lockGroup(51), ArchetypeGhost::kBlockGroup) << "the top ghost stands";
    // The same target as in the first test, where she arrived at 15. Now that the top ghost
    // stands, the walk ends at 13 instead.
    walkAndHear(15, &ghost(kTop));
    EXPECT_EQ(hero->currentNode, 13) << "the top ghost's talk";

    // No frame runs between the switch and the checks: the lesson has to respond within the call
    // itself.
    mode().setIsInLyrecastMode(true);
    EXPECT_TRUE(lessonState().ended);
    EXPECT_FALSE(hero->onlyLyrecast);
    EXPECT_FALSE(hero->canStopLyrecastMode) << "no leaving song mode until the gourd";
    EXPECT_EQ(sounds("QOV/Lyrecast/Select"), 1);
    EXPECT_EQ(ghost(kBottom).thread().playing(), std::vector<std::string>{ArchetypeGhost::kFadeOutAction});
    mode().setIsInLyrecastMode(false);
    mode().setIsInLyrecastMode(true);
    EXPECT_EQ(sounds("QOV/Lyrecast/Select"), 1) << "the first start only";

    // The gourd caught: the ghosts go, the megatome ghost stands on the left.
    safeCall(manager->get<Gourd>("Gourd")->onCollected);
    for (int node : {36, 41, 51}) EXPECT_EQ(scene().splineMap().lockGroup(node), 0) << node;
    EXPECT_TRUE(hero->canStopLyrecastMode);
    ASSERT_NE(lessonState().megatome, nullptr);
    MegatomeLesson& megatome = MegatomeLesson::of(rt());
    ASSERT_NE(megatome.ghost, nullptr);
    EXPECT_EQ(megatome.ghost->entityName(), "archetypeLeft");
    EXPECT_EQ(scene().splineMap().lockGroup(7), ArchetypeGhost::kBlockGroup);
    Inventory* bag = manager->get<Inventory>(kInventoryEntity);
    // The item is used at three points: before the ghost's story (the count stays 0), after it (1)
    // and once more (still 1). The other item in between shows that the name is checked.
    safeCall(bag->onUseItem, std::string(megatome::kItem));
    EXPECT_EQ(opened, 0) << "before the megatome ghost's story the megatome does nothing";
    // Node 3 led to the left ghost's talk in the first test. The megatome ghost has taken over
    // that ghost's entity and closes node 7 again, so the same walk now leads to its story.
    walkAndHear(3, megatome.ghost.get());
    EXPECT_EQ(stories(megatome::kDialog), 1);
    EXPECT_TRUE(getStats(rt())->canOpenMegatome());
    safeCall(bag->onUseItem, std::string("otherItem"));
    EXPECT_EQ(opened, 0);
    safeCall(bag->onUseItem, std::string(megatome::kItem));
    EXPECT_EQ(opened, 1) << "forwarded to the song-mode lesson's slot";
    EXPECT_TRUE(hero->ignoreUnreachable);
    EXPECT_EQ(scene().splineMap().lockGroup(7), 0);
    safeCall(bag->onUseItem, std::string(megatome::kItem));
    EXPECT_EQ(opened, 1) << "later uses do nothing here";
}

// The lesson waits only for its gourd: under a storm the gourd's catch ends
// the lightning; under a clear sky (no storm registered, as once the meadow's
// trigon is won) the lesson still starts and hands over to the megatome.
TEST_F(LessonRig, TheGourdsCatchEndsTheStormWhereOneRagesAndTheLessonNeedsNone) {
    for (const bool raging : {true, false}) {
        SCOPED_TRACE(raging ? "storm" : "clear sky");
        // Left null for the clear sky, in which case loadLesson registers no storm at all.
        std::shared_ptr<WeatherStorm> storm;
        if (raging) storm = std::make_shared<WeatherStorm>();
        ASSERT_NO_THROW(loadLesson(storm));
        ASSERT_NE(lesson, nullptr);
        if (raging) {
            // The emitter is made from the loaded scene's runtime, so this has to follow
            // loadLesson. Checking that it is armed first gives the later check its meaning: the
            // catch is what disarms it.
            storm->emitters.push_back(sceneEmitters(rt()).make("lightningStorm"));
            storm->emitters.back()->start();
            ASSERT_TRUE(storm->emitters.back()->armed());
        }
        safeCall(manager->get<Gourd>("Gourd")->onCollected);
        ASSERT_NE(lessonState().megatome, nullptr);
        if (raging) {
            EXPECT_FALSE(storm->emitters.back()->armed()) << "the lightning ends with the gourd";
        }
    }
}

// ---------------------------------------------------------------- tadpoles

TEST_F(LessonRig, TadpolesWanderAndSplashBeforeTheLesson) {
    // Only the idle swim is started, so no puzzle stands behind the tadpoles.
    onQuests = [](Runtime& r, QuestManager& m) { r.callStarter<void>("startNonInteractiveTadpoles", m); };
    load();
    auto& left = scene().getAs<zorv::FingerFollower>("leftTadpole");
    EXPECT_TRUE(left.isWandering());
    EXPECT_EQ(left.getAlpha(), 1);
    const int before = sounds("QOV/other/fx/waterWalking");
    // With at most 10 s between splashes, each tadpole has splashed by 10 s and again by 20 s,
    // which makes 4 for the two, with a second to spare.
    run(21);
    EXPECT_GE(sounds("QOV/other/fx/waterWalking") - before, 4) << "two tadpoles, a splash every 4 to 10 s each";
    const zorv::Vector3 at = left.getPosition();
    EXPECT_TRUE(at.x >= 100 && at.x <= 200 && at.y >= 80 && at.y <= 160);
    // Pressing one does nothing: it has no puzzle.
    zorv::InputDriver& in = engine->input();
    in.press(0, in.worldToScreen(left.worldPosition()));
    frames(2);
    EXPECT_FALSE(left.isFollowingFinger()) << "outside song mode";
    in.release(0);
}

// The gourd still hidden and the lesson not begun: a quest runs both
// starters in one scene load, in either order. They share the puzzle's two
// tadpoles (none is made twice, none is freed while its splash timer runs):
// the pair splashes idly and stays the puzzle's.
TEST_F(LessonRig, BothTadpoleStartersShareOnePairInEitherOrder) {
    for (bool puzzleFirst : {true, false}) {
        SCOPED_TRACE(puzzleFirst ? "the puzzle first" : "the idle swim first");
        onQuests = [puzzleFirst](Runtime& r, QuestManager& m) {
            r.callStarter<void>(puzzleFirst ? "startHidingGourd" : "startNonInteractiveTadpoles", m);
            r.callStarter<void>(puzzleFirst ? "startNonInteractiveTadpoles" : "startHidingGourd", m);
        };
        load();
        cabin::HidingGourd& p = *cabin::CabinLessonState::of(rt()).puzzle;
        ASSERT_TRUE(p.left && p.right && p.gourd);
        // Kept only to compare addresses: after 21 s of splashing the puzzle must still hold the
        // very same two objects.
        const cabin::Tadpole* left = p.left.get();
        const cabin::Tadpole* right = p.right.get();
        const int before = sounds("QOV/other/fx/waterWalking");
        run(21);
        EXPECT_EQ(p.left.get(), left);
        EXPECT_EQ(p.right.get(), right);
        EXPECT_GE(sounds("QOV/other/fx/waterWalking") - before, 4) << "the idle splashes of both";
    }
}

// Starts the hidden gourd without the song-mode lesson, so what song mode changes here is the
// puzzle's doing. puzzle() needs a load first and gives the state of the latest one.
struct PuzzleRig : LessonRig {
    cabin::HidingGourd& puzzle() { return *cabin::CabinLessonState::of(rt()).puzzle; }
    void loadPuzzle() {
        onQuests = [](Runtime& r, QuestManager& m) { r.callStarter<void>("startHidingGourd", m); };
        load();
    }
};

TEST_F(PuzzleRig, OutsideSongModeAPressDoesNothing) {
    loadPuzzle();
    // The full gesture, ending on the gourd, that brings a tadpole home in song mode. Here it must
    // leave no trace: no selection, no touch, no count and no glow.
    drag("leftTadpole");
    EXPECT_FALSE(puzzle().left->selected);
    EXPECT_FALSE(puzzle().touchedLeft);
    EXPECT_FALSE(scene().getAs<zorv::FingerFollower>("leftTadpole").isFollowingFinger());
    EXPECT_EQ(puzzle().collected, 0);
    EXPECT_EQ(puzzle().glow1->getStateName(), std::optional<std::string>("Inactive"));
}

TEST_F(PuzzleRig, BothTadpolesHomeInEitherOrderRevealTheGoldGourd) {
    struct Case {
        const char* first;
        const char* second;
    };
    for (const Case c : {Case{"leftTadpole", "rightTadpole"}, Case{"rightTadpole", "leftTadpole"}}) {
        SCOPED_TRACE(c.first);
        loadPuzzle();
        // The sound's number follows the order of arrival, not the side: whichever tadpole is home
        // first plays 1. Both are counted from here because the second pass finds the first pass's
        // entries in the same log.
        const int one = sounds(std::string(cabin::kCollectedSound) + "1");
        const int two = sounds(std::string(cabin::kCollectedSound) + "2");
        mode().setIsInLyrecastMode(true);
        run(3);
        EXPECT_TRUE(puzzle().signalled);
        drag(c.first);
        run(1);
        EXPECT_EQ(sounds(std::string(cabin::kCollectedSound) + "1") - one, 1);
        EXPECT_EQ(puzzle().gourd->state, "hidden") << "not before both";
        // The left tadpole goes with glow1 and the right with glow2, so the second pass checks the
        // right one and glow2.
        cabin::Tadpole& first = std::string(c.first) == "leftTadpole" ? *puzzle().left : *puzzle().right;
        EXPECT_TRUE(first.captured);
        EXPECT_EQ((std::string(c.first) == "leftTadpole" ? puzzle().glow1 : puzzle().glow2)->getStateName(),
                  std::optional<std::string>("Done"));
        drag(c.second);
        run(1);
        EXPECT_EQ(sounds(std::string(cabin::kCollectedSound) + "2") - two, 1);
        EXPECT_TRUE(puzzle().revealed);
        run(4);
        EXPECT_EQ(puzzle().gourd->state, "floating") << "appeared";
        EXPECT_FALSE(puzzle().left->isActive);
        EXPECT_FALSE(puzzle().right->isActive);
        // Further entries play the second sound again, and the hint stays away.
        safeCall(puzzle().gourd->onInRange, std::string("nearTadpole1"), zorv::Vector3{});
        EXPECT_EQ(sounds(std::string(cabin::kCollectedSound) + "2") - two, 2);
        // The counterpart of the next test's ending: there the gourd is still hidden and leaving
        // song mode brings the hint back to alpha 1, here it stays at 0.
        mode().setIsInLyrecastMode(false);
        run(1.5);
        EXPECT_EQ(scene().get("TapAndHold").getAlpha(), 0) << "revealed: leaving song mode no longer shows it";
    }
    EXPECT_EQ(getStats(rt())->data().get("stars").get("cabin").stringOr(""), "gold");
}

TEST_F(PuzzleRig, ThePickedTadpoleHasTheSpotlightTheGlowAndTheDragCaption) {
    loadPuzzle();
    mode().setIsInLyrecastMode(true);
    run(5.5);
    EXPECT_TRUE(puzzle().touchLeft->active) << "the left one first";
    EXPECT_FALSE(puzzle().touchRight->active);
    zorv::InputDriver& in = engine->input();
    // The right tadpole is pressed although the left one's caption is showing, so the glow and the
    // drag caption must follow the pick and not the default side.
    in.press(0, in.worldToScreen(scene().get("rightTadpole").worldPosition()));
    frames(2);
    EXPECT_TRUE(puzzle().right->selected);
    EXPECT_TRUE(scene().getAs<zorv::FingerFollower>("rightTadpole").isFollowingFinger());
    EXPECT_EQ(puzzle().glow2->getStateName(), std::optional<std::string>("Active"));
    // Just past the caption's one-second delay. The half second run after these checks lets the
    // glow finish its fade before it is asked for its near alpha.
    run(1.2);
    EXPECT_TRUE(puzzle().dragRight->active) << "the picked side's drag caption a second later";
    EXPECT_FALSE(puzzle().dragLeft->active);
    run(0.5);
    EXPECT_TRUE(scene().get("tadpoleGlow2").fadesNear()) << "the fade to the near alpha done";
    EXPECT_EQ(scene().get("tadpoleGlow2").getFollow(), "rightTadpole");
    // Leaving song mode while dragging lets go of it.
    mode().setIsInLyrecastMode(false);
    EXPECT_FALSE(puzzle().right->selected);
    EXPECT_FALSE(scene().getAs<zorv::FingerFollower>("rightTadpole").isFollowingFinger());
    in.release(0);
    run(1.5);
    EXPECT_EQ(scene().get("TapAndHold").getAlpha(), 1) << "hidden gourd: the hint comes back";
}

}  // namespace

namespace {

// The real cabin on the prepared saves whose hero comes in from a hidden
// gourd's road before the song-mode lesson: both tadpole starters run in one
// load. It used to free a tadpole whose splash timer then ran (some 13 s in).
TEST(CabinOnPreparedSaves, TheCabinPlaysOnWithBothTadpoleStarters) {
    for (const char* name : {"meadowsheep", "trunks", "birds"}) {
        SCOPED_TRACE(name);
        // Declared before the engine, so the folder is removed only after the engine is gone. The
        // save is copied into it and the engine is given the copy's path, which keeps the prepared
        // save out of the game's reach.
        testutil::TempDir dir;
        std::ifstream in(std::string(LYRECAST_DATA_DIR) + "/saves/" + name + ".json");
        std::stringstream text;
        text << in.rdbuf();
        zorv::EngineOptions options;
        options.dataDir = LYRECAST_DATA_DIR;
        options.savePath = dir.write("save.json", text.str());
        // The script factory is made from this registry, which is declared before the engine and
        // so outlives it.
        GameRegistry registry;
        registerGame(registry);
        zorv::Engine engine(options);
        engine.setScriptFactory(makeScriptFactory(registry));
        engine.loadScene("cabin");
        // Long enough for two splashes from each tadpole at the longest gap of 10 s, which gives
        // the 4 expected below.
        ASSERT_NO_THROW(engine.runFor(20));
        EXPECT_EQ(engine.sceneName(), "cabin");
        int splashes = 0;
        // rfind with position 0 can match only at the start of the line, so this counts lines that
        // begin with the splash sound's play entry.
        for (const std::string& line : engine.log().texts("sound"))
            splashes += line.rfind("play QOV/other/fx/waterWalking ", 0) == 0 ? 1 : 0;
        EXPECT_GE(splashes, 4);
    }
}

}  // namespace
