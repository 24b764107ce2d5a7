// The cabin's inside as the game plays it, its starters called by a quest of
// the test's own: the start, the chairs and their sitters, the first
// chapter's end on the song clock, the dream chairs, waking, the dream and the
// unconscious hero.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "engine/Particles.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Walker.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/SitNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Rhythm.h"
#include "scenes/estate/Estate.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;

struct Estate : scenerig::SceneRig {
    // What the test's quest does in the estate's start.
    std::function<void(QuestManager&)> visit;
    QuestManager* manager = nullptr;

    void SetUp() override {
        SceneRig::SetUp();
        registry.addQuest("EstateVisit", lyrecast::Quest([this](const std::string& scene, SetupSlots& s,
                                                                QuestManager& m) {
                              if (scene != lyrecast::kEstateScene) return;
                              manager = &m;
                              if (visit) s["visit"] = zorv::Fn<void()>([this, &m] { visit(m); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "EstateVisit"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
    }
    // She is already inside (no entrance walk through the door).
    std::size_t mark = 0;  // the log's length at the last load: the counts below start there
    void load() {
        mark = engine->log().lines().size();
        engine->persistence().common().set("enterNode", -1);
        engine->loadScene(lyrecast::kEstateScene);
        run(0.5);
    }
    template <class R = void, class... A>
    R call(QuestManager& m, const char* starter, A... args) {
        return m.runtime().callStarter<R>(starter, m, args...);
    }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    void arrive(int n) { lyrecast::safeCall(hero().onNode, n, hero().currentNode); }
    zorv::Vector3 node(int id) { return scene().splineMap().getPosition(id); }
    int since(const std::string& channel, const std::string& prefix) {
        int n = 0;
        const auto& lines = engine->log().lines();
        for (std::size_t i = mark; i < lines.size(); ++i)
            if (lines[i].channel == channel && lines[i].text.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    int sounds(const std::string& path) { return since("sound", "play " + path); }
    int storiesOf(const std::string& dialog) { return since("log", "Starting story: " + dialog); }
    std::vector<std::string> playing(const char* thread) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(thread);
        return t ? t->playing() : std::vector<std::string>{};
    }
    bool playingHas(const char* thread, const std::string& action) {
        for (const auto& a : playing(thread))
            if (a == action) return true;
        return false;
    }
    zorv::Spinner& record() { return scene().getAs<zorv::Spinner>("record"); }
    double songState() { return engine->audio().getParameter("songState"); }
    std::optional<double> firstTime(const std::string& channel, const std::string& prefix) {
        auto t = logTimes(channel, prefix);
        if (t.empty()) return std::nullopt;
        return t.front();
    }
    // The log from a line on, for a failure's message.
    std::string logFrom(std::size_t from) {
        std::string out;
        const auto& lines = engine->log().lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            out += std::to_string(lines[i].time) + " " + lines[i].channel + " " + lines[i].text + "\n";
        return out;
    }
    double lines0Time(std::size_t from) { return engine->log().lines().at(from).time; }
    // Taps the story's more button until the story has closed.
    void tapThroughStory(int pages) {
        for (int i = 0; i < pages; ++i) {
            run(1.5);
            const zorv::Vector3 p = scene().get("ST_more").worldPosition();
            const zorv::Platform& platform = engine->platform();
            const zorv::Vector3 at{p.x + platform.screenWidth() / 2.0, platform.screenHeight() / 2.0 - p.y, 0};
            engine->input().press(0, at);
            engine->frame();
            engine->input().release(0, at);
            engine->frame();
        }
        run(1.5);
    }
};

// ------------------------------------------------------------------ start

TEST_F(Estate, TheStartSeatsTheCameraMakesTheInterestsAndTheExit) {
    for (const char* cue : {"Dark Flute", "Cabin"}) {
        SCOPED_TRACE(cue);
        engine->audio().beginMusicCue(cue);
        load();
        EXPECT_EQ(engine->audio().isMusicFading(), std::string(cue) == "Dark Flute");
        EXPECT_EQ(manager->getCamera()->zoomLevel(), 2);
        EXPECT_FALSE(manager->getCamera()->sceneZoomable) << "no pinch zoom indoors";
        EXPECT_TRUE(manager->has("RecordInterest"));
        EXPECT_TRUE(manager->has("HearthInterest"));
        engine->audio().stopMusic();
    }
}

// ------------------------------------------------------- chairs and sitters

struct SitterCase {
    const char* starter;
    const char* key;
    int talkingState;  // "songState" while a story runs under UnsettledMood
};

const SitterCase kSitters[] = {
    {"startLeftDedaruvaChair", "dedaruvaStoodUp", 2},
    {"startRightChairVododAzuz", "vododazuzStoodUp", 3},
};

// The greeting at node 1 comes once per save: the woodcutter waves, the girl
// stands up and sits again 4 s later; a second arrival and a second visit do
// nothing.
TEST_F(Estate, TheSittersGreetTheHeroOncePerSave) {
    for (const SitterCase& c : kSitters) {
        SCOPED_TRACE(c.starter);
        const std::string starter = c.starter;
        visit = [this, starter](QuestManager& m) { call(m, starter.c_str(), std::string("FIXTURE_TALK")); };
        load();
        engine->persistence().root().set(c.key, zorv::Value());
        auto greeted = [&] {
            if (starter == "startLeftDedaruvaChair")
                return playingHas("DedAruva", "Dedaruva_sitNoticeLoop");
            return scene().get("TSG_VododAzuz").getAnimation().find("tositting") == std::string::npos &&
                   playingHas("TravellerVododAzuz", "TSG_animation");
        };
        run(4);  // the girl has sat down
        EXPECT_FALSE(greeted());
        arrive(1);
        EXPECT_TRUE(greeted());
        EXPECT_TRUE(engine->persistence().root().get(c.key).asBool());
        if (starter == "startRightChairVododAzuz") {
            auto* girl = manager->get<lyrecast::TravellerVododAzuz>("VododAzuz");
            run(4.1);
            EXPECT_EQ(girl->getStateName(), std::optional<std::string>("Sit")) << "she sits again 4 s later";
        }
        run(4);
        arrive(1);
        EXPECT_FALSE(greeted()) << "a second arrival";
        load();
        run(4);
        arrive(1);
        EXPECT_FALSE(greeted()) << "a second visit of the save";
        engine->persistence().root().set(c.key, zorv::Value());
    }
}

// "songState" follows a sitter's stories only while "UnsettledMood" plays.
TEST_F(Estate, ASittersStorySetsTheSongStateOnlyUnderTheUnsettledMood) {
    for (const SitterCase& c : kSitters)
        for (const char* cue : {"UnsettledMood", "Cabin", ""}) {
            SCOPED_TRACE(std::string(c.starter) + " under '" + cue + "'");
            const std::string starter = c.starter;
            visit = [this, starter](QuestManager& m) { call(m, starter.c_str(), std::string("FIXTURE_TALK")); };
            engine->audio().stopMusic();
            if (*cue) engine->audio().beginMusicCue(cue);
            load();
            engine->audio().setMusicParam("songState", 7);
            const bool unsettled = std::string(cue) == "UnsettledMood";
            if (starter == "startLeftDedaruvaChair") {
                auto* w = manager->get<lyrecast::TravellerDedaruva>("Dedaruva");
                w->onStoryStart();
                EXPECT_DOUBLE_EQ(songState(), unsettled ? c.talkingState : 7);
                lyrecast::safeCall(w->onStoryDone);
            } else {
                auto* g = manager->get<lyrecast::TravellerVododAzuz>("VododAzuz");
                lyrecast::safeCall(g->onStoryStart);
                EXPECT_DOUBLE_EQ(songState(), unsettled ? c.talkingState : 7);
                lyrecast::safeCall(g->onStoryDone);
            }
            EXPECT_DOUBLE_EQ(songState(), unsettled ? 1 : 7);
        }
}

// The woodcutter's chair is closed to the hero whether he sits or stands upset
// there; a free chair is a seat for her.
TEST_F(Estate, TheWoodcuttersChairIsNoPlaceForTheHero) {
    for (const char* starter : {"startLeftDedaruvaChair", "startLostKeyDedaruva", ""}) {
        SCOPED_TRACE(*starter ? starter : "a free chair");
        const std::string s = starter;
        visit = [this, s](QuestManager& m) {
            if (s.empty())
                call(m, "startLeftSittableChair");
            else
                call(m, s.c_str(), std::string("FIXTURE_DEDARUVA"));
        };
        load();
        EXPECT_EQ(hero().isNodeReachable(12), s.empty());
        EXPECT_EQ(manager->has("LeftChair"), s.empty());
        if (!s.empty()) {
            auto* w = manager->get<lyrecast::TravellerDedaruva>("Dedaruva");
            EXPECT_EQ(w->getStateName(), std::optional<std::string>(s == "startLostKeyDedaruva" ? "Upset" : "Sit"));
            EXPECT_DOUBLE_EQ(scene().get("logs").getAlpha(), 1);
            EXPECT_EQ(scene().get("logs").getPosition(), node(4));
        }
    }
}

// ------------------------------------------------------------ megatome exit

// The record rises 7.5 s and the screen comes 16.5 s after the song began,
// however long the woodcutter took to reach his chair.
TEST_F(Estate, TheMegatomeExitsMarksLandOnTheSongAfterASlowWalk) {
    std::vector<double> songAfterLoad;
    for (const double speed : {100.0, 25.0}) {
        SCOPED_TRACE(speed);
        visit = [this](QuestManager& m) { call(m, "startMegatomeExit"); };
        const std::size_t from = engine->log().lines().size();
        load();
        static_cast<zorv::Walker&>(scene().get("DedAruva_fella")).setTravelSpeed(speed);
        auto since = [&](const std::string& channel, const std::string& text) -> std::optional<double> {
            const auto& lines = engine->log().lines();
            for (std::size_t i = from; i < lines.size(); ++i)
                if (lines[i].channel == channel && lines[i].text.rfind(text, 0) == 0) return lines[i].time;
            return std::nullopt;
        };
        bool screenSeen = false;
        double screenAt = 0;
        for (int i = 0; i < 60 * 30 && !screenSeen; ++i) {
            engine->frame();
            if (scene().cutscenes().thread("STScreen")) {
                screenSeen = true;
                screenAt = engine->log().lines().back().time;
            }
        }
        const auto song = since("music", "begin triangleVictory");
        const auto rise = since("sound", "play QOV/Lyrecast/TadpoleCollected1");
        ASSERT_TRUE(song && rise && screenSeen);
        songAfterLoad.push_back(*song - lines0Time(from));
        EXPECT_NEAR(*rise - *song, 7.5, 0.1);
        EXPECT_NEAR(screenAt - *song, 16.5, 0.1);
        EXPECT_DOUBLE_EQ(record().baseSpeed(), 100);
        EXPECT_FALSE(hero().isActive) << "no control until the switch";
    }
    ASSERT_EQ(songAfterLoad.size(), 2u);
    EXPECT_GT(songAfterLoad[1], songAfterLoad[0] + 1) << "the slow walk delayed the song";
}

// The switch to the narrator's stage waits for the story; with the song's
// last segment ended before it, the story's end switches at once, and
// without it the switch comes 10 s after the story's end.
TEST_F(Estate, TheMegatomeExitSwitchesOnceAfterTheStory) {
    for (const bool segmentFirst : {true, false}) {
        SCOPED_TRACE(segmentFirst ? "segment 236 before the story's end" : "segment 236 never");
        visit = [this](QuestManager& m) { call(m, "startMegatomeExit"); };
        const std::size_t from = engine->log().lines().size();
        const std::size_t storiesBefore = logTexts("log", "Starting story: QUESTCOMPLETE_MEGATOME").size();
        load();
        run(4 + 2 + 20);  // the walk, the turn and the song up to the story
        ASSERT_EQ(logTexts("log", "Starting story: QUESTCOMPLETE_MEGATOME").size() - storiesBefore, 1u);
        if (segmentFirst)
            rt().rhythm().segmentEnd(236);
        else
            engine->audio().stopMusic();  // the song never reaches its end
        run(1);
        EXPECT_EQ(scene().name(), lyrecast::kEstateScene) << "the story is still told";
        const std::size_t before = logTexts("fade", "fade to archetype").size();
        tapThroughStory(2);
        EXPECT_EQ(logTexts("fade", "fade to archetype").size() - before, segmentFirst ? 1u : 0u) << logFrom(from);
        if (!segmentFirst) {
            run(7);
            EXPECT_EQ(logTexts("fade", "fade to archetype").size() - before, 0u);
            run(4);
            EXPECT_EQ(logTexts("fade", "fade to archetype").size() - before, 1u) << "10 s after the story";
        }
        run(3);
        EXPECT_EQ(scene().name(), "archetype");
    }
}

// --------------------------------------------------------------- dream chairs

struct Chair : Estate {
    CB dream;
    int dreams = 0;
    void sitLeft() {
        visit = [this](QuestManager& m) { dream = call<CB>(m, "startLeftSittableDreamChair"); };
        load();
        dream->set("onDream", lyrecast::CallbackRoutine([this](const lyrecast::CallbackArgs&) { ++dreams; }));
        run(2);
    }
    lyrecast::SitNode& seat() { return *manager->get<lyrecast::SitNode>("LeftChair"); }
    // The seat dots in the air over the seat's dots position (the "spotlight"
    // particles of "DotsRise").
    std::size_t dots(const char* position = "seatDotsR") {
        const zorv::Vector3 at = scene().position(position);
        std::size_t n = 0;
        for (const zorv::Particle* p : scene().particles().particles())
            if (p->animation == "spotlight" && std::abs(p->vPosition.x - at.x) < 20 && p->vPosition.y >= at.y - 5 &&
                p->vPosition.y < at.y + 200)
                ++n;
        return n;
    }
    // Walks her to the left seat and waits for her to be seated.
    void sitDown() {
        doubleTap(node(12));
        for (int i = 0; i < 300; ++i) {
            lyrecast::SitNode_IdleController* c = seat().controller();
            if (c && c->sitState == lyrecast::SitNode_IdleController::kSeated) return;
            engine->frame();
        }
        FAIL() << "she never sat down";
    }
    void tapRecord() {
        tap(record().worldPosition());
        run(0.2);
    }
};

// A tap on the record lifts it only once she has sat; standing up within 2 s
// cancels the glow; after the tap a second one changes nothing.
TEST_F(Chair, TheRecordAnswersOnlyASeatedHero) {
    struct Case {
        const char* name;
        double sitFor;     // seconds after the sit-down before the tap or the stand-up
        bool standFirst;   // she stands up before the tap
        bool lifts;
        int glows;         // "recordGlowIn" sounds heard
    };
    const Case cases[] = {
        {"a tap while standing", -1, false, false, 0},
        {"a tap after sitting", 3, false, true, 1},
        {"standing within 2 s", 1, true, false, 0},
        {"standing after the glow", 3, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sitLeft();
        const int glowsBefore = sounds("QOV/Lyrecast/TadpoleCollected1");
        if (c.sitFor >= 0) {
            sitDown();
            run(c.sitFor);
        }
        if (c.standFirst) {
            seat().stand();
            run(3);
        }
        tapRecord();
        EXPECT_EQ(sounds("QOV/Lyrecast/Select") > 0, c.lifts);
        EXPECT_EQ(playingHas("sleep", "megatomeRecordUp"), c.lifts);
        EXPECT_EQ(sounds("QOV/Lyrecast/TadpoleCollected1") - glowsBefore, c.glows);
        if (c.lifts) {
            tapRecord();
            EXPECT_EQ(sounds("QOV/Lyrecast/Select"), 1) << "a second tap does nothing";
        }
    }
}

// The tap flips the record from side A to B on the side screen and dreams
// into the moon-phase world.
TEST_F(Chair, TheRecordFlipsIntoTheDream) {
    sitLeft();
    sitDown();
    run(3);
    tapRecord();
    EXPECT_DOUBLE_EQ(record().baseSpeed(), 100);
    EXPECT_EQ(record().getScale(), (zorv::Vector3{0.05, 0.05, 1}));
    run(3.5);  // "megatomeRecordUp" ends
    EXPECT_TRUE(playingHas("sleep", "recordGlowScaleUp"));
    run(2.1);
    EXPECT_EQ(sounds("QOV/UI/recordflip1"), 1);
    run(8);
    EXPECT_EQ(dreams, 1);
    EXPECT_EQ(scene().name(), "mountaintop");
}

// With the upset woodcutter beside the right chair the dots wait for the end
// of one of his stories; without him they rise 2 s after the set-up.
TEST_F(Chair, TheUpsetWoodcuttersChairShowsNoDotsUntilHisStoryEnds) {
    for (const bool upset : {true, false}) {
        SCOPED_TRACE(upset ? "upset woodcutter" : "no woodcutter");
        visit = [this, upset](QuestManager& m) {
            if (upset) call(m, "startLostKeyDedaruva", std::string("FIXTURE_DEDARUVA"));
            dream = call<CB>(m, "startRightSittableDreamChair", true, upset);
        };
        load();
        run(3);
        if (upset) {
            EXPECT_EQ(dots(), 0u);
            lyrecast::safeCall(manager->get<lyrecast::TravellerDedaruva>("Dedaruva")->onStoryDone);
            run(2.1);
        }
        EXPECT_GT(dots(), 0u);
    }
}

// ------------------------------------------------------------------ waking

// She wakes in her chair while the record flips back to side A; a seated,
// cheering woodcutter stands up to talk; with the talk forced she stands up
// too, and his story starts once however often she stands again.
TEST_F(Estate, WakingFlipsTheRecordBackAndMayBringTheCheer) {
    struct Case {
        const char* name;
        bool woodcutterSits, cheer, force;
        bool cheerTalk;  // he is in CheerTalk at the end
        bool heroStands;
    };
    const Case cases[] = {
        {"no cheer", true, false, false, false, false},
        {"cheer", true, true, false, true, false},
        {"cheer and forced talk", true, true, true, true, true},
        {"woodcutter standing upset", false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        visit = [this, c](QuestManager& m) {
            call(m, c.woodcutterSits ? "startLeftDedaruvaChair" : "startLostKeyDedaruva", std::string("FIXTURE_DEDARUVA"));
            call(m, "startRightSittableChair");
            call(m, "startWakingRezuze", true, c.cheer, c.force, false);
        };
        engine->setMoonSegment((engine->moonSegment() + 3) % 8);
        load();
        EXPECT_TRUE(engine->moonSynced()) << "the moon is the date's again";
        EXPECT_EQ(scene().getAs<zorv::Moon>("Moon").phase(), engine->moonSegment());
        EXPECT_EQ(hero().health->getHealth(), hero().health->maxHealth);
        run(1.2);
        EXPECT_EQ(sounds("QOV/UI/recordflip2"), 1);
        run(12);
        EXPECT_EQ(record().getAnimation(), "recordAsmall");
        EXPECT_DOUBLE_EQ(record().baseSpeed(), 0);
        run(4);
        auto* w = manager->get<lyrecast::TravellerDedaruva>("Dedaruva");
        EXPECT_EQ(w->getStateName() == std::optional<std::string>("CheerTalk"), c.cheerTalk);
        const int talks = storiesOf("FIXTURE_DEDARUVA");
        EXPECT_EQ(talks, c.force && c.cheerTalk ? 1 : 0);
        auto* seat = manager->get<lyrecast::SitNode>("RightChair");
        const bool seated = seat->controller() && seat->controller()->sitState == lyrecast::SitNode_IdleController::kSeated;
        EXPECT_EQ(!seated, c.heroStands);
        if (c.force && c.cheerTalk) {
            tapThroughStory(1);
            doubleTap(node(13));
            run(4);
            seat->stand();
            run(3);
            EXPECT_EQ(storiesOf("FIXTURE_DEDARUVA"), 1) << "the forced talk starts once";
        }
    }
}

// ------------------------------------------------------ dream, unconscious

TEST_F(Estate, TheDreamFadesWhiteToTheSceneGivenWithFullHealth) {
    visit = [this](QuestManager& m) { call(m, "startDreamCutscene", std::string("archetype")); };
    engine->persistence().common().set(lyrecast::RezuzeHealth::kHealthKey, 1);
    load();
    EXPECT_FALSE(hero().isActive);
    run(8);
    EXPECT_EQ(logTexts("fade", "fade to archetype through White").size(), 1u);
    run(2);
    EXPECT_EQ(scene().name(), "archetype");
}

TEST_F(Estate, TheUnconsciousHeroLiesByTheHearthUntilTapped) {
    visit = [this](QuestManager& m) { call(m, "startUnconsciousRezuze"); };
    load();
    EXPECT_EQ(hero().currentNode, 9);
    EXPECT_EQ(hero().health->getHealth(), 0);
    tap(scene().get("TU_Rezuze").worldPosition() + zorv::Vector3{0, 40, 0});
    run(4);
    EXPECT_EQ(hero().health->getHealth(), 1) << "she wakes with one heart";
}

}  // namespace
