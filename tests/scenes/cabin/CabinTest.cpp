// The cabin as the game plays it, its starters called by a quest of the
// test's own: the woodcutter's music steps, the controls captions, the rock
// girl, the exits and the start's own pieces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/adventure/TutorialText.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/cabin/Cabin.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;

// Plays the cabin scene through a small quest of the fixture's own and checks what its callbacks
// do to music, characters, captions, exits and the logbook. Each test fills `visit` with starter
// calls and then loads the scene; the quest stores its manager and puts a setup slot that runs
// `visit`. After that the tests fire callbacks such as onNode or onStoryDone directly, or let
// frames pass, and read states, texts and volumes back. The order matters: `visit` before the
// load, and hero() or woodcutter() only after it, since they go through `manager`.
struct Cabin : scenerig::SceneRig {
    // Null until the quest callback first runs, and replaced at each later run; hero() and
    // woodcutter() dereference it without a check.
    QuestManager* manager = nullptr;
    std::function<void(QuestManager&)> visit;  // the starters of this visit

    void SetUp() override {
        SceneRig::SetUp();
        // The well's quest claims the cabin's well at every visit; its starters are not this test's.
        registry.removeQuest(lyrecast::kUnwellWellQuest);
        registry.addQuest("CabinVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                               QuestManager& m) {
                              // Stored for whatever scene is being set up, before the cabin check,
                              // so it is there even when no `visit` is set.
                              manager = &m;
                              // Calling an empty std::function throws, so a test without a `visit`
                              // gets no slot at all.
                              if (scene == lyrecast::kCabinScene && visit)
                                  s["visit"] = zorv::Fn<void()>([this, &m] { visit(m); });
                          }));
        // The saved list names the quests in play; it has to be in the save before a test loads
        // the cabin.
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "CabinVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    // The argument types are deduced from the call and passed on as they are: a bare literal would
    // travel as const char*, so callers wrap story names in std::string.
    template <class... Args>
    static void call(QuestManager& m, const char* starter, Args... args) {
        m.runtime().callStarter<void>(starter, m, args...);
    }
    // The woodcutter chopping (his story once, then ready), with the controls tutorial.
    void withWoodcutter(bool tutorial = false) {
        // Captures `tutorial` by value because the lambda runs at the load, long after this method
        // has returned.
        visit = [tutorial](QuestManager& m) {
            call(m, "startChoppingDedaruva", std::string("DEDARUVA_INTRO_ADV"), true, false);
            if (tutorial) call(m, "startControlsTutorial");
        };
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    lyrecast::TravellerDedaruva& woodcutter() { return *manager->get<lyrecast::TravellerDedaruva>("Dedaruva"); }
    // Fires the arrival callback without moving the hero; her currentNode stays as it was, so
    // tests can jump between distant nodes.
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    // A missing thread and an idle one both give an empty list, so an empty result does not prove
    // that the thread exists.
    std::vector<std::string> playing(const char* thread) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(thread);
        return t ? t->playing() : std::vector<std::string>{};
    }
    bool inBook(const std::string& book, const std::string& id) {
        const zorv::Value entries = lyrecast::getLogbook(*engine).get(book).get("entries");
        // Script tables count from 1, hence the inclusive upper bound; a book without an entries
        // table skips the loop and gives false.
        for (std::size_t i = 1; entries.isTable() && i <= entries.asTable().size(); ++i)
            if (entries.get(i).isString() && entries.get(i).asString() == id) return true;
        return false;
    }
    zorv::Entity& caption() { return scene().get(lyrecast::TutorialText::kEntity); }
    zorv::Entity& screen() { return scene().get("tutorialScreen"); }
};

TEST_F(Cabin, TheWalkToTheDoorStepsTheDarkFluteDownOnlyWhileItPlays) {
    withWoodcutter();
    struct Case {
        int node;
        double volume;
        bool playing;
    };
    // The order counts: node 12 silences the cue but leaves it active, and node 13 then ends it.
    const std::vector<Case> steps = {{3, 0.1, true}, {45, 0.05, true}, {11, 0.01, true}, {12, 0, true}, {13, 0, false}};
    zorv::AudioDriver& audio = engine->audio();
    audio.beginMusicCue("Dark Flute");
    engine->loadScene(lyrecast::kCabinScene);
    EXPECT_DOUBLE_EQ(audio.getMusicVolume(), 0.1);  // the start lowers it
    // Back to full volume, so that the 0.1 expected at node 3 must come from the step and not from
    // the start.
    audio.setMusicVolume(1);
    for (const Case& c : steps) {
        SCOPED_TRACE(c.node);
        arrive(c.node);
        EXPECT_DOUBLE_EQ(audio.getMusicVolume(), c.volume);
        EXPECT_EQ(audio.isCueActive("Dark Flute"), c.playing);
    }

    audio.beginMusicCue("Cabin");
    engine->loadScene(lyrecast::kCabinScene);
    // Still the 0 left by the first walk: under another cue the start leaves the volume alone.
    EXPECT_DOUBLE_EQ(audio.getMusicVolume(), 0);
    // 0.7 matches none of the steps' volumes, so a single step acting under "Cabin" would show.
    audio.setMusicVolume(0.7);
    for (const Case& c : steps) arrive(c.node);
    EXPECT_DOUBLE_EQ(audio.getMusicVolume(), 0.7);
    EXPECT_TRUE(audio.isCueActive("Cabin"));
}

TEST_F(Cabin, TheWoodcutterKeepsChoppingOrGetsReadyAfterHisStory) {
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        visit = [leave](QuestManager& m) {
            call(m, "startChoppingDedaruva", std::string("DEDARUVA_INTRO_ADV"), leave, true);
        };
        engine->loadScene(lyrecast::kCabinScene);
        EXPECT_EQ(woodcutter().getStateName(), "Chopping");
        // Ends the story by its callback alone, so no dialog has to be played through.
        lyrecast::safeCall(woodcutter().onStoryDone);
        EXPECT_EQ(woodcutter().getStateName(), leave ? "GetReady" : "Chopping");
        EXPECT_EQ(logTexts("sound", "play QOV/DedaruvaConversation/chat1").size(), leave ? 2u : 1u);
    }
}

TEST_F(Cabin, TheReadyWoodcutterWaitsByTheFarLogPileToTalk) {
    withWoodcutter();
    engine->loadScene(lyrecast::kCabinScene);
    lyrecast::safeCall(woodcutter().onGotReady);
    EXPECT_EQ(woodcutter().getStateName(), "Travel");
    // Gives him at most 600 frames to walk; if he never gets there the loop ends and the checks
    // below fail instead of hanging.
    for (int i = 0; i < 30 * 20 && woodcutter().getStateName() != "standingTalk"; ++i) frames(1);
    EXPECT_EQ(woodcutter().currentNode, 49);
    EXPECT_EQ(woodcutter().getStateName(), "standingTalk");
    // Under "Dark Flute" her way to the woods sends him on.
    engine->audio().beginMusicCue("Dark Flute");
    arrive(30);
    EXPECT_EQ(woodcutter().getStateName(), "Travel");
}

// The camera caption, the swipe hint and the woodcutter's exit arrows.
TEST_F(Cabin, TheControlsCaptions) {
    withWoodcutter(true);
    engine->loadScene(lyrecast::kCabinScene);
    EXPECT_EQ(caption().getText(), "Tap Dedaruva to talk");

    // The zoom caption shows at node 45 and goes 10 s later, once only.
    arrive(45);
    EXPECT_EQ(screen().getText(), "Pinch to zoom out and see more");
    EXPECT_EQ(playing("tutorialCamera"), std::vector<std::string>{"tutorialIn"});
    // 9.8 s and then 0.4 s bracket the 10 s mark: the fade-in is over at the first check, the
    // fade-out running at the second.
    run(9.8);
    EXPECT_EQ(playing("tutorialCamera"), std::vector<std::string>{});
    run(0.4);
    EXPECT_EQ(playing("tutorialCamera"), std::vector<std::string>{"tutorialOut"});
    run(2);
    // Emptied by hand, so a second showing at node 45 would be seen as text coming back.
    screen().setText("");
    arrive(45);
    EXPECT_EQ(screen().getText(), "");

    // Node 11 ends the camera stage before the caption showed.
    engine->loadScene(lyrecast::kCabinScene);
    arrive(11);
    arrive(45);
    EXPECT_NE(screen().getText(), "Pinch to zoom out and see more");

    // The zoom to level 1: the caption goes; 5 s after its fade the swipe
    // hint shows for 4 s, unless the caption was tapped in between.
    struct Swipe {
        // Whether the caption is clicked after its fade-out, while the wait for the hint is
        // running.
        bool tapped;
        bool hint;
    };
    for (const Swipe& c : std::vector<Swipe>{{false, true}, {true, false}}) {
        SCOPED_TRACE(c.tapped);
        engine->loadScene(lyrecast::kCabinScene);
        arrive(45);
        lyrecast::safeCall(manager->getCamera()->onZoomLevelChanged, 1);
        EXPECT_EQ(playing("tutorialCamera"), std::vector<std::string>{"tutorialOut"});
        run(0.6);  // the fade-out (0.5 s) has ended
        if (c.tapped) lyrecast::safeCall(screen().onClick);
        // The hint is due 0.5 + 5 = 5.5 s after the zoom. This run reaches 0.6 + 4.8 = 5.4 s, just
        // before it, and the next 0.3 s reach 5.7 s, just after.
        run(4.8);
        EXPECT_NE(screen().getText(), "Swipe to look around");
        run(0.3);
        EXPECT_EQ(screen().getText() == "Swipe to look around", c.hint);
        if (!c.hint) continue;
        EXPECT_EQ(playing("tutorialCamera"), std::vector<std::string>{"tutorialIn"});
        // From 5.7 s to 9.7 s after the zoom, just past the hint's end at 5.5 + 4 = 9.5 s, so its
        // fade-out is still playing.
        run(4);
        EXPECT_EQ(playing("tutorialCamera"), std::vector<std::string>{"tutorialOut"});
        screen().setText("");
        // Long enough for another 5 s wait, had the hint's fade-out started one as the caption's
        // did.
        run(12);  // the hint's own fades bring no second hint
        EXPECT_EQ(screen().getText(), "");
    }

    // His story: the tap caption goes; 10 s after it the first arrow, by node
    // 27; at node 24 the second, by node 30; at node 30 it goes.
    engine->loadScene(lyrecast::kCabinScene);
    run(2.5);
    lyrecast::safeCall(woodcutter().onStoryStart);
    EXPECT_EQ(playing(lyrecast::TutorialText::kThread), std::vector<std::string>{lyrecast::TutorialText::kOutAction});
    lyrecast::safeCall(woodcutter().onStoryDone);
    // Had this arrival counted, the first arrow would not be found by node 27 below.
    arrive(24);  // too early: nothing
    // 9.9 s stays short of the 10 s delay; the next 0.5 s pass it, and one more second lets the
    // old caption fade before its text is replaced.
    run(9.9);
    EXPECT_NE(caption().getText(), "> >");
    run(0.5);
    run(1);  // after the old caption's fade-out
    EXPECT_EQ(caption().getText(), "> >");
    // The arrow hangs raised off its node, so the test allows that raise plus 0.5 units in the
    // plane. It reads the caption's position at each call and so follows the arrow from node 27 to
    // node 30.
    const auto beside = [&](int node) {
        const zorv::Vector3 d = caption().getPosition() - scene().splineMap().getPosition(node);
        return d.magnitude2d() < lyrecast::TutorialText::kNodeRaise + 0.5;
    };
    EXPECT_TRUE(beside(27));
    run(3);
    arrive(24);
    run(1);
    EXPECT_TRUE(beside(30));
    run(3);
    arrive(30);
    EXPECT_EQ(playing(lyrecast::TutorialText::kThread), std::vector<std::string>{lyrecast::TutorialText::kOutAction});
}

TEST_F(Cabin, TheRockGirlStandsAndSitsAgainAsTheHeroComesAndGoes) {
    visit = [](QuestManager& m) { call(m, "startRockVododAzuz", std::string("GIRL_TONGUES"), false); };
    engine->loadScene(lyrecast::kCabinScene);
    auto& girl = *manager->get<lyrecast::TravellerVododAzuz>("VododAzuz");
    int stood = 0;
    // Replaces the scene's own handler, so the test must put her in the standing state itself; the
    // count shows how often she was told to stand.
    girl.onStand = zorv::Fn<void()>([&] {
        ++stood;
        girl.setStateWithName("StandState", {zorv::Value("SW")});
    });
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(girl.getStateName(), "Sit");
        // The rounds use different nodes: 44 raises her and 16 seats her in the first, 20 and 32
        // in the second.
        arrive(round == 1 ? 44 : 20);
        run(3);
        // Equal to the round number, so each approach calls onStand exactly once.
        EXPECT_EQ(stood, round);
        EXPECT_EQ(girl.getStateName(), "Stand");
        arrive(round == 1 ? 16 : 32);
        EXPECT_EQ(girl.getStateName(), "Sit");
    }
}

TEST_F(Cabin, TheExitsLeadToTheMeadowTheWoodsAndTheEstate) {
    struct Case {
        int node;
        const char* scene;
    };
    for (const Case& c : std::vector<Case>{{1, "mountainmeadow"}, {30, "upslopewoods1"}, {50, "estate"}}) {
        SCOPED_TRACE(c.scene);
        // Reset for each exit, so that the walk before it cannot decide where she enters this
        // time.
        engine->persistence().common().set("enterNode", 0);
        engine->loadScene(lyrecast::kCabinScene);
        run(3);
        hero().doAutowalkToNode(c.node, nullptr);
        // Asks for the current scene anew at each frame, as the exit replaces it; 900 frames are
        // the limit for a walk that never leaves.
        for (int i = 0; i < 30 * 30 && scene().name() == lyrecast::kCabinScene; ++i) frames(1);
        EXPECT_EQ(scene().name(), c.scene);
    }
}

TEST_F(Cabin, SheepGrazeAndTheGroveThoughtsGoToTheLogbook) {
    visit = [](QuestManager& m) {
        call(m, "startSomeSheep");
        call(m, "startTrigonGroveThoughts");
    };
    engine->loadScene(lyrecast::kCabinScene);
    // All eight sheep exist in the scene, but the starter leaves only the first five visible.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(scene().get("sheep" + std::to_string(i)).getAlpha(), i <= 5 ? 1 : 0) << i;
    // Checked before the arrival too, so the entry must come from node 9 and not from the load.
    EXPECT_FALSE(inBook("ARCHETYPE", "ARCHETYPE_TRIGONGROVE"));
    arrive(9);
    EXPECT_TRUE(inBook("ARCHETYPE", "ARCHETYPE_TRIGONGROVE"));
}

}  // namespace
