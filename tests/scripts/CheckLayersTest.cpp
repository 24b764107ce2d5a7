// The layer check (scripts/check-layers) over small trees of its own: a tree
// whose includes all point down passes; one include against the order fails,
// naming the file, the line and both layers. The real tree passes too.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "engine/TempDir.h"

namespace {

// Runs the layer script through a shell on a folder and judges it by its exit code and printed
// text. The cases build a small sound tree in a temporary folder, and the table-driven ones then
// write one faulty file into it before the run. Each table row therefore has to cause exactly one
// fault.
struct CheckRun {
    // Stays -1 when the pipe can't be opened or the shell doesn't exit normally, so such a run
    // matches neither the 0 nor the 1 that the tests expect.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

CheckRun runCheck(const std::string& root) {
    // The single quotes keep a path with spaces as one argument, and 2>&1 brings the error text
    // into the pipe, which carries only stdout.
    const std::string cmd = std::string("bash '") + LYRECAST_SOURCE_DIR + "/scripts/check-layers' '" + root + "' 2>&1";
    CheckRun run;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return run;
    // A line longer than 511 characters arrives in pieces, which the appending joins again.
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) run.output += buf;
    // pclose waits for the shell and returns a wait status, not the exit code, so it has to be
    // unpacked. It comes after reading to the end, as closing earlier could cut the script off
    // while it still writes.
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A tree with one file per layer of the ones the cases use, each including the
// layer under it the way the real tree does.
void writeSoundTree(const testutil::TempDir& dir) {
    dir.write("engine/Walker.h", "#pragma once\n#include \"Math.h\"\n");
    // The angled include names no file of the tree, and the tree must pass all the same.
    dir.write("engine/Math.h", "#pragma once\n#include <cmath>\n");
    dir.write("game/runtime/Timer.h", "#pragma once\n#include \"engine/Walker.h\"\n");
    dir.write("game/particles/Emitters.h", "#pragma once\n#include \"game/runtime/Timer.h\"\n");
    // Walker.h is not beside this file but in engine, so the sound tree passes only if the check
    // also finds bare names there.
    dir.write("game/hero/Hero.h", "#pragma once\n#include \"game/particles/Emitters.h\"\n#include \"Walker.h\"\n");
    dir.write("game/adventure/Setup.cpp", "#include \"game/hero/Hero.h\"\n#include \"game/runtime/Timer.h\"\n");
    dir.write("game/quests/Quest.cpp", "#include \"game/adventure/Setup.h\"\n");
    dir.write("game/adventure/Setup.h", "#pragma once\n");
    dir.write("scenes/meadow/Meadow.cpp", "#include \"game/quests/Quest.h\"\n#include \"scenes/Scenes.h\"\n");
    dir.write("game/quests/Quest.h", "#pragma once\n");
    dir.write("scenes/Scenes.h", "#pragma once\n");
    dir.write("apps/runner.cpp", "#include \"scenes/Scenes.h\"\n#include \"engine/Math.h\"\n");
}

TEST(CheckLayers, TheRealTreePasses) {
    const CheckRun run = runCheck(LYRECAST_SOURCE_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(CheckLayers, ATreeWhoseIncludesPointDownPasses) {
    testutil::TempDir dir;
    writeSoundTree(dir);
    const CheckRun run = runCheck(dir.path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The count matches the twelve writes in writeSoundTree and shows that the files were really
    // visited. Adding a file there means changing it here.
    EXPECT_NE(run.output.find("check-layers: 12 files"), std::string::npos) << run.output;
}

struct WrongInclude {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* file;   // the file given the include
    const char* text;   // its whole text
    const char* fault;  // what the check must print
};

class CheckLayersRefuses : public ::testing::TestWithParam<WrongInclude> {};

TEST_P(CheckLayersRefuses, NamingTheFileTheLineAndBothLayers) {
    const WrongInclude& c = GetParam();
    testutil::TempDir dir;
    writeSoundTree(dir);
    // Has to follow writeSoundTree, because most rows name a file that it also writes, and the
    // faulty text must be the one that stays.
    dir.write(c.file, c.text);
    const CheckRun run = runCheck(dir.path().string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
    // The total must be 1 for every row, including the misplaced folder and the include that can't
    // be found.
    EXPECT_NE(run.output.find("check-layers: 1 include(s) against the order of layers"), std::string::npos)
        << run.output;
}

const WrongInclude kWrongIncludes[] = {
    {"RuntimeIncludesHero", "game/runtime/Timer.h", "#pragma once\n\n#include \"engine/Walker.h\"\n#include \"game/hero/Hero.h\"\n",
     "game/runtime/Timer.h:4: game/runtime includes game/hero (\"game/hero/Hero.h\"), which is above it"},
    {"EngineIncludesGame", "engine/Walker.h", "#pragma once\n#include \"game/runtime/Timer.h\"\n",
     "engine/Walker.h:2: engine includes game/runtime (\"game/runtime/Timer.h\"), which is above it"},
    {"HeroIncludesAdventure", "game/hero/Hero.h", "#pragma once\n#include \"game/adventure/Setup.h\"\n",
     "game/hero/Hero.h:2: game/hero includes game/adventure (\"game/adventure/Setup.h\"), which is above it"},
    {"ParticlesIncludeHero", "game/particles/Emitters.h", "#pragma once\n  #  include \"game/hero/Hero.h\"\n",
     "game/particles/Emitters.h:2: game/particles includes game/hero (\"game/hero/Hero.h\"), which is above it"},
    {"SceneIncludesApp", "scenes/meadow/Meadow.cpp", "#include \"apps/runner.cpp\"\n",
     "scenes/meadow/Meadow.cpp:1: scenes includes apps (\"apps/runner.cpp\"), which is above it"},
    {"FolderWithoutAPlace", "game/misc/Thing.h", "#pragma once\n",
     "game/misc/Thing.h: the folder game/misc has no place in the order of layers"},
    {"UnknownInclude", "game/hero/Other.h", "#pragma once\n#include \"Missing.h\"\n",
     "game/hero/Other.h:2: cannot find the included file \"Missing.h\""},
};

INSTANTIATE_TEST_SUITE_P(Table, CheckLayersRefuses, ::testing::ValuesIn(kWrongIncludes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
