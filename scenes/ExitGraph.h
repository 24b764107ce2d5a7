// The exit graph: the scenes' exit tables side by side, and its check. Each
// exit (every row of a table: the start's exits and those its starters make)
// must lead to a registered scene of the graph, at an entry node at which one
// of that scene's exits is entered, but for the walk-less entries (an entry
// with no exit there: the hero comes in where the scene's data puts her, with
// no entrance walk).
//
// exitGraphFaults lists every fault in the graph's order, one line each,
// naming the scene, the exit and the target:
//   "<scene> exit <exit node> -> <target> at <entry>: <target> is no registered scene"
//   "<scene> exit <exit node> -> <target> at <entry>: <target> is not in the exit graph"
//   "<scene> exit <exit node> -> <target> at <entry>: <target> has no exit entered at <entry>"
// An empty list is a sound graph.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scenes/shared/ExitTable.h"

namespace lyrecast {

struct ExitGraphScene {
    std::string scene;
    const ExitTable* exits;
};

struct ExitGraph {
    std::vector<ExitGraphScene> scenes;
    std::vector<std::pair<std::string, int>> walkless;  // (scene, entry node)
};

// The game's graph: every scene of the game (the test fixtures aside) with
// its table, those without exits among them (the developers' scenes, opened
// only by name; the front end, the battles, the epilogue), and the walk-less
// entries.
ExitGraph gameExitGraph();

// `registered` says whether a scene is one the game can load.
std::vector<std::string> exitGraphFaults(const ExitGraph& graph,
                                         const std::function<bool(const std::string&)>& registered);

}  // namespace lyrecast
