// A gourd hidden behind plants tapped in song mode, in any order: one recipe
// over each scene's row (TapGourd), the straightaway's three plants and the
// brisk walk's four clumps.
//
// An any-order tap puzzle over the row's pieces (each piece with its own
// spotlight offset and scale where the row gives them, else the row's
// highlight settings); where the row has an echo text, a TextEcho over it on
// its trigger node in its show mode, set up between the puzzle and the gourd;
// the scene's gourd in the row's colour with its story and clue. Each lit
// piece plays its note (a failed tap names no piece, so it plays none); the
// last one shows the gourd at once and stops the puzzle 2.5 s later.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace lyrecast {

class QuestManager;
class Runtime;

struct TapGourdPiece {
    const char* entity;
    const char* note;
    std::optional<zorv::Vector3> offset = std::nullopt;  // its own spotlight, with the scale
    double scale = 1;
};

struct TapGourdEcho {
    const char* entity;
    int node;
    int mode;
};

struct TapGourd {
    const char* colour;
    const char* story;
    const char* book;
    const char* clue;
    std::vector<TapGourdPiece> pieces;
    zorv::Vector3 highlightOffset;
    double highlightScale = 1;
    std::optional<TapGourdEcho> echo = std::nullopt;
};

inline constexpr double kTapGourdStop = 2.5;

void startTapGourd(Runtime& rt, QuestManager& manager, const TapGourd& row);

}  // namespace lyrecast
