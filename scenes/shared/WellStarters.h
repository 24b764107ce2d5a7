// The well starters of the cabin and the homecoming: startUnwellWell,
// startClimbOutRezuze and (the cabin only) startMushroomUnwellWell, one
// routine per starter name over a table of rows by scene.
//
// The dive is one form for both wells. The well set piece (UnwellWell) walks
// the hero to the well node on a tap near it; under the mushroom's effect,
// and while its canJumpIn holds, she jumps in (onJumpIn), hits the water
// (onHitWater) and reaches the bottom (onHitBottom); otherwise its story
// plays. The row says what the three stages do in its scene:
//   jump    the homecoming stops its two lightning emitters (LightningPair)
//           and, where the scene has RezuzeRain, hides it and stops the
//           rain's splashes
//   water   the row's entities are muted (the cabin's sheep and woodcutter;
//           the homecoming's Mushrooms, with the dark-moon song stopped)
//   bottom  where the row leads to a temple, on a sick moon (segment 0, 2 or
//           6) with the starter told the well is sick: the next scene's
//           enterNode is saved as 0, the persistent timer "WellSong" is
//           cleared, automatic saving is switched off and the game fades
//           ("Black") to the temple. Otherwise she drowns, and once drowned
//           the row's drowning leads on: the cabin reloads itself (fade
//           "Black"), the homecoming hands her to the defeat routing's
//           fadeToCabin.
//
// The well's entities: wellInterest, UnwellWell, UnwellWellInterior and
// RezuzeReflection; the positions wellWaterline, wellUnderwater and
// wellBottom; the focus offset (0, 10, 0).
//
// startClimbOutRezuze: on the thread "climbOutRezuze" (the hero's entity as
// subject) the reflection goes to alpha 0, the hero is hidden, put on the
// row's climb-out node and stopped; the homecoming also sets the time scale
// back to 1 and switches the exits' automatic entrance off. 1 s later
// "climbOutOfWell" plays, she shows and the reflection comes back to 0.5;
// when the action ends she starts again.
//
// startMushroomUnwellWell (cabin): on a sick moon only, the well glows while
// the mushroom's effect lasts: "wellIllumIn" on the thread
// "MushroomUnwellWell" and an "EvilBitsWell" emitter at evilBitsWell along
// (40, 0, 0), every 1 s; at the effect's end the emitter stops and
// "wellIllumOut" plays. The scene's mushroom controller is made by the
// adventure set-up after the quests have run, so the hooks are put on in a
// zero-second timeout, when it exists.
//
// The well and the evil bits of either glow are kept in the scene object
// SceneWell.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lyrecast {

class Emitter;
class GameRegistry;
class Runtime;
class UnwellWell;

namespace wells {

enum class Bottom { Reload, DefeatRouting };

struct Row {
    const char* scene;
    int wellNode;
    int climbOutNode;
    // Where the dive leads on a sick moon when told the well is sick
    // (nullptr: the well is never a way on).
    const char* temple = nullptr;
    Bottom drowned = Bottom::Reload;
    // Muted when she hits the water.
    std::vector<const char*> mutedAtWater = {};
    // The homecoming's forms: the sick well's own story and glow, the rain
    // ended at the jump, the dark-moon song ended at the water, the time
    // scale and the exits' entrance at the climb-out.
    bool homecoming = false;
    bool mushroomGlow = false;  // has startMushroomUnwellWell
};

const std::vector<Row>& rows();
const Row* rowOf(const std::string& scene);

// Whether the moon of the engine is a sick moon (segment 0, 2 or 6).
bool sickMoon(int segment);

inline constexpr const char* kInfoDialog = "INFO_CABINWELL";
inline constexpr const char* kSickDialog = "INFO_UNWELLWELL";
inline constexpr const char* kWellSongTimer = "WellSong";
inline constexpr const char* kClimbOutThread = "climbOutRezuze";
inline constexpr const char* kMushroomThread = "MushroomUnwellWell";

}  // namespace wells

// The well of the running scene, once startUnwellWell has made it, and the
// evil bits of the sick well (homecoming) or of the mushroom's glow (cabin).
struct SceneWell {
    std::shared_ptr<UnwellWell> well;
    std::shared_ptr<Emitter> evilBits;
    static SceneWell& of(Runtime& rt);
};

// Registers the well members of the scene (none when it has no row).
void registerWellStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
