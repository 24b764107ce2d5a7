// The stone shelter as the game plays it: its four faces by moon and gourd
// under the game's quests; the musician's melody and a story pausing it; the
// butterflies revealed, tapped right and wrong and where taps reach nothing;
// the musician standing up in song mode and sitting back; the gourd handing
// the visit to the jam musician; the jam's timetable, standing up during it,
// its end and a second sit; the note bushes; the rock's walk line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/hero/InterestLine.h"
#include "game/hero/SitNode.h"
#include "game/songmagic/Gourd.h"
#include "game/story/StoryRig.h"
#include "game/runtime/QuestManager.h"
#include "scenes/secret2_stoneshelter/Butterfly.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using Strings = std::vector<std::string>;
using lyrecast::Butterfly;

constexpr const char* kShelter = "secret2_stoneshelter";
constexpr int kBright = 4;
const Strings kFlies = {"glowworm1", "glowworm2", "glowworm3", "glowworm4", "glowworm5"};

struct StoneShelter : moonrig::MoonSceneRig {
    // A visit by the shelter's own starters: the seat and the hidden
    // butterflies, then the ones named.
    void load(const std::string& scene, int moon, std::vector<std::string> starters) {
        visit = [starters](lyrecast::QuestManager& m) {
            m.runtime().callStarter<void>("startSittableRock", m);
            m.runtime().callStarter<void>("startButterflies", m, false);
            for (const auto& s : starters) m.runtime().callStarter<void>(s, m);
        };
        engine->setMoonSegment(moon);
        engine->loadScene(scene);
        run(0.5);
    }
    void puzzle() { load(kShelter, kBright, {"startHidingGourd"}); }
    // The jam visit, once she has walked in and has control.
    void jam() {
        load(kShelter, 2, {"startPostGourdPell"});
        run(1);
    }

    lyrecast::ButterflyList& flies() { return *manager->get<lyrecast::ButterflyList>("Butterflies"); }
    Strings states() {
        Strings out;
        for (const auto& f : flies().flies) out.push_back(f->getStateName().value_or("-"));
        return out;
    }
    // The notes sounded since the mark, by number.
    Strings notes() {
        Strings out;
        for (const auto& s : played("QOV/pelljam/note")) out.push_back(s.substr(std::string("QOV/pelljam/note").size()));
        return out;
    }
    // The notes the butterflies sounded since the mark (not his, at his place);
    // with onTaps, only those of the frames of a press (a flying butterfly
    // also sounds now and then by itself in song mode).
    Strings flyNotes(bool onTaps = false) {
        std::vector<double> presses;
        for (const auto& l : engine->log().lines())
            if (l.channel == "input" && l.text.rfind("press", 0) == 0) presses.push_back(l.time);
        const zorv::Vector3 p = at("PellVantor");
        const std::string his = "at (" + std::to_string(static_cast<int>(p.x)) + ", " +
                                std::to_string(static_cast<int>(p.y)) + ", ";
        Strings out;
        const std::string play = "play QOV/pelljam/note";
        const auto& lines = engine->log().lines();
        for (std::size_t i = mark_; i < lines.size(); ++i) {
            const std::string& t = lines[i].text;
            if (lines[i].channel != "sound" || t.rfind(play, 0) != 0 || t.find(his) != std::string::npos) continue;
            if (onTaps && std::find(presses.begin(), presses.end(), lines[i].time) == presses.end()) continue;
            out.push_back(t.substr(play.size(), t.find(' ', play.size()) - play.size()));
        }
        return out;
    }
    std::vector<double> noteTimes() {
        std::vector<double> out;
        const auto& lines = engine->log().lines();
        for (std::size_t i = mark_; i < lines.size(); ++i)
            if (lines[i].channel == "sound" && lines[i].text.rfind("play QOV/pelljam/note", 0) == 0)
                out.push_back(lines[i].time);
        return out;
    }
    std::size_t since(const std::string& channel, const std::string& prefix) {
        std::size_t n = 0;
        const auto& lines = engine->log().lines();
        for (std::size_t i = mark_; i < lines.size(); ++i)
            if (lines[i].channel == channel && lines[i].text.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    const std::string& pellShows() { return scene().get("PellVantor").getAnimation(); }
    // Song mode on, and the five butterflies out (one every 2 s).
    void revealAll() {
        sing();
        run(10.5);
    }
    void tapFly(int n) {
        tap(at(kFlies[n - 1]));
        run(0.1);
    }
    lyrecast::SitNode& seat() { return *manager->get<lyrecast::SitNode>("SitNode"); }
    void sitDown() {
        hero().doAutowalkToNode(10, nullptr);
        run(6);
    }
    void standUp() {
        hero().doAutowalkToNode(11, nullptr);
        run(4);
    }
    bool seated() { return seat().controller() && seat().controller()->sitState == lyrecast::SitNode_IdleController::kSeated; }
    void closeStory() {
        run(3);
        const zorv::Vector3 more = lyrecast::storytest::screenPointOf(*engine, scene().get("ST_more"));
        engine->input().press(0, more);
        frames(1);
        engine->input().release(0, more);
        run(2);
    }
};

TEST_F(StoneShelter, TheGamesQuestsGiveTheGladeItsFourFacesByMoonAndGourd) {
    struct Case {
        int moon;
        bool caught;
        bool musician;
        const char* shows;  // his animation half a second in ("" for no musician)
        const char* flies;  // every butterfly's state
        bool gourd, rain, haunting;
    };
    const std::vector<Case> cases = {
        {0, false, false, "", "Hidden", false, true, true},
        {kBright, false, true, "", "Hidden", true, false, false},  // the melody's first note is due
        {2, false, true, "pellvantorStrum1", "Hidden", false, false, false},
        {kBright, true, true, "pellvantorStrum1", "Flying", false, false, false},
        {6, true, true, "pellvantorStrum1", "Hidden", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "moon " << c.moon << (c.caught ? ", caught" : ""));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"MoonVisit", "Base", "ChaseTheBoor", "MoonEffects", "PinkGourds", "PostGoldGourds"})
            list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        zorv::Value gourds = zorv::Value::table();
        if (c.caught) gourds.set(kShelter, "pink");
        zorv::Value stats = zorv::Value::table();
        stats.set("gourds", gourds);
        engine->persistence().common().set("statdata", stats);
        visit = nullptr;
        engine->setMoonSegment(c.moon);
        mark();
        engine->loadScene(kShelter);
        run(0.5);
        EXPECT_EQ(scene().cutscenes().thread("PellVantor") != nullptr, c.musician);
        if (*c.shows) {
            EXPECT_EQ(pellShows(), c.shows);
        }
        EXPECT_EQ(states(), Strings(5, c.flies));
        EXPECT_EQ(manager->has("Gourd"), c.gourd);
        EXPECT_EQ(manager->has("Rain"), c.rain);
        EXPECT_EQ(manager->has("GhoulHaunter"), c.haunting);
        EXPECT_TRUE(manager->has("SitNode"));
        EXPECT_TRUE(engine->persistence().common().get("Quest_Data").get("ChaseTheBoor").get("shouldRestoreMusic").truthy());
        run(1.1);
        EXPECT_EQ(notes(), c.gourd ? Strings{"1"} : Strings{});
    }
}

TEST_F(StoneShelter, TheMelodyRepeatsEveryNineSecondsAndAStoryHoldsItWhereItStopped) {
    puzzle();
    mark();
    const double start = engine->log().lines().front().time;
    run(18.5);
    const std::vector<double> t = noteTimes();
    ASSERT_EQ(t.size(), 10u);
    const std::vector<double> offsets = {0, 1.5, 3, 4.5, 6, 9, 10.5, 12, 13.5, 15};
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[0], offsets[i], 0.05) << i;
    EXPECT_NEAR(t[0] - start, 1.5, 0.05);
    EXPECT_EQ(notes(), (Strings{"1", "8", "3", "10", "12", "1", "8", "3", "10", "12"}));

    // A story with him begins partway through a round: he greets, the melody
    // holds, and once it is over it goes on with the note after the last one.
    run(3);
    mark();
    doubleTap(at("PellVantor"));
    run(4);
    ASSERT_EQ(stories("PELL_BRIGHTMOON"), 1);
    EXPECT_EQ(played("QOV/pelljam/whatsup").size(), 1u);
    EXPECT_EQ(played("QOV/pelljam/hey2").size(), 1u);
    const Strings before = notes();
    ASSERT_FALSE(before.empty());
    run(6);
    EXPECT_EQ(notes(), before) << "no note while the story runs";
    const Strings melody = {"1", "8", "3", "10", "12"};
    const auto last = std::find(melody.begin(), melody.end(), before.back()) - melody.begin();
    closeStory();
    mark();
    run(5);
    ASSERT_FALSE(notes().empty());
    EXPECT_EQ(notes().front(), melody[static_cast<std::size_t>(last + 1) % melody.size()]);
}

TEST_F(StoneShelter, SongModeRevealsTheButterfliesInOrderOnceAVisit) {
    puzzle();
    sing();
    run(2.1);
    EXPECT_EQ(states(), (Strings{"Flying", "Hidden", "Hidden", "Hidden", "Hidden"}));
    EXPECT_EQ(pellShows(), "pellStandUp") << "song mode stands him up";
    // A butterfly out of hiding before the reveal reaches it ends the reveal
    // there; song mode left halfway does not.
    flies().flies[2]->setStateWithName(Butterfly::kDisabled);
    sing(false);
    run(6);
    EXPECT_EQ(states(), (Strings{"Flying", "Flying", "Disabled", "Hidden", "Hidden"}));
    mark();
    sing();
    run(12);
    EXPECT_EQ(states(), (Strings{"Flying", "Flying", "Disabled", "Hidden", "Hidden"})) << "a second start reveals nothing";
    const Strings sounded = flyNotes();
    EXPECT_EQ(std::count(sounded.begin(), sounded.end(), "10") + std::count(sounded.begin(), sounded.end(), "12"), 0);
}

TEST_F(StoneShelter, TapsOnTheButterfliesInAndOutOfOrder) {
    struct Case {
        const char* what;
        std::vector<int> taps;
        Strings notes;   // the butterflies' notes
        Strings states;  // right after the taps
        std::size_t deselects;
    };
    const std::vector<Case> cases = {
        {"a right tap sounds twice and selects", {1}, {"1", "1"}, {"Selected", "Flying", "Flying", "Flying", "Flying"}, 0},
        {"a wrong tap fades the tapped one", {2}, {"8"}, {"Flying", "Faded", "Flying", "Flying", "Flying"}, 0},
        {"a wrong tap sends the selected flying again", {1, 2, 4}, {"1", "1", "8", "8", "10"},
         {"Flying", "Flying", "Flying", "Faded", "Flying"}, 2},
        {"a selected one tapped again is no tap", {1, 1}, {"1", "1"}, {"Selected", "Flying", "Flying", "Flying", "Flying"}, 0},
        {"a faded one tapped again is no tap", {2, 2}, {"8"}, {"Flying", "Faded", "Flying", "Flying", "Flying"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        puzzle();
        revealAll();
        mark();
        for (int t : c.taps) tapFly(t);
        EXPECT_EQ(flyNotes(true), c.notes);
        EXPECT_EQ(states(), c.states);
        EXPECT_EQ(played("QOV/Lyrecast/Deselect").size(), c.deselects);
    }
}

TEST_F(StoneShelter, AFadedButterflyFliesAgainAfterFiveSecondsAndHiddenOrDisabledOnesTakeNoTap) {
    puzzle();
    sing();
    run(2.1);
    mark();
    tapFly(2);  // still hidden
    EXPECT_EQ(states()[1], "Hidden");
    EXPECT_TRUE(flyNotes().empty());
    run(9);
    tapFly(2);  // out now: a wrong tap
    EXPECT_EQ(states()[1], "Faded");
    run(4.8);
    EXPECT_EQ(states()[1], "Faded");
    run(0.3);
    EXPECT_EQ(states()[1], "Flying");

    for (int n = 1; n <= 5; ++n) tapFly(n);
    EXPECT_EQ(states(), Strings(5, "Disabled"));
    EXPECT_EQ(played("QOV/Lyrecast/GourdAppears").size(), 1u);
    mark();
    tapFly(1);
    EXPECT_TRUE(flyNotes().empty()) << "a disabled butterfly takes no tap";
}

TEST_F(StoneShelter, LeavingSongModeFailsTheOrderAndSeatsTheMusicianBackIntoHisMelody) {
    puzzle();
    revealAll();
    tapFly(1);
    tapFly(2);
    ASSERT_EQ(states()[1], "Selected");
    mark();
    sing(false);
    run(0.1);
    EXPECT_EQ(states(), Strings(5, "Flying")) << "the selected fly again";
    EXPECT_EQ(played("QOV/Lyrecast/Deselect").size(), 2u);
    EXPECT_EQ(pellShows(), "pellStandUp");
    run(2.8);
    EXPECT_EQ(pellShows(), "pellStandUp");
    run(0.3);
    EXPECT_EQ(pellShows(), "pellSitDown");
    run(3.5);
    EXPECT_FALSE(notes().empty()) << "back in his melody";

    // Standing again: his word after song mode is the new one.
    sing();
    run(1);
    sing(false);
    run(1);  // she stands up from song mode before she can talk
    mark();
    doubleTap(at("PellVantor"));
    run(4);
    EXPECT_EQ(stories("PELL_POSTLYRECAST"), 1);
}

TEST_F(StoneShelter, TheCaughtGourdHandsTheVisitToTheJamMusicianAtOnce) {
    puzzle();
    revealAll();
    for (int n = 1; n <= 5; ++n) tapFly(n);
    auto* gourd = manager->get<lyrecast::Gourd>("Gourd");
    sing(false);
    run(3);
    mark();
    // The catch's end, outside any pass of the quest manager: the seat and the
    // butterflies it asks for are there already.
    ASSERT_NO_THROW(gourd->onCollected());
    run(4);
    EXPECT_TRUE(notes().empty()) << "the melody musician is gone";
    EXPECT_EQ(pellShows(), "pellvantorStrum1");
    sitDown();
    EXPECT_EQ(played("QOV/pelljam/letsrock").size(), 1u);
    EXPECT_EQ(states(), Strings(5, "Disabled"));
}

TEST_F(StoneShelter, TheJamKeepsItsTimetableAndEndsOnceAVisit) {
    jam();
    mark();
    sitDown();
    ASSERT_TRUE(seated());
    EXPECT_EQ(played("QOV/pelljam/letsrock").size(), 1u);
    // The hidden butterflies are disabled: each sounds its note coming out.
    EXPECT_EQ(notes(), (Strings{"1", "8", "3", "10", "12"}));
    const auto began = logTimes("music", "begin PellSong");
    ASSERT_EQ(began.size(), 1u);
    const double t0 = began.front();
    EXPECT_EQ(pellShows(), "pellvantorStrum3");

    zorv::CutsceneThread* concert = scene().cutscenes().thread("concert");
    ASSERT_NE(concert, nullptr);
    auto runTo = [&](double at) { run(t0 + at - engine->time().getRunningTimeInSeconds()); };
    struct Step {
        double at;
        Strings playing, queued;
    };
    const std::vector<Step> table = {
        {62.8, {}, {}},
        {63.2, {"concert1"}, {}},
        {120.2, {"concert2"}, {}},
        {124.2, {"concert2"}, {"concert3"}},  // never replacing what plays
        {126.2, {"concert3"}, {}},
        {134.2, {"concert3"}, {"concert4"}},
        {135.2, {"concert4"}, {}},
    };
    // She stands up during it: the framing and the bush notes stop, the jam
    // goes on.
    runTo(30);
    standUp();
    EXPECT_FALSE(seated());
    for (const Step& s : table) {
        SCOPED_TRACE(s.at);
        runTo(s.at);
        EXPECT_EQ(concert->playing(), s.playing);
        EXPECT_EQ(concert->queued(), s.queued);
    }
    sitDown();  // back on the rock for the end
    ASSERT_TRUE(seated());
    runTo(196.8);
    EXPECT_TRUE(logTexts("achievement", "unlocked ACHIEVEMENT_JAM_WITH_PELL").empty());
    runTo(197.2);
    EXPECT_EQ(logTexts("achievement", "unlocked ACHIEVEMENT_JAM_WITH_PELL").size(), 1u);
    EXPECT_EQ(concert->playing(), Strings{"concertFadeAll"});
    EXPECT_EQ(scene().get("treeglow1").getBaseAlpha(), 0);
    EXPECT_EQ(pellShows(), "pellvantorStrum1");
    run(4);
    EXPECT_FALSE(seated()) << "stood up by the jam's end";

    // A second sit in the visit starts no second jam; he answers with his
    // after-song word.
    mark();
    sitDown();
    EXPECT_TRUE(seated());
    run(5);
    EXPECT_EQ(since("music", "begin PellSong"), 0u);
    EXPECT_TRUE(played("QOV/pelljam/letsrock").empty());
    standUp();
    doubleTap(at("PellVantor"));
    run(4);
    EXPECT_EQ(stories("PELL_POSTSONG"), 1);
}

TEST_F(StoneShelter, TheNoteBushesPlayOnlyWhileSheSits) {
    struct Bush {
        const char* entity;
        const char* note;
    };
    const std::vector<Bush> bushes = {{"treeTinyRoundASmall1", "1"}, {"clumpSolidA2", "6"}, {"clumpRoundB3", "11"}};
    jam();
    auto tapBushes = [&] {
        mark();
        for (const Bush& b : bushes) {
            tap(at(b.entity));
            run(0.2);
        }
        return notes();
    };
    EXPECT_TRUE(tapBushes().empty());
    sitDown();
    EXPECT_EQ(tapBushes(), (Strings{"1", "6", "11"}));
    standUp();
    EXPECT_TRUE(tapBushes().empty());
}

TEST_F(StoneShelter, TheRocksWalkLineAimsBesideTheSeatAndTheWalkGoesOnWithoutIt) {
    jam();
    lyrecast::TravellerRezuze_Line* line = hero().interestLine.get();
    ASSERT_NE(line, nullptr);
    auto point = [this] { return at(lyrecast::TravellerRezuze_Line::kPoint); };
    const zorv::Vector3 seatAt = seat().getPosition();
    hero().doAutowalkToNode(10, line);
    run(0.1);
    EXPECT_NEAR(point().x, seatAt.x + 5, 0.01);
    EXPECT_NEAR(point().y, seatAt.y + 5, 0.01);
    run(6);
    EXPECT_EQ(hero().currentNode, 10);
    // Any other walk keeps its own line.
    hero().doAutowalkToNode(11, line);
    run(0.1);
    EXPECT_FALSE(std::abs(point().x - (seatAt.x + 5)) < 0.01 && std::abs(point().y - (seatAt.y + 5)) < 0.01);
    run(4);
    EXPECT_EQ(hero().currentNode, 11);
}

TEST_F(StoneShelter, AStarterAskingForTheSeatOrTheButterfliesTooEarlyRunsAgainOnTheNextPass) {
    for (const char* early : {"startPostGourdPell", "startHidingGourd"}) {
        SCOPED_TRACE(early);
        // The slots run by name: the early one before the seat and the butterflies.
        const std::string first = early;
        registry.addQuest("ShelterEarly", lyrecast::Quest([first](const std::string&, lyrecast::SetupSlots& s,
                                                                  lyrecast::QuestManager& m) {
                              s["a"] = zorv::Fn<void()>([&m, first] { m.runtime().callStarter<void>(first, m); });
                              s["b"] = zorv::Fn<void()>([&m] { m.runtime().callStarter<void>("startSittableRock", m); });
                              s["c"] = zorv::Fn<void()>([&m] { m.runtime().callStarter<void>("startButterflies", m, false); });
                          }));
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "MoonVisit", "ShelterEarly"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set(lyrecast::kQuestListKey, list);
        visit = nullptr;
        engine->setMoonSegment(kBright);
        mark();
        ASSERT_NO_THROW(engine->loadScene(kShelter));
        run(2);
        EXPECT_EQ(manager->passesRun(), 2);
        EXPECT_EQ(played("QOV/pelljam/note").size(), first == "startHidingGourd" ? 1u : 0u) << "his melody";
        EXPECT_EQ(scene().cutscenes().thread("cameraThread") != nullptr, first == "startPostGourdPell");
    }
}

TEST_F(StoneShelter, FlyingButterfliesSoundNowAndThenOnlyInSongMode) {
    load(kShelter, kBright, {});
    for (const auto& fly : flies().flies) fly->setStateWithName(Butterfly::kFlying);
    mark();
    run(40);
    EXPECT_TRUE(flyNotes().empty());
    sing();
    mark();
    run(40);
    const Strings sounded = flyNotes();
    for (const char* note : {"1", "8", "3", "10", "12"}) {
        SCOPED_TRACE(note);
        const auto n = std::count(sounded.begin(), sounded.end(), note);
        EXPECT_GE(n, 2);  // one every 5 to 15 s
        EXPECT_LE(n, 8);
    }
}

}  // namespace
