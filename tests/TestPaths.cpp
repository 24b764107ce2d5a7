/*
 * Hands out paths from build macros, which must be quoted literals for dataDir's joining to
 * compile.
 */
#include "TestPaths.h"

namespace testpaths {

const char* sourceDir() { return LYRECAST_TREE_ROOT; }
const char* dataDir() { return LYRECAST_TREE_ROOT "/data"; }
const char* runnerBinary() { return LYRECAST_RUNNER_PATH; }
const char* playroadBinary() { return LYRECAST_PLAYROAD_PATH; }

}  // namespace testpaths
