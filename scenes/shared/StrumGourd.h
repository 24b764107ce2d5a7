// The blue gourd behind a strum over the scene's falls, as the mountainside
// and the waterfalls hide it: each fall a water entity wrapped in a started
// Waterfall, the falls a StrumPuzzle in the table's order with their own
// spotlight offsets and scales. A swipe through a fall in song mode plays
// that fall's sound, whether it was the expected one (a step) or not (the
// puzzle fails and starts again from the first); leaving song mode fails it
// with no fall's sound. On completion the puzzle stops 2.5 s later and the
// gourd appears. The gourd ("gourd" over "gourdPosition", floating by
// "gourdFloat1" to 3) is started first and registered as "Gourd"; collecting
// it ends song mode with its story and adds its clue to the book.
#pragma once

#include <memory>
#include <vector>

#include "engine/Math.h"

namespace lyrecast {

class Runtime;
class QuestManager;
class StrumPuzzle;

struct StrumFall {
    const char* water;
    zorv::Vector3 spotlightOffset;
    double spotlightScale;
    const char* sound;
};

struct StrumGourd {
    const char* colour;
    const char* story;
    const char* book;
    const char* clue;
    std::vector<StrumFall> falls;  // in the order they are strummed
};

inline constexpr double kStrumStopDelay = 2.5;

std::shared_ptr<StrumPuzzle> startStrumGourd(Runtime& rt, QuestManager& manager, const StrumGourd& table);

}  // namespace lyrecast
