// The lake pedestal ("lakecrosspedestal") between the two shores: the four
// corner exits (TLExit 0, 14, 1 and BLExit 40, 38, 39 to "lakeshorelake" 14;
// TRExit 37, 25, 3 and BRExit 27, 19, 10 to "brisklywalking" 32), made but not
// started and registered before the quests; the island exit (8, 6, 7 to
// "islandcave" 0) made during play.
//
// Start: the hero and her camera (the last scene's zoom); the corner exits;
// the bag and the sword; the quests; a new "Splash" at every tap on
// "WaterBox"; the adventure set-up; the fade-in.
//
// setExits(top): the upper set (TL, TR started; BL, BR stopped; nodes 38 and
// 10 closed) or the lower one (the saved entry node rewritten first, 0 to 40
// and 37 to 27; TL, TR stopped; BL, BR started; nodes 1 and 37 closed, 10 and
// 38 open). setupWorldMover: "worldMover" at "Horizon", held on "y" between
// "MinHorizon" and "MaxHorizon", carrying the sky and lake layers, with the
// rumble "QOV/miracles/IslandRumble" (key-off "time" 0.02, 0.025).
//
// Starters:
//   startPreGoldMasterPuzzle  the upper exits
//   startGoldMasterPuzzle     the moon miracle (MoonMiracle, stages 0 to 5:
//                             drag, crossing, crossed, lock, two-finger hold,
//                             reveal), then the upper exits; an empty table
//   startGourdExodus          the five pink gourds fly off (2 s after)
//   startPostGoldMaster       the lowered lake with its island (the pink
//                             member of the solved layouts)
// The drone comes from the shared music family. Scene content:
// data/scenes/lakecrosspedestal.json.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "scenes/shared/ExitTable.h"

namespace zorv {
class CutsceneThread;
class WorldMover;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class GameRegistry;
class LyrecastMode;
class MoonGlow;
class MoonLine;
class PuzzleBase;
class PuzzleMoon;
class QuestManager;
class ReflectionPuzzleMoon;
class Runtime;

inline constexpr const char* kLakeCrossPedestalScene = "lakecrosspedestal";

// The miracle's stages.
enum class MoonStage { Drag = 0, Crossing = 1, Crossed = 2, Lock = 3, Hold = 4, Revealed = 5 };

// The scene object of the moon miracle (one per load).
struct MoonMiracle {
    Runtime* rt = nullptr;
    QuestManager* manager = nullptr;
    MoonStage stage = MoonStage::Drag;
    bool glowsFaded = false;  // the lake glow's fade-in, once a load
    bool lowered = false;     // the world mover's lower bound reached
    zorv::CutsceneThread* thread = nullptr;
    zorv::WorldMover* mover = nullptr;
    std::shared_ptr<PuzzleBase> base;
    std::shared_ptr<LyrecastMode> mode;
    std::shared_ptr<PuzzleMoon> moon;
    std::shared_ptr<ReflectionPuzzleMoon> reflection;
    std::shared_ptr<MoonGlow> glow;
    std::shared_ptr<MoonLine> line;
    std::shared_ptr<Emitter> beamLines, waterfall;
    std::vector<std::shared_ptr<Emitter>> rays;  // the two moon rays of the lock
    zorv::Fn<void()> hint, islandStep;
};

// What the miracle's handlers do, each at its own stage only (tests drive
// them as the engine would).
void setExits(Runtime& rt, QuestManager& manager, bool top);
zorv::WorldMover& setupWorldMover(Runtime& rt);

// Its exits, the table its start and its starters build: the four corners (each registered under its
// name and started by the lake's stage) and the island's, made once the island is reached.
const ExitTable& lakeCrossPedestalExits();
void registerLakeCrossPedestal(GameRegistry& registry);

}  // namespace lyrecast
