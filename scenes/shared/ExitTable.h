// A scene's exits as one table of rows, the form its start and its starters
// build them from and the exit graph (scenes/ExitGraph) reads: each row an
// exit with its enter, walk and exit nodes, the scene it leads to and the
// entry node there. Every exit a scene can make is a row of its table, the
// start's and those a starter or a later step makes (a door, a gate opened
// by a song, an exit that appears once a puzzle is solved).
//
// A row with a name is one the scene builds on its own, at its own moment
// or as another kind of exit (a door, a shore's crossing): exitRow finds it
// by that name (a GameError naming the scene's table entry when there is
// none). setupExits makes and starts every row without a name in the
// table's order (the first one whose enter node the save names, or the first
// of all with nothing saved, takes the entrance walk) and returns them in
// that order; setupExit makes and starts one row.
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
    int entry;                 // the node she comes in by there
    const char* name = nullptr;  // set: built on its own (exitRow)
};
using ExitTable = std::vector<ExitRow>;

const ExitRow& exitRow(const ExitTable& table, const char* name);
std::vector<std::shared_ptr<TransitionNode>> setupExits(Runtime& rt, TravellerRezuze& hero, const ExitTable& table);
std::shared_ptr<TransitionNode> setupExit(Runtime& rt, TravellerRezuze& hero, const ExitRow& row);
AdventureScene startWithExits(Runtime& rt, const ExitTable& table, AdventureStartOptions options,
                              bool exitsFirst = false);
void registerPathScene(GameRegistry& registry, const std::string& scene, const ExitTable& table,
                       bool exitsFirst = false);

}  // namespace lyrecast
