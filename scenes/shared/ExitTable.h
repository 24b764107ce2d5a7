// A scene's exits as one table of rows, the form its start builds them from:
// each row an ordinary exit (TransitionNode) with its enter, walk and exit
// nodes, the scene it leads to and the entry node there.
//
// setupExits makes and starts every row's exit in the table's order (the
// first one whose enter node the save names, or the first of all with
// nothing saved, takes the entrance walk) and returns them in that order.
// startWithExits is the shared adventure start of a scene whose exits are
// its table: the exits built at step 9 (after the quests) or, exitsFirst, at
// step 6 (before them), each time ahead of the scene's own step there;
// registerPathScene registers a scene whose start is that and nothing more.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scenes/shared/AdventureStart.h"

namespace lyrecast {

class GameRegistry;
class Runtime;
class TransitionNode;
class TravellerRezuze;

struct ExitRow {
    int enter, walk, exit;
    const char* target;
    int entry;  // the node she comes in by there
};
using ExitTable = std::vector<ExitRow>;

std::vector<std::shared_ptr<TransitionNode>> setupExits(Runtime& rt, TravellerRezuze& hero, const ExitTable& table);
AdventureScene startWithExits(Runtime& rt, const ExitTable& table, AdventureStartOptions options,
                              bool exitsFirst = false);
void registerPathScene(GameRegistry& registry, const std::string& scene, const ExitTable& table,
                       bool exitsFirst = false);

}  // namespace lyrecast
