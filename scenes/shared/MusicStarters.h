// The music starters of the home region: one routine per starter name over a
// table of rows by scene. A row is a list of rules; a rule acts at once, at
// every arrival of the hero at one of its nodes, or when the registered seat
// ("SitNode") is sat on or stood up from, only while its guard holds (a cue
// playing, or none of some cues), and then runs its music steps in order
// (parameter, volume, stop, begin, fade, end) and may raise a callback.
// A member may stay idle as a whole when a cue already plays as it starts.
// A rule that ignores a first arrival notes the first one and acts from the
// second on. A member with a flag argument (startCabinMusic of the cabin,
// startTourMusic) takes the row's second list of rules when the flag is true.
//
// The trigon drones (startPinkTrigonAmbiance, startBlueTrigonAmbiance) are
// two rules: "trigonAmbiance" begun unless it plays (the music stopped first
// where the row says so), then the scene's volume either way, so a drone
// already playing is only brought to this scene's loudness.
//
// The dawn music of the moon-phase world (startPinkDawnMusic, dawnRows()):
// the pink-dawn controller for the scene's cue, started and registered as
// "PinkDawnMusic".
//
// The homecoming's startPinkDawnMusic is the one member of another shape: it
// reads the registered door exit "Door", sets up the pink-dawn music
// controller with the cue "pinkDawn3Forest" (registered as "PinkDawnMusic")
// and begins "pinkDawn4Cabin" whenever the door raises onExit.
#pragma once

#include <string>
#include <vector>

namespace lyrecast {

class GameRegistry;

namespace music {

// Carry: the music carries over the next scene switches (resetMusic false).
enum class Op { Param, Volume, Stop, Begin, FadeOut, FadeOutLong, End, Carry };

struct Step {
    Op op;
    const char* name = "";  // the parameter or cue
    double value = 0;       // the parameter's value or the volume
};

enum class Trigger { AtOnce, Arrival, Sat, Stood };

struct Rule {
    Trigger trigger = Trigger::AtOnce;
    std::vector<int> nodes = {};         // for arrivals
    bool ignoreFirst = false;            // the first arrival is only noted
    const char* whilePlaying = nullptr;  // acts only while this cue plays
    std::vector<const char*> unless = {};  // acts only while none of these plays
    std::vector<Step> steps = {};
    const char* raises = nullptr;  // a callback slot raised after the steps
};

struct Row {
    const char* scene;
    const char* starter;
    std::vector<Rule> rules = {};
    std::vector<Rule> flagged = {};  // with the flag argument true (members taking one)
    bool takesFlag = false;
    const char* idleWhile = nullptr;  // a member without a flag does nothing at all when this cue plays as it starts
};

const std::vector<Row>& rows();

struct DawnRow {
    const char* scene;
    const char* cue;
};

const std::vector<DawnRow>& dawnRows();

inline constexpr const char* kTrigonAmbiance = "trigonAmbiance";

}  // namespace music

// Registers the music members of the scene (none when it has no row).
void registerMusicStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
