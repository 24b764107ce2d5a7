// The song map and the stages' action manager, over beats injected into the
// scene's rhythm bus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/boss/Song.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/boss/BossRig.h"

namespace bosstest {
namespace {

using lyrecast::goldmaster::ActionDelay;
using lyrecast::goldmaster::ActionManager;
using lyrecast::goldmaster::Song;
using lyrecast::hookFunction;
using lyrecast::safeCall;

// Beats go through beat() into the rhythm bus, the song turns them into notes, and the recorders
// write each note down with the bar and beat being played. A test then compares the whole list, so
// a missing, extra or misplaced note shows.
struct SongTest : BossScene {
    std::unique_ptr<Song> song;
    std::vector<std::string> events;  // "bar.beat kind[index]"
    // The recorders read these when a note fires, so they must be set before beat() is called.
    // After play() they stand one past the end: play(1, 22) leaves bar 23 and beat 5.
    int bar = 0, beatNo = 0;

    void SetUp() override {
        load();
        freshSong();
    }
    // A new song counts its synth notes from zero, so a test can start again at bar 1 without
    // notes counted earlier.
    void freshSong() {
        song = std::make_unique<Song>(*rt);
        song->start();
        auto at = [this] { return std::to_string(bar) + "." + std::to_string(beatNo) + " "; };
        // Writes lastSynth as it is during the call, when it still holds the previous note: the
        // first note gives "synth1 last0".
        song->onSynth = zorv::Fn<void(int)>([this, at](int i) {
            events.push_back(at() + "synth" + std::to_string(i) + " last" + std::to_string(song->lastSynth));
        });
        song->onSynthGap = zorv::Fn<void()>([this, at] { events.push_back(at() + "gap"); });
        song->onPreAttackNote = zorv::Fn<void()>([this, at] { events.push_back(at() + "pre"); });
        song->onAttackNote = zorv::Fn<void()>([this, at] { events.push_back(at() + "attack"); });
    }
    void play(int fromBar, int toBar) {
        for (bar = fromBar; bar <= toBar; ++bar)
            for (beatNo = 1; beatNo <= 4; ++beatNo) beat(bar, beatNo);
    }
};

TEST_F(SongTest, BarsOneToNinetyFiveGiveTheMapsNotes) {
    play(1, 95);
    const std::vector<int> synthBars = {10, 12, 14, 16, 18, 22, 24, 26, 28, 30, 32, 36, 38, 40, 42, 44,
                                        46, 50, 52, 54, 56, 58, 60, 64, 66, 68, 70, 72, 74, 76, 90, 92};
    std::vector<std::string> want;
    // The expected list is built in the order the notes fire within a bar: beat 1 with the
    // pre-attack note first, then beat 2, then beat 3. Bar 84 gives 84.1 pre, 84.1 attack, 84.3
    // attack.
    for (int b = 1; b <= 95; ++b) {
        auto pre = [&](int beatNumber) { want.push_back(std::to_string(b) + "." + std::to_string(beatNumber) + " pre"); };
        auto atk = [&](int beatNumber) {
            want.push_back(std::to_string(b) + "." + std::to_string(beatNumber) + " attack");
        };
        // Nine bars with a pre-attack note on beat 1 and an attack note on beat 3. The two extra
        // notes of each kind, in bars 83 to 86, bring both totals to 11.
        const bool attackBar = b == 78 || (b >= 80 && b <= 86) || b == 88;
        if (attackBar) pre(1);
        if (b == 84 || b == 86) atk(1);
        if (b == 83 || b == 85) pre(2);
        if (attackBar) atk(3);
        for (std::size_t i = 0; i < synthBars.size(); ++i) {
            const std::string at = std::to_string(b) + ".3 ";
            if (synthBars[i] == b) want.push_back(at + "synth" + std::to_string(i + 1) + " last" + std::to_string(i));
            // The gap falls one bar after its note, also on beat 3: note 1 at 10.3, its gap at
            // 11.3. Synth notes are at least two bars apart, so a gap never shares a beat with
            // one.
            if (synthBars[i] + 1 == b) want.push_back(at + "gap");
        }
    }
    EXPECT_EQ(events, want);
    auto count = [&](const std::string& kind) {
        int n = 0;
        for (const auto& e : events) n += e.find(kind) != std::string::npos;
        return n;
    };
    // These totals are written out as plain numbers, so a slip in the rules that build the list
    // above does not go unnoticed.
    EXPECT_EQ(count(" synth"), 32);
    EXPECT_EQ(count(" gap"), 32);
    EXPECT_EQ(count(" pre"), 11);
    EXPECT_EQ(count(" attack"), 11);
    EXPECT_EQ(song->lastSynth, 32);
}

TEST_F(SongTest, ThePreAttackNoteComesFirstOnSharedBeats) {
    play(84, 84);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "84.1 pre");
    EXPECT_EQ(events[1], "84.1 attack");
}

TEST_F(SongTest, StartListensOnce) {
    // SetUp() has already started the song; if it listened twice, the note of bar 10 would be
    // recorded twice.
    song->start();
    play(10, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"10.3 synth1 last0"}));
}

// ---------------------------------------------------------------- manager

struct ManagerTest : SongTest {
    zorv::Slot<void(int, int)> stageBeat;
    std::vector<std::string> done;
    std::unique_ptr<ActionManager> manager;
    std::function<void(const std::string&)> onAction;

    void SetUp() override {
        SongTest::SetUp();
        // Plays the arena's part by passing beats from the bus on to the slot the manager listens
        // to. It looks the slot up at each beat, so it goes on working after freshManager() has
        // emptied it.
        stageBeatRelay = zorv::Fn<void(int, int)>([this](int b, int n) { safeCall(stageBeat, b, n); });
        rt->rhythm().addListener(stageBeatRelay, "onBeat");
        freshManager();
    }
    void freshManager() {
        // The old manager goes first, while the slot and the song it was built on still exist.
        manager.reset();
        stageBeat.clear();
        freshSong();
        // Drops the recorder that freshSong() put there, leaving the slot to the manager; a later
        // test relies on it being empty once the manager has stopped.
        song->onSynth.clear();
        manager = std::make_unique<ActionManager>(*rt, stageBeat, *song,
                                                  ActionManager::DoAction([this](const std::string& a) {
                                                      done.push_back(a + "@" + std::to_string(bar) + "." +
                                                                     std::to_string(beatNo));
                                                      if (onAction) onAction(a);
                                                  }));
        manager->start();
    }
    void TearDown() override {
        manager.reset();
        rt->rhythm().removeListener(stageBeatRelay, "onBeat");
    }
    // The stage hears the beats the arena passes it.
    zorv::Fn<void(int, int)> stageBeatRelay;
};

struct Request {
    const char* name;
    int atBar;  // the request is made before this bar's beats (0: at once)
    ActionDelay delay;
    std::optional<double> count;
    std::vector<std::string> want;
};

TEST_F(ManagerTest, MusicalWaitsCompleteOnTheirNote) {
    // Bars are counted on beat 3, so two bars asked for before bar 20 end at 21.3. An unknown
    // kind, or a counted kind without its count, never completes.
    const std::vector<Request> cases = {
        {"next beat", 20, std::string("onNextBeat"), std::nullopt, {"a@20.1"}},
        {"three beats", 20, std::string("onBeat"), 3, {"a@20.3"}},
        {"next bar at beat 3", 20, std::string("onNextBar"), std::nullopt, {"a@20.3"}},
        {"two bars", 20, std::string("onBar"), 2, {"a@21.3"}},
        {"next synth", 11, std::string("onNextSynth"), std::nullopt, {"a@12.3"}},
        {"two synths", 11, std::string("onSynth"), 2, {"a@14.3"}},
        {"synth index 6", 11, std::string("onSynthIndex"), 6, {"a@22.3"}},
        {"next attack note", 79, std::string("onNextAttackNote"), std::nullopt, {"a@80.3"}},
        {"unknown kind", 10, std::string("onSomething"), 1, {}},
        {"count missing", 10, std::string("onBeat"), std::nullopt, {}},
    };
    for (const Request& c : cases) {
        SCOPED_TRACE(c.name);
        // The song must be new for each row as well, since the synth index is counted from bar 1.
        freshManager();
        done.clear();
        bar = 0;
        for (int b = 1; b <= 85; ++b) {
            // Asked before the bar's first beat, so that beat already counts: three beats from bar
            // 20 end at 20.3.
            if (b == c.atBar) manager->setNextAction("a", c.delay, c.count);
            bar = b;
            for (beatNo = 1; beatNo <= 4; ++beatNo) beat(b, beatNo);
        }
        EXPECT_EQ(done, c.want);
    }
}

TEST_F(ManagerTest, SynthIndexAlreadyPassedRunsInsideTheCall) {
    play(1, 22);  // lastSynth 6
    manager->setNextAction("late", std::string("onSynthIndex"), 6);
    // The stamp 23.5 is where play() left the counters, which shows that the step ran in the call
    // itself and not on a beat.
    EXPECT_EQ(done, (std::vector<std::string>{"late@23.5"}));
    EXPECT_FALSE(manager->waitingForSynthIndex.has_value());
}

TEST_F(ManagerTest, SynthIndexAskedDuringItsOwnNoteCompletesAtTheNext) {
    play(1, 21);  // lastSynth 5
    // While note 6 is being reported, lastSynth is still 5, so index 6 does not count as passed.
    // The wait is armed and completes on note 7, at 24.3.
    hookFunction(song.get(), &Song::onSynth, zorv::Fn<void(int)>([this](int i) {
                     if (i == 6) manager->setNextAction("six", std::string("onSynthIndex"), 6);
                 }));
    play(22, 24);
    EXPECT_EQ(done, (std::vector<std::string>{"six@24.3"}));
}

TEST_F(ManagerTest, TwoWaitsOfDifferentKindsBothFireWithTheNameOfTheirMoment) {
    manager->setNextAction("first", std::string("onNextBeat"));
    manager->setNextAction("second", std::string("onBar"), 2);
    play(30, 31);
    // The manager keeps a single name for the next step but a wait for each kind. The beat wait
    // ends first, at 30.1, and already runs "second"; the bar wait runs it again at 31.3.
    EXPECT_EQ(done, (std::vector<std::string>{"second@30.1", "second@31.3"}));
}

TEST_F(ManagerTest, ABarWaitOnBeatThreeLeavesTheBeatWaitUncounted) {
    manager->setNextAction("x", std::string("onBeat"), 3);
    manager->setNextAction("x", std::string("onNextBar"));
    bar = 40;
    beatNo = 3;
    beat(40, 3);  // counts the bar only
    EXPECT_EQ(done, (std::vector<std::string>{"x@40.3"}));
    // Still the full 3: a beat that serves a bar wait is not taken off the beat wait as well.
    EXPECT_EQ(manager->waitingForBeat, 3);
}

TEST_F(ManagerTest, OnBarTwoAskedAfterBeatThreeOfBarFortyCompletesOnBarFortyTwo) {
    bar = 40;
    for (beatNo = 1; beatNo <= 3; ++beatNo) beat(40, beatNo);
    manager->setNextAction("x", std::string("onBar"), 2);
    beatNo = 4;
    beat(40, 4);
    play(41, 42);
    // Beat 3 of bar 40 had gone when the wait was made and beat 4 does not count, so bars 41 and
    // 42 are the two.
    EXPECT_EQ(done, (std::vector<std::string>{"x@42.3"}));
}

TEST_F(ManagerTest, ASecondSecondsDelayReplacesTheFirstAndLeavesMusicalWaits) {
    manager->setNextAction("a", 1.0);
    manager->setNextAction("beat", std::string("onNextBeat"));
    manager->setNextAction("b", 0.5);
    run(0.6);
    // No beat has been played yet, hence the stamp 0.0.
    EXPECT_EQ(done, (std::vector<std::string>{"b@0.0"}));
    // Now 1.6 s in, past the 1.0 s of the replaced delay.
    run(1.0);
    EXPECT_EQ(done.size(), 1u);  // the first delay is gone
    EXPECT_EQ(manager->waitingForBeat, 1);
    play(2, 2);
    // The beat wait survived both delays, but runs under the latest name, "b" instead of "beat".
    EXPECT_EQ(done.back(), "b@2.1");
}

TEST_F(ManagerTest, AStoppedManagerRunsAndArmsNothing) {
    manager->setNextAction("note", std::string("onNextSynth"));
    manager->setNextAction("timer", 0.1);
    manager->stop();
    EXPECT_FALSE(manager->secondsPending());
    // A note in the frame it stopped (its listeners leave on the next frame).
    play(10, 10);
    // Note 1 has just been played, so a running manager would carry this step out inside the call.
    manager->setNextAction("late", std::string("onSynthIndex"), 1);
    run(0.5);
    play(12, 12);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(song->onSynth.empty(), true);
    EXPECT_TRUE(stageBeat.empty());
}

TEST_F(ManagerTest, BarsSeventyEightToEightyEightHoldNoSynthNotes) {
    play(1, 77);
    manager->setNextAction("resume", std::string("onNextSynth"));
    play(78, 90);
    // Asked after note 30 in bar 76, the wait lasts through the attack notes of bars 78 to 88,
    // which do not count for it, until note 31 in bar 90.
    EXPECT_EQ(done, (std::vector<std::string>{"resume@90.3"}));
    EXPECT_EQ(song->lastSynth, 31);
}

}  // namespace
}  // namespace bosstest
