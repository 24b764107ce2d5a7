// The amphitheatre as the game plays it: the concert once whoever calls its
// starters, the 80-second gate, the outro's turning idle and the exit rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "scenes/amphitheatre/Amphitheatre.h"
#include "scenes/shared/MoonSceneRig.h"

namespace {

using lyrecast::Concert_RezuzeIdle;
using lyrecast::ConcertExit;

TEST(ConcertTurns, TowardNorthEastClockwiseFromTheWestSideElseCounterClockwise) {
    struct Case {
        const char* from;
        std::vector<std::string> turns;
    };
    const std::vector<Case> cases = {
        {"S", {"SW", "W", "NW", "N", "NE"}}, {"SW", {"W", "NW", "N", "NE"}}, {"W", {"NW", "N", "NE"}},
        {"NW", {"N", "NE"}},                 {"N", {"NE"}},                  {"NE", {}},
        {"E", {"NE"}},                       {"SE", {"E", "NE"}},            {"up", {"S", "SE", "E", "NE"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Concert_RezuzeIdle::turns(c.from, "NE"), c.turns) << c.from;
}

TEST(ConcertExitRule, TheFadeIsTakenOnceInEachOfItsThreeCases) {
    struct Case {
        const char* name;
        std::string events;  // 's' story ended, 'm' segment 236 ended, 't' the 10 s passed
        int takenAt;         // the index of the event that takes it, -1 never
    };
    const std::vector<Case> cases = {
        {"the song first, then the story", "msm t", 1},
        {"the story, then the song within 10 s", "smt", 1},
        {"the story, the 10 s, then the song", "stm", 1},
        {"the song alone never", "mm", -1},
        {"the 10 s before any story do nothing", "tsm", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int exits = 0, at = -1, i = 0;
        ConcertExit rule(zorv::Fn<void()>([&] { ++exits; }));
        for (char e : c.events) {
            const int before = exits;
            if (e == 's') rule.storyEnded();
            if (e == 'm') rule.segmentEnded();
            if (e == 't') rule.timedOut();
            if (exits > before && at < 0) at = i;
            i += e == ' ' ? 0 : 1;
        }
        EXPECT_EQ(at, c.takenAt);
        EXPECT_EQ(exits, c.takenAt < 0 ? 0 : 1);
    }
}

struct Amphitheatre : moonrig::MoonSceneRig {
    int lines(const char* channel, const std::string& text) {
        int n = 0;
        for (const auto& line : engine->log().lines()) n += line.channel == channel && line.text == text;
        return n;
    }
    void play(std::vector<std::string> quests) {
        engine->log().clear();
        load(lyrecast::kAmphitheatreScene, 0, quests);
    }
    bool outro() { return lines("music", "param songState 2") > 0; }
};

TEST_F(Amphitheatre, TheConcertPlaysOnceWhoeverCallsItsStarters) {
    const std::vector<std::vector<std::string>> callers = {
        {"startConcertMusic", "startConcertIntro", "startTalkablePeople"},  // the quests and start()
        {},                                                                 // start() alone
        {"startConcertMusic"},                                              // the quests in part
    };
    for (const auto& quests : callers) {
        SCOPED_TRACE(quests.size());
        play(quests);
        EXPECT_EQ(lines("music", "begin Concert"), 1);
        run(90);
        EXPECT_EQ(hero().currentNode, lyrecast::concert::kWalkIn);
        EXPECT_EQ(lines("music", "param songState 2"), 1) << "one gate, one outro";
    }
}

TEST_F(Amphitheatre, TheOutroWaitsForTheGateAndTheMark) {
    // Standing on the mark with control: nothing before 80 s, the outro at once then.
    play({});
    run(79);
    EXPECT_TRUE(hero().userControl);
    EXPECT_FALSE(outro());
    run(1.5);
    EXPECT_TRUE(outro());

    // Still walking in when the gate opens: her arrival starts it, control never hers.
    play({});
    run(1.5);
    hero().snapToNode(4);
    run(80);
    EXPECT_FALSE(outro());
    arrive(lyrecast::concert::kWalkIn);
    EXPECT_TRUE(outro());
    EXPECT_FALSE(hero().userControl);

    // Away from the mark when it opens: walking off and back starts it.
    play({});
    run(5);
    hero().snapToNode(4);
    run(80);
    arrive(3);
    EXPECT_FALSE(outro());
    arrive(lyrecast::concert::kWalkIn);
    EXPECT_TRUE(outro());
}

}  // namespace
