// Random play: the monkey that plays every scene of the data folder, with no
// save and with each prepared save of data/saves/, under random input drawn
// from a seed, and tells a sound run from a broken one.
//
// One run is one (scene, save, seed, seconds). Its input is an input script
// (the runner's own format) written by generateScript from the seed alone, so
// the same four values give the same script, the same game and the same log:
// a failure is repeated by its four values or by the kept script.
//
// The script is a timeline of gestures of one hand, one after another with
// short gaps, over the screen of the PC profile (1024 x 768):
//   tap and double tap anywhere            a held press of 0.2-4 s
//   a held press with a second finger's press and release inside it
//   a drag (press, a few moves, release)   a two-finger pinch, in or out
//   a tilt (0, 90, 180, 270 or any angle)  a shake
//   the keys esc, pause and back
// Gestures never overlap, so finger 0 is never pressed twice; the second
// finger is only pressed while the first one is held (or in a pinch).
//
// A run is played by the built runner in a process of its own, in a folder of
// its own holding the script and a copy of the save (the prepared save is
// never written). judge() reads how the process ended:
//   Pass       exit 0
//   Crash      killed by a signal (a segfault, an abort)
//   Sanitizer  a sanitizer's report on stderr, whatever the exit
//   Hang       still running at the wall-time limit (then killed)
//   GameError  exit 1 with "error in scene ..." (an uncaught game error)
//   Failed     exit 1 otherwise (the save or the log could not be written)
//   Refused    exit 2: the runner refused the run as bad input. Every
//              combination is a scene of the index and a prepared save, so a
//              refusal is a fault too (a prepared save the game cannot read,
//              a scene whose data cannot be used).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace randomplay {

// The screen the taps aim at (the PC profile's screen).
struct Screen {
    double width = 1024, height = 768;
};

// The input script of `seconds` of random play from `seed`.
std::string generateScript(std::uint64_t seed, double seconds, Screen screen = {});

// A scene with a prepared file of data/saves/ (its file name), or with none (a
// new game). Most of them are save trees (they hold "version"), played with
// --save on a copy; the others are configuration files (the moon's dates),
// played with --config (the runner refuses them as saves) on a new game.
struct Combination {
    std::string scene;
    std::string save;
    bool config = false;  // the file is a configuration file
};

// Every scene of the data folder's index with no save, then with each file of
// data/saves/, scenes and files in name order.
std::vector<Combination> combinations(const std::string& dataDir);

// How the runner's process ended.
struct RunOutcome {
    bool timedOut = false;
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
    std::string stderrText;
};

enum class Verdict { Pass, Crash, Sanitizer, Hang, GameError, Failed, Refused };

struct Judgement {
    Verdict verdict = Verdict::Pass;
    std::string what;  // one line: "crash (signal 11, Segmentation fault)"
};

Judgement judge(const RunOutcome& outcome);

// One run and where it is played.
struct RunSpec {
    Combination combination;
    std::uint64_t seed = 1;
    double seconds = 60;
};

struct Player {
    std::string runner;   // the built lyrecast
    std::string dataDir;  // its --data (prepared saves are read from dataDir/saves)
    double wallLimit = 0; // seconds of wall time before a run counts as a hang
};

// The runner's arguments for a run played in `dir` (input.txt, save.json).
std::vector<std::string> runnerArguments(const Player& player, const RunSpec& spec, const std::string& dir);

// Prepares `dir` for a run (the script, a copy of the save beside a pristine
// one, save.orig.json; a configuration file is read where it is) and starts the runner there, its stdout to log.txt and
// stderr to stderr.txt. Returns the child's process id.
int startRun(const Player& player, const RunSpec& spec, const std::string& dir);

// Reads how a finished child ended (status from waitpid) and its stderr.
RunOutcome finishedRun(int status, const std::string& dir);

// The shell command that plays a run played in `dir` again, exactly (the
// save copied afresh from save.orig.json first).
std::string repeatCommand(const Player& player, const RunSpec& spec, const std::string& dir);

struct RunResult {
    RunSpec spec;
    Judgement judgement;
    std::string dir;  // kept when the run failed, removed when it passed
};

// Plays every run, at most `jobs` at once, run n in workDir/<n>; a run still
// going at the player's wall-time limit is killed (by its process id) and
// judged a hang. `report` hears each run as it ends, in the order they end.
void playAll(const Player& player, const std::vector<RunSpec>& runs, int jobs, const std::string& workDir,
             const std::function<void(const RunResult&)>& report);

}  // namespace randomplay
