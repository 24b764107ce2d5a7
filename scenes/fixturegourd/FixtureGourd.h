// The fixture scene "fixturegourd": a gourd scene in small. Song mode is
// unlocked; the hero comes in from the west (exit 2, edge 1, walk node 3)
// with her camera, her song-mode stories and the quest manager; three
// pieces ("GourdPiece1" to "GourdPiece3") make an ordered tap puzzle whose
// completion makes the gourd appear (the puzzle stops 1 s later); the gourd
// ("Gourd_gourd" over "Gourd_base", float points "gourdFloat1" to
// "gourdFloat3") tells the collect story kFixtureGourdDialog and adds the
// clue kFixtureGourdClue to the book "GIRL"; a song gate ("Gate_bars") lifts
// while "Gate_trigger" is held and opens the east exit (walk node 6, exit
// node 7, edge 8) to "fixturemeadow", with "Gate_helper" as its guide.
// Everything is kept in the scene's FixtureGourdCast and registered with the
// quest manager ("Gourd", "Gate", "Puzzle").
#pragma once

#include <memory>
#include <string>

#include "scenes/fixtureexit/FixtureExit.h"

namespace lyrecast {

class GameRegistry;
class Gourd;
class OrderedTapPuzzle;
class Runtime;
class SimpleLyrecastGate;
class TransitionNode;

inline constexpr const char* kFixtureGourdScene = "fixturegourd";
inline constexpr const char* kFixtureGourdDialog = "GOURD_FIXTURECOLLECT";
inline constexpr const char* kFixtureGourdBook = "GIRL";
inline constexpr const char* kFixtureGourdClue = "GCLUE_FIXTUREGOURD";
inline constexpr const char* kFixtureGourdNote = "QOV/Lyrecast/Note";

// The hero, her camera and the quest manager (no bag, no sword) and the puzzle's pieces.
struct FixtureGourdCast : FixtureAdventure {
    std::shared_ptr<TransitionNode> entrance, gateExit;
    std::shared_ptr<OrderedTapPuzzle> puzzle;
    std::shared_ptr<Gourd> gourd;
    std::shared_ptr<SimpleLyrecastGate> gate;
};

// Builds the scene with a gourd of the colour (the registered scene's is "pink").
void startFixtureGourd(Runtime& rt, const std::string& colour);
FixtureGourdCast& fixtureGourdCast(Runtime& rt);

void registerFixtureGourd(GameRegistry& registry);

}  // namespace lyrecast
