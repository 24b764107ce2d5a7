// Random play's own parts: the scripts it writes from a seed (every gesture,
// valid for the runner, one finger at a time), the combinations it plays, how
// it judges a run, and the play of runs in processes of their own, over fake
// runners that crash, hang, raise a game error, refuse or pass.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/RandomPlay.h"
#include "engine/InputScript.h"
#include "engine/TempDir.h"

namespace {

using randomplay::Verdict;
using Kind = zorv::InputCommand::Kind;

// The script must depend on nothing but the seed and the length. The run tests below rely on this:
// they generate the script for seed 5 and 30 seconds again and compare it with the one a failed
// run kept.
TEST(RandomPlayScript, OneSeedGivesOneScriptAndOthersDiffer) {
    EXPECT_EQ(randomplay::generateScript(7, 120), randomplay::generateScript(7, 120));
    EXPECT_NE(randomplay::generateScript(7, 120), randomplay::generateScript(8, 120));
}

TEST(RandomPlayScript, EveryGestureComesOnTheScreenInTheRunnersFormat) {
    // Half an hour of one seed: the runner's parser takes it whole.
    const zorv::InputScript script = zorv::InputScript::parse(randomplay::generateScript(3, 1800), "monkey");
    // These sets gather what the script used and are compared whole at the end. A gesture or key
    // that never comes fails the test, and so does a new one until it is added to the expected
    // set.
    std::set<Kind> kinds;
    std::set<std::string> keys;
    std::set<double> rightAngles;
    bool anyAngle = false, pinchIn = false, pinchOut = false;
    double last = 0;
    for (const zorv::InputCommand& c : script.commands()) {
        kinds.insert(c.kind);
        // Two commands may share a time, but none may go back. Since last starts at 0, a negative
        // first time fails too.
        EXPECT_GE(c.time, last);
        // A script may run past the length it was asked for, but by less than five seconds: 1804.9
        // passes, 1805 does not.
        EXPECT_LT(c.time, 1800 + 5);
        last = c.time;
        if (c.kind == Kind::Key) keys.insert(c.key);
        if (c.kind == Kind::Tilt) {
            // The comparison is exact, so a right angle has to come through the script's text as a
            // whole number: 90 goes into the set, while 90.5 only sets anyAngle. A full turn must
            // be written as 0, because 360 is out of range.
            if (c.degrees == 0 || c.degrees == 90 || c.degrees == 180 || c.degrees == 270) rightAngles.insert(c.degrees);
            else anyAngle = true;
            EXPECT_GE(c.degrees, 0);
            EXPECT_LT(c.degrees, 360);
        }
        // The conditional picks which flag to set. A spread growing from 100 to 200 sets pinchIn;
        // a shrinking or unchanged one sets pinchOut.
        if (c.kind == Kind::Pinch) (c.spreadTo > c.spreadFrom ? pinchIn : pinchOut) = true;
        // Only point targets carry coordinates to check. The upper bounds are exclusive on a 1024
        // by 768 screen, so x = 1024 is already outside.
        if (c.target.kind == zorv::InputTarget::Kind::Point) {
            EXPECT_GE(c.target.x, 0);
            EXPECT_LT(c.target.x, 1024);
            EXPECT_GE(c.target.y, 0);
            EXPECT_LT(c.target.y, 768);
        }
    }
    EXPECT_EQ(kinds, (std::set<Kind>{Kind::Tap, Kind::DoubleTap, Kind::Press, Kind::Release, Kind::Move, Kind::Pinch,
                                     Kind::Tilt, Kind::Shake, Kind::Key}));
    EXPECT_EQ(keys, (std::set<std::string>{"esc", "pause", "back"}));
    EXPECT_EQ(rightAngles, (std::set<double>{0, 90, 180, 270}));
    EXPECT_TRUE(anyAngle);
    EXPECT_TRUE(pinchIn);
    EXPECT_TRUE(pinchOut);
}

// Replays each script as a small state machine. A finger is down exactly while it has an entry in
// downSince, and each command is checked against that state before it changes it.
TEST(RandomPlayScript, FingersArePressedOnceAndTheSecondOnlyUnderTheFirst) {
    for (std::uint64_t seed : {1, 2, 3, 4, 5}) {
        const zorv::InputScript script = zorv::InputScript::parse(randomplay::generateScript(seed, 300), "monkey");
        std::map<int, double> downSince;  // finger -> time pressed
        int holds = 0, secondFingers = 0, drags = 0;
        // Belongs to the current press of finger 0 and decides at its release whether the press
        // was a drag or a hold.
        bool moved = false;
        for (const zorv::InputCommand& c : script.commands()) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", line " + std::to_string(c.line));
            // Taps and pinches use finger 0 (and 1): never while a finger is down.
            if (c.kind == Kind::Tap || c.kind == Kind::DoubleTap || c.kind == Kind::Pinch) {
                EXPECT_TRUE(downSince.empty());
            }
            if (c.kind == Kind::Press) {
                EXPECT_EQ(downSince.count(c.finger), 0u);
                if (c.finger == 1) {
                    EXPECT_EQ(downSince.count(0), 1u);
                    ++secondFingers;
                }
                downSince[c.finger] = c.time;
                // Only finger 0 starts afresh. A second finger pressed in the middle of a drag
                // must not turn that drag into a hold.
                if (c.finger == 0) moved = false;
            }
            if (c.kind == Kind::Move) {
                EXPECT_EQ(downSince.count(0), 1u);
                moved = true;
            }
            if (c.kind == Kind::Release) {
                // Stops the test here, because the lookup downSince[0] below would otherwise
                // insert a press at time 0 and measure a false hold.
                ASSERT_EQ(downSince.count(c.finger), 1u);
                if (c.finger == 0) {
                    // The second finger has to be lifted first, or it would stay down without the
                    // first one under it.
                    EXPECT_EQ(downSince.count(1), 0u);
                    if (moved) ++drags;
                    else {
                        ++holds;
                        // The margin absorbs rounding in the subtraction: 0.3 - 0.1 comes out just
                        // below 0.2 in doubles. A hold lasts from 0.2 to 4 seconds.
                        EXPECT_GE(c.time - downSince[0], 0.2 - 1e-9);
                        EXPECT_LE(c.time - downSince[0], 4.0 + 1e-9);
                    }
                }
                // Erased only after the checks, which still need the time of the press.
                downSince.erase(c.finger);
            }
        }
        // The counts start again for each seed, so every seed must produce all three. Without this
        // the checks above could pass on a script that never presses a finger.
        EXPECT_GT(holds, 0);
        EXPECT_GT(secondFingers, 0);
        EXPECT_GT(drags, 0);
    }
}

TEST(RandomPlayPlan, EveryScenePlaysWithNoSaveAndEachPreparedFile) {
    const testutil::TempDir data;
    data.write("scenes/alpha.json", "{}");
    data.write("scenes/beta.json", "{}");
    data.write("saves/woods.json", R"({"version": 1, "common": {}})");
    // With neither a version nor common data, this file is expected as a configuration, not as a
    // save.
    data.write("saves/darkmoon.json", R"({"deviceTime": 1796816518})");
    data.write("saves/notes.txt", "not a save");
    data.write("saves/road/2-leg.json", R"({"version": 1, "common": {}})");
    std::vector<std::string> seen;
    for (const randomplay::Combination& c : randomplay::combinations(data.path().string()))
        seen.push_back(c.scene + "|" + c.save + (c.config ? "|config" : ""));
    // Two scenes, each with no save and with three files, give eight combinations. The order
    // counts as well: by scene, no save first, then by path under saves, subfolder included. The
    // text file is left out.
    EXPECT_EQ(seen, (std::vector<std::string>{"alpha|", "alpha|darkmoon.json|config", "alpha|road/2-leg.json",
                                              "alpha|woods.json", "beta|", "beta|darkmoon.json|config",
                                              "beta|road/2-leg.json", "beta|woods.json"}));
}

TEST(RandomPlayJudge, EachWayARunEndsHasItsVerdict) {
    struct Case {
        randomplay::RunOutcome outcome;
        Verdict verdict;
        std::string says;
    };
    // The cases fix which sign wins when several are present. A hang outranks the signal 9 that
    // ended it, and a sanitizer report outranks the exit code, even 0. Exit 1 is a game error only
    // with the game's own error line, otherwise a plain failure. Other output with exit 0 still
    // passes.
    const std::vector<Case> cases = {
        {{false, 0, 0, ""}, Verdict::Pass, "passed"},
        {{false, 0, 0, "a warning the game printed\n"}, Verdict::Pass, "passed"},
        {{false, -1, 11, ""}, Verdict::Crash, "a crash (signal 11"},
        {{false, -1, 6, "lyrecast: something\n"}, Verdict::Crash, "a crash (signal 6"},
        {{false, 1, 0, "==12==ERROR: AddressSanitizer: heap-use-after-free on address\n"}, Verdict::Sanitizer,
         "a sanitizer report"},
        {{false, 1, 0, "Song.cpp:104:5: runtime error: member access within null pointer\n"}, Verdict::Sanitizer,
         "a sanitizer report"},
        {{false, 0, 0, "==1==ERROR: LeakSanitizer: detected memory leaks\n"}, Verdict::Sanitizer, "a sanitizer report"},
        {{true, -1, 9, ""}, Verdict::Hang, "a hang"},
        {{false, 1, 0, "error in scene cabin at frame 532: Entity \"Dedaruva\" does not exist\nmore\n"},
         Verdict::GameError, "a game error: error in scene cabin at frame 532: Entity \"Dedaruva\" does not exist"},
        {{false, 1, 0, "lyrecast: cannot write the log to standard output: Broken pipe\n"}, Verdict::Failed,
         "failed (exit 1): lyrecast: cannot write the log"},
        {{false, 2, 0, "lyrecast: save 'x': unexpected key 'deviceTime'\n"}, Verdict::Refused,
         "refused as bad input (exit 2): lyrecast: save 'x': unexpected key 'deviceTime'"},
    };
    for (const Case& c : cases) {
        const randomplay::Judgement j = randomplay::judge(c.outcome);
        EXPECT_EQ(j.verdict, c.verdict) << c.says;
        // Searching backwards from position 0 can only match at the very start, so says is a
        // prefix and the rest of the message is free.
        EXPECT_EQ(j.what.rfind(c.says, 0), 0u) << j.what;
    }
}

// A fake runner: a shell script that does `body` with the runner's arguments.
std::string fakeRunner(const testutil::TempDir& dir, const std::string& name, const std::string& body) {
    // The first line names the shell that runs the file once it is made executable below.
    const std::string path = dir.write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(RandomPlayRuns, EachRunPlaysInItsOwnProcessOnACopyOfTheSave) {
    const testutil::TempDir dir;
    const std::string prepared = R"({"version": 1, "common": {"kept": true}})";
    dir.write("data/saves/woods.json", prepared);
    // The fake runner names the scene on stderr and fails the way the scene asks.
    const std::string runner = fakeRunner(dir, "runner", R"(
scene=""; save=""
while [ $# -gt 0 ]; do
  case "$1" in --scene) scene="$2"; shift;; --save) save="$2"; shift;; esac; shift
done
[ -n "$save" ] && echo overwritten > "$save"
case "$scene" in
  crash) kill -SEGV $$;;
  hang) exec sleep 30;;
  gameerror) echo "error in scene gameerror at frame 9: boom" >&2; exit 1;;
  refused) echo "lyrecast: save '$save': broken" >&2; exit 2;;
  asan) echo "==1==ERROR: AddressSanitizer: heap-use-after-free" >&2; exit 1;;
esac
exit 0)");
    // The hang scene would exit 0 after its 30 second sleep and pass, so its verdict shows that
    // the player cut it short.
    randomplay::Player player{runner, dir.file("data"), 2.0};
    std::vector<randomplay::RunSpec> runs;
    for (const char* scene : {"pass", "crash", "hang", "gameerror", "refused", "asan"})
        runs.push_back({{scene, "woods.json", false}, 5, 30});
    // Keyed by scene, so the checks do not depend on the order in which the runs finish.
    std::map<std::string, randomplay::RunResult> results;
    randomplay::playAll(player, runs, 3, dir.file("work"),
                        [&](const randomplay::RunResult& r) { results[r.spec.combination.scene] = r; });

    // Stops on a lost result, since results[scene] below would quietly create an empty one.
    ASSERT_EQ(results.size(), runs.size());
    const std::map<std::string, Verdict> expected = {{"pass", Verdict::Pass},           {"crash", Verdict::Crash},
                                                     {"hang", Verdict::Hang},           {"gameerror", Verdict::GameError},
                                                     {"refused", Verdict::Refused},     {"asan", Verdict::Sanitizer}};
    for (const auto& [scene, verdict] : expected) {
        SCOPED_TRACE(scene);
        const randomplay::RunResult& r = results[scene];
        EXPECT_EQ(r.judgement.verdict, verdict) << r.judgement.what;
        // A passing run leaves nothing; a failing one keeps its script, the
        // copy it played and the pristine copy to play it again.
        EXPECT_EQ(std::filesystem::exists(r.dir), verdict != Verdict::Pass);
        if (verdict == Verdict::Pass) continue;
        EXPECT_EQ(testutil::TempDir::read(r.dir + "/input.txt"), randomplay::generateScript(5, 30));
        // The runner overwrote the save it was given, so this copy must be a separate file.
        EXPECT_EQ(testutil::TempDir::read(r.dir + "/save.orig.json"), prepared);
        const std::string again = randomplay::repeatCommand(player, r.spec, r.dir);
        EXPECT_NE(again.find("'--scene' '" + scene + "'"), std::string::npos) << again;
        // The repeat command has to name the kept script, with every argument quoted and the
        // seconds written to three decimals.
        EXPECT_NE(again.find("'--seed' '5' '--seconds' '30.000' '--input' '" + r.dir + "/input.txt'"),
                  std::string::npos)
            << again;
    }
    // All six runs wrote to their save, yet the prepared one must still hold its first contents.
    EXPECT_EQ(testutil::TempDir::read(dir.file("data/saves/woods.json")), prepared);
}

TEST(RandomPlayRuns, AConfigurationFileIsReadInPlaceOnANewGame) {
    const testutil::TempDir dir;
    dir.write("data/saves/darkmoon.json", R"({"deviceTime": 1796816518})");
    // Passes only when given the configuration and no save.
    const std::string runner = fakeRunner(dir, "runner", R"(
case " $* " in *" --save "*) exit 2;; esac
case " $* " in *" --config $0/../data/saves/darkmoon.json "*|*"/data/saves/darkmoon.json "*) exit 0;; esac
exit 2)");
    randomplay::Player player{runner, dir.file("data"), 10.0};
    std::vector<randomplay::RunResult> results;
    // The true marks the file as a configuration. The runner exits 2 if it sees a save option or
    // misses the file's path, so a pass proves both halves.
    randomplay::playAll(player, {{{"meadow", "darkmoon.json", true}, 1, 10}}, 1, dir.file("work"),
                        [&](const randomplay::RunResult& r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].judgement.verdict, Verdict::Pass) << results[0].judgement.what;
}

}  // namespace
