/*
 * Checks the input script in two stages. The parse tests hand text to InputScript::parse and
 * compare the resulting commands, or the DataError that names the file, line and fault. The
 * schedule tests pass a parsed script to a real engine with a small scene of its own, run it for
 * some seconds and compare what the listeners recorded. Parsing sees only text and a source name,
 * so whether an entity or node exists can come out only once an engine is involved. Expected times
 * rest on 30 frames per second: a line at 0.2 s falls due in frame 6.
 */
#include "InputScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "Audio.h"
#include "Engine.h"
#include "Entity.h"
#include "Errors.h"
#include "Input.h"
#include "Scene.h"
#include "Time.h"

namespace zorv {
namespace {

using K = InputCommand::Kind;
using T = InputTarget::Kind;

// One accepted line and the command it should give. Parts that a line doesn't mention have fixed
// values which are checked too: 0 for x and y, an empty entity name, -1 for the node (0 is a valid
// node id) and finger 0.
struct GoodLine {
    std::string text;
    K kind;
    double time;
    T target;
    double x, y;
    std::string entity;
    int node;
    int finger;
};

TEST(InputScriptParse, TouchLinesReadTheirTargets) {
    // Besides the forms of target, the rows cover a leading tab, runs of blanks and trailing
    // blanks. For the two pinches only target and time are compared here; their spreads have a
    // test of their own below.
    const std::vector<GoodLine> cases = {
        {"at 0 tap 12.5 -3", K::Tap, 0, T::Point, 12.5, -3, "", -1, 0},
        {"at 1.25 tap entity Hero", K::Tap, 1.25, T::Entity, 0, 0, "Hero", -1, 0},
        {"at 2 tap node 7", K::Tap, 2, T::Node, 0, 0, "", 7, 0},
        {"\tat 3   doubletap   node 0  ", K::DoubleTap, 3, T::Node, 0, 0, "", 0, 0},
        {"at 4 doubletap entity Door_2", K::DoubleTap, 4, T::Entity, 0, 0, "Door_2", -1, 0},
        {"at 5 press 1 2", K::Press, 5, T::Point, 1, 2, "", -1, 0},
        {"at 5 press 1 2 finger 1", K::Press, 5, T::Point, 1, 2, "", -1, 1},
        {"at 6 release entity Sign finger 2", K::Release, 6, T::Entity, 0, 0, "Sign", -1, 2},
        {"at 6 release node 3", K::Release, 6, T::Node, 0, 0, "", 3, 0},
        {"at 7 move 30 -4", K::Move, 7, T::Point, 30, -4, "", -1, 0},
        {"at 7 move entity Box finger 1", K::Move, 7, T::Entity, 0, 0, "Box", -1, 1},
        {"at 7 move node 2", K::Move, 7, T::Node, 0, 0, "", 2, 0},
        {"at 8 pinch 512 384 from 300 to 100", K::Pinch, 8, T::Point, 512, 384, "", -1, 0},
        {"at 8 pinch entity Hero from 50 to 250 over 1.5", K::Pinch, 8, T::Entity, 0, 0, "Hero", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript s = InputScript::parse(c.text + "\n", "t.txt");
        // An assertion rather than an expectation, because the next line reads the first command
        // and must not run on an empty list.
        ASSERT_EQ(s.commands().size(), 1u);
        const InputCommand& cmd = s.commands()[0];
        EXPECT_EQ(cmd.kind, c.kind);
        EXPECT_DOUBLE_EQ(cmd.time, c.time);
        EXPECT_EQ(cmd.line, 1);
        EXPECT_EQ(cmd.target.kind, c.target);
        EXPECT_DOUBLE_EQ(cmd.target.x, c.x);
        EXPECT_DOUBLE_EQ(cmd.target.y, c.y);
        EXPECT_EQ(cmd.target.entity, c.entity);
        EXPECT_EQ(cmd.target.node, c.node);
        EXPECT_EQ(cmd.finger, c.finger);
    }
}

TEST(InputScriptParse, APinchReadsItsSpreadsAndTime) {
    InputScript s = InputScript::parse("at 1 pinch node 3 from 300 to 100\nat 2 pinch 0 0 from 10 to 90 over 2\n", "p.txt");
    ASSERT_EQ(s.commands().size(), 2u);
    EXPECT_DOUBLE_EQ(s.commands()[0].spreadFrom, 300);
    EXPECT_DOUBLE_EQ(s.commands()[0].spreadTo, 100);
    // The first line has no "over", so the pinch has to take the default time; the second one
    // overrides it with 2.
    EXPECT_DOUBLE_EQ(s.commands()[0].over, InputScript::kPinchTime);
    EXPECT_DOUBLE_EQ(s.commands()[1].spreadFrom, 10);
    EXPECT_DOUBLE_EQ(s.commands()[1].spreadTo, 90);
    EXPECT_DOUBLE_EQ(s.commands()[1].over, 2);
}

TEST(InputScriptParse, OtherCommandsKeepTheirArgumentsAndLineNumbers) {
    const std::string text =
        "# a comment\n"
        "\n"
        "at 0.5 tilt -30\r\n"
        "   # indented comment\n"
        "at 0.5 shake\n"
        "at 1 key esc\n"
        "at 1 key pause\n"
        "at 1 key back\n"
        "at 2 beat 3 4\n"
        "at 2.5 segment start 162\n"
        "at 3 segment end 188";
    InputScript s = InputScript::parse(text, "x.txt");
    const auto& c = s.commands();
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].kind, K::Tilt);
    EXPECT_DOUBLE_EQ(c[0].degrees, -30);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, K::Shake);
    EXPECT_EQ(c[1].line, 5);
    EXPECT_EQ(c[2].key, "esc");
    EXPECT_EQ(c[3].key, "pause");
    EXPECT_EQ(c[4].key, "back");
    EXPECT_EQ(c[4].kind, K::Key);
    EXPECT_EQ(c[5].kind, K::Beat);
    EXPECT_EQ(c[5].bar, 3);
    EXPECT_EQ(c[5].beat, 4);
    EXPECT_EQ(c[6].kind, K::SegmentStart);
    EXPECT_EQ(c[6].segment, 162);
    EXPECT_EQ(c[7].kind, K::SegmentEnd);
    EXPECT_EQ(c[7].segment, 188);
    EXPECT_EQ(c[7].line, 11);
    EXPECT_EQ(s.source(), "x.txt");
}

TEST(InputScriptParse, BadLinesAreRefusedWithFileLineAndFault) {
    struct Bad {
        std::string line;
        std::string fault;  // part of the message after "<file>:<line>: "
    };
    // The rows follow the order in which a line is read: time, command, target, then the extras.
    // Near misses matter as much as plain errors: "nan" must not pass as a time, a tap takes no
    // finger while a press does, and a pinch spread or time of 0 is refused, not just a negative
    // one.
    const std::vector<Bad> cases = {
        {"tap 1 2", "starts with 'at T'"},
        {"at", "missing time"},
        {"at soon tap 1 2", "time must be a number"},
        {"at -1 shake", "must not be negative"},
        {"at nan shake", "time must be a number"},
        {"at 1", "missing command"},
        {"at 1 jump", "unknown command 'jump'"},
        {"at 1 tap", "missing target"},
        {"at 1 tap 3", "missing Y"},
        {"at 1 tap x 3", "X must be a number"},
        {"at 1 tap 1 2 3", "unexpected '3'"},
        {"at 1 tap entity", "missing entity name"},
        {"at 1 tap node", "missing node"},
        {"at 1 tap node 2.5", "node must be a whole number"},
        {"at 1 tap node -1", "node must be at least 0"},
        {"at 1 doubletap entity A B", "unexpected 'B'"},
        {"at 1 tap 1 2 finger 1", "unexpected 'finger'"},
        {"at 1 press 1 2 finger", "missing finger"},
        {"at 1 press 1 2 thumb 1", "expected 'finger K'"},
        {"at 1 release node 1 finger -2", "finger must be at least 0"},
        {"at 1 move", "missing target"},
        {"at 1 move 1 2 finger", "missing finger"},
        {"at 1 pinch 1 2", "missing 'from'"},
        {"at 1 pinch 1 2 from 100", "missing 'to'"},
        {"at 1 pinch 1 2 to 100", "expected 'from D'"},
        {"at 1 pinch 1 2 from 100 to 0", "spread must be positive"},
        {"at 1 pinch 1 2 from 100 to 50 over 0", "pinch time must be positive"},
        {"at 1 pinch 1 2 from 100 to 50 finger 1", "expected 'over S'"},
        {"at 1 tilt", "missing tilt degrees"},
        {"at 1 tilt steep", "tilt degrees must be a number"},
        {"at 1 shake hard", "unexpected 'hard'"},
        {"at 1 key enter", "unknown key 'enter'"},
        {"at 1 key", "missing key"},
        {"at 1 beat 1", "missing beat"},
        {"at 1 beat one 2", "bar must be a whole number"},
        {"at 1 beat 0 1", "bar must be at least 1"},
        {"at 1 beat 2 0", "beat must be at least 1"},
        {"at 1 segment middle 3", "'start' or 'end'"},
        {"at 1 segment start", "missing segment id"},
        {"at 1 segment end x", "segment id must be a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line is the third, after a comment and a good line.
        const std::string text = "# header\nat 0 shake\n" + c.line + "\nat 9 shake\n";
        try {
            InputScript::parse(text, "walk.txt");
            // Notes the failure and goes on, so that one wrongly accepted line doesn't hide the
            // remaining cases; FAIL would leave the test here.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            const std::string msg = e.what();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the file and line.
            EXPECT_EQ(msg.rfind("walk.txt:3: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
        }
    }
}

TEST(InputScriptParse, TimesMustNotGoBackwards) {
    // Equal times are allowed, since several lines may fall due in the same frame; only a step
    // back is an error.
    EXPECT_NO_THROW(InputScript::parse("at 1 shake\nat 1 shake\nat 2 shake\n", "s"));
    try {
        // 1.5 comes after 2, so the fourth line is at fault. The blank second line counts, which
        // is why the message says 4 and not 3.
        InputScript::parse("at 1 shake\n\nat 2 tap 0 0\nat 1.5 key esc\n", "s.txt");
        FAIL() << "accepted";
    } catch (const DataError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("s.txt:4: ", 0), 0u) << msg;
        EXPECT_NE(msg.find("before"), std::string::npos) << msg;
    }
}

TEST(InputScriptParse, MissingFileIsRefusedNamingIt) {
    try {
        InputScript::load("/nonexistent/dir/walk.txt");
        FAIL() << "accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/walk.txt"), std::string::npos);
    }
}

// A data folder of its own with one small scene: a world entity whose hit box
// lies off its position, a screen-space badge and two nodes.
class InputScriptSchedule : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs that run side by side from writing
        // into, or removing, each other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("lyrecast_inputscript_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "scenes");
        // The stream is a temporary that closes at the end of this statement, so the scene is
        // completely on disk before loadScene reads it.
        std::ofstream(dir_ / "scenes" / "field.json") << R"({
          "entities": [
            {"name": "Box", "kind": "sprite", "position": [100, 50], "hitBox": [10, 10, 20, 20]},
            {"name": "Badge", "kind": "sprite", "screenSpace": true, "position": [-300, 200], "hitBox": [0, 0, 40, 40]}
          ],
          "nodes": [{"id": 1, "position": [0, 0]}, {"id": 2, "position": [300, -100]}],
          "edges": [[1, 2]]
        })";
        EngineOptions o;
        o.dataDir = dir_.string();
        // The frame numbers and frame steps expected below are worked out for this rate; changing
        // it means working them out again.
        o.fps = 30;
        engine_ = std::make_unique<Engine>(o);
        engine_->loadScene("field");
    }
    void TearDown() override {
        // The engine goes first, so that it is no longer there when its data folder is removed.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The parsed script is a temporary that is gone before runFor starts, so whatever schedule
    // leaves with the engine must not refer back to it. Errors from parsing, scheduling and
    // running all leave through this one call.
    void play(const std::string& text, double seconds) {
        InputScript::parse(text, "s.txt").schedule(*engine_);
        engine_->runFor(seconds);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(InputScriptSchedule, EntityTargetsAreTouchedInsideTheirHitBoxes) {
    Scene& scene = *engine_->scene();
    std::vector<std::string> clicks;
    // The two entities need different ways to the screen: Box stands in the world with its hit box
    // off its position, so a touch on the position itself would miss, while Badge is placed in
    // screen space and must not go through the world's view.
    for (const char* name : {"Box", "Badge"}) {
        Entity& e = scene.get(name);
        // The name is captured by value because the loop variable is gone by the time the click
        // arrives; the literal it points to stays.
        e.onClick = [&clicks, name] { clicks.push_back(std::string("down ") + name); };
        e.onClickUp = [&clicks, name] { clicks.push_back(std::string("up ") + name); };
    }
    play("at 0.1 tap entity Box\nat 0.5 tap entity Badge\n", 1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"down Box", "up Box", "down Badge", "up Badge"}));
}

TEST_F(InputScriptSchedule, TapsReleaseOneFrameAfterThePressAndDoubleTapsCountTwo) {
    InputDriver& input = engine_->input();
    // (press or release, time, tap count, world position of finger 0)
    std::vector<std::tuple<char, double, int, Vector3>> seen;
    auto record = [&](char what) {
        return InputDriver::TouchRoutine([&seen, &input, this, what](int) {
            seen.emplace_back(what, engine_->time().getRunningTimeInSeconds(), input.tapCount(),
                              input.getCursorInWorldSpace(0));
        });
    };
    // The empty third routine leaves moves unrecorded, so seen holds presses and releases alone:
    // two for the node tap and four for the double tap.
    input.addScreenListener({record('p'), record('r'), {}});
    play("at 0.2 tap node 2\nat 1 doubletap 500 300\n", 2);
    const double frame = engine_->time().frameLength();
    // Has to hold before the entries are read by index: 0 and 1 belong to the tap, 2 to 5 to the
    // double tap.
    ASSERT_EQ(seen.size(), 6u);
    // The node tap lands on the node, and releases one frame later.
    EXPECT_EQ(std::get<0>(seen[0]), 'p');
    EXPECT_NEAR(std::get<3>(seen[0]).x, 300, 1e-9);
    EXPECT_NEAR(std::get<3>(seen[0]).y, -100, 1e-9);
    EXPECT_EQ(std::get<0>(seen[1]), 'r');
    EXPECT_NEAR(std::get<1>(seen[1]) - std::get<1>(seen[0]), frame, 1e-9);
    EXPECT_EQ(std::get<2>(seen[1]), 1);
    // The double tap: press, release, press 0.1 s after the first, release.
    const std::vector<char> order = {std::get<0>(seen[2]), std::get<0>(seen[3]), std::get<0>(seen[4]), std::get<0>(seen[5])};
    EXPECT_EQ(order, (std::vector<char>{'p', 'r', 'p', 'r'}));
    // The press may fall on the first frame at or after 1 s but not before it; the small margin
    // allows for rounding in the clock.
    EXPECT_GE(std::get<1>(seen[2]), 1 - 1e-9);
    // Presses happen only on frames, so the gap may be off by up to one frame. The tap count read
    // at the releases, 1 and then 2, shows that the second press still counts as part of the same
    // double tap.
    EXPECT_NEAR(std::get<1>(seen[4]) - std::get<1>(seen[2]), InputScript::kDoubleTapGap, frame);
    EXPECT_EQ(std::get<2>(seen[3]), 1);
    EXPECT_EQ(std::get<2>(seen[5]), 2);
}

// A script plays by the frames played: with the game's time frozen (a paused
// game) or slowed, every line still falls due in the frame it would at full
// speed, a tap still releases one frame after its press and a double tap counts two.
TEST_F(InputScriptSchedule, AScriptPlaysByFramesWhateverTheTimeScale) {
    for (const double scale : {0.0, 0.5}) {
        SCOPED_TRACE(scale);
        // The fixture is rebuilt by hand so that each scale starts on a new engine with its frame
        // count at the beginning; otherwise the second pass would be compared with numbers that
        // carry on from the first.
        TearDown();
        SetUp();
        engine_->time().setTimeScale(scale);
        // Fetched inside the loop because SetUp has just replaced the engine, and a reference from
        // the previous pass would point into the old one.
        InputDriver& input = engine_->input();
        std::vector<std::string> got;
        // Stamps with the frame number and not with the running time, as game time is no measure
        // of progress when the scale is 0.
        auto stamp = [&](const std::string& s) {
            got.push_back(std::to_string(engine_->frameNumber()) + " " + s + " " + std::to_string(input.tapCount()));
        };
        input.addScreenListener({InputDriver::TouchRoutine([&](int) { stamp("press"); }),
                                 InputDriver::TouchRoutine([&](int) { stamp("release"); }), {}});
        input.onKey = [&](const std::string& k) { got.push_back(std::to_string(engine_->frameNumber()) + " key " + k); };
        play("at 0.2 tap 500 300\nat 1 doubletap 500 300\nat 1.5 key pause\n", 2);
        // At 30 frames per second 0.2 s is frame 6, 1 s is frame 30 and 1.5 s is frame 45. The
        // second press of the double tap comes 0.1 s, or 3 frames, after the first, in frame 33.
        // The same list is expected for both scales.
        EXPECT_EQ(got, (std::vector<std::string>{"6 press 1", "7 release 1", "30 press 1", "31 release 1",
                                                 "33 press 2", "34 release 2", "45 key pause"}));
    }
}

TEST_F(InputScriptSchedule, DevicesKeysAndMusicEventsArriveAtTheirTimes) {
    std::vector<std::string> got;
    // Gives the time in whole tenths of a second. Adding 0.5 before the cut rounds to the nearest,
    // so a clock that reads 0.2999 is still stamped 3.
    auto stamp = [this](const std::string& s) {
        return std::to_string(static_cast<int>(engine_->time().getRunningTimeInSeconds() * 10 + 0.5)) + " " + s;
    };
    InputDriver& input = engine_->input();
    AudioDriver& audio = engine_->audio();
    input.onTilt = [&](double d) { got.push_back(stamp("tilt " + std::to_string(static_cast<int>(d)))); };
    input.onShake = [&] { got.push_back(stamp("shake")); };
    input.onKey = [&](const std::string& k) { got.push_back(stamp("key " + k)); };
    audio.onBeat = [&](int bar, int beat) { got.push_back(stamp("beat " + std::to_string(bar) + " " + std::to_string(beat))); };
    audio.onSegmentStart = [&](int id) { got.push_back(stamp("start " + std::to_string(id))); };
    audio.onSegmentEnd = [&](int id) { got.push_back(stamp("end " + std::to_string(id))); };
    // The shake and the pause key share the time 0.5 and must arrive in the order of their lines.
    // The last line is due at 9 s, after the run of 2.5 s has ended, so it must not show up in the
    // result.
    play("at 0.3 tilt -20\nat 0.5 shake\nat 0.5 key pause\nat 1 beat 2 3\nat 1.5 segment start 162\n"
         "at 2 segment end 162\nat 9 key esc\n",
         2.5);
    EXPECT_EQ(got, (std::vector<std::string>{"3 tilt -20", "5 shake", "5 key pause", "10 beat 2 3", "15 start 162",
                                             "20 end 162"}));
}

// A move takes a finger to its target; a pinch presses fingers 0 and 1 either
// side of its target, spreads them frame by frame to the end spread over its
// time, and lifts both a frame later.
TEST_F(InputScriptSchedule, MovesAndPinchesMoveTheFingersFrameByFrame) {
    InputDriver& input = engine_->input();
    std::vector<std::string> seen;
    auto record = [&](const char* what) {
        return InputDriver::TouchRoutine([&seen, &input, this, what](int f) {
            // Reads the position of the finger that the event is about, in screen coordinates, so
            // that the two fingers of a pinch can be told apart.
            const Vector3 p = input.getControllerPosition(f);
            seen.push_back(std::to_string(static_cast<int>(engine_->time().getRunningTimeInSeconds() * 30 + 0.5)) +
                           " " + what + " " + std::to_string(f) + " " + std::to_string(static_cast<int>(p.x)) + " " +
                           std::to_string(static_cast<int>(p.y)));
        });
    };
    input.addScreenListener({record("press"), record("release"), record("move")});
    play("at 0.1 press 100 100\nat 0.2 move node 2\nat 0.3 release node 2\n"
         "at 1 pinch 500 300 from 100 to 160 over 0.1\n",
         2);
    // The move was aimed at a node in the world but the events are recorded on the screen, so the
    // expected point is converted here and cut to whole numbers just as the recorder does. It is
    // asked for after the run, so the view has to be the same as it was during the move.
    const Vector3 node2 = input.worldToScreen({300, -100, 0});
    const std::string n2 = std::to_string(static_cast<int>(node2.x)) + " " + std::to_string(static_cast<int>(node2.y));
    // The move is a single jump in frame 6, not a glide. The pinch starts 50 to either side of
    // 500; its 0.1 s are 3 frames, so the spread goes 100, 120, 140, 160 and each finger moves 10
    // a frame, up to 420 and 580 in frame 33. Both lift in frame 34.
    const std::vector<std::string> expected = {
        "3 press 0 100 100", "6 move 0 " + n2, "9 release 0 " + n2,
        "30 press 0 450 300", "30 press 1 550 300",
        "31 move 0 440 300", "31 move 1 560 300",
        "32 move 0 430 300", "32 move 1 570 300",
        "33 move 0 420 300", "33 move 1 580 300",
        "34 release 0 420 300", "34 release 1 580 300",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(InputScriptSchedule, TargetsMissingWhenDueStopTheRunNamingTheLine) {
    // Each line is well formed, so parsing can't object to it. Together the rows cover tap, double
    // tap, press, move and pinch, with and without a finger, since each of them has to find its
    // target.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"at 0.1 tap entity Nobody", "no entity 'Nobody'"},
        {"at 0.1 doubletap node 9", "no node 9"},
        {"at 0.1 press entity Gone finger 1", "no entity 'Gone'"},
        {"at 0.1 move node 9 finger 1", "no node 9"},
        {"at 0.1 pinch entity Gone from 100 to 200", "no entity 'Gone'"},
    };
    for (const auto& [line, fault] : cases) {
        SCOPED_TRACE(line);
        try {
            // The comment in front puts the faulty line second, so the message must carry the line
            // number of the script and not the index of the command, which would be the first. The
            // cases share one engine, so a script must still fall due after an earlier run was cut
            // short by an error.
            play("# first\n" + line + "\n", 0.5);
            ADD_FAILURE() << "ran";
        } catch (const DataError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find("s.txt:2: "), std::string::npos) << msg;
            EXPECT_NE(msg.find(fault), std::string::npos) << msg;
        }
    }
}

}  // namespace
}  // namespace zorv
