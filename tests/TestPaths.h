// Where the tests find the tree's data and the programs they run.
//
// The absolute paths of this checkout and its build are compiled into one
// file, TestPaths.cpp, and every other test file reaches them through these
// calls. A test file then compiles to the same object in any checkout, so a
// compiler cache shared by several checkouts (worktrees, CI clones) serves
// them all; only TestPaths.cpp is compiled once per checkout.
#pragma once

namespace testpaths {

const char* sourceDir();       // the root of the tree
const char* dataDir();         // the root's data/
const char* runnerBinary();    // the built runner, lyrecast
const char* playroadBinary();  // the built road player, playroad

}  // namespace testpaths

#define LYRECAST_SOURCE_DIR (::testpaths::sourceDir())
#define LYRECAST_DATA_DIR (::testpaths::dataDir())
#define LYRECAST_BINARY (::testpaths::runnerBinary())
#define PLAYROAD_BINARY (::testpaths::playroadBinary())
