// The well beside the cabin: sent to it, the hero steps up and its story is
// told; under the mushroom's effect she climbs onto it and jumps in, falls
// through the water to the bottom with a splash, the under-water music, an
// under-water ambiance and under-water touch feedback. The well reports the
// stages; its owner decides what the bottom means (a drowning, or the way on).
//
//   idle --start()--> active: walk requests near the well and arrivals at its node are the well's
//   arrival at the well node (an automatic walk, the player in control):
//     canJumpIn and the mushroom's effect -> the jump: onJumpIn, onHitWater, onHitBottom
//     otherwise                           -> the look: approach, the story, approach cancelled
//   drown() (any time after the jump)     -> the drowning, then onDrowned
//
// Walk requests: start() wraps the hero's doAutowalkToCursor. While active,
// a request whose finger lies less than 40 units from the `interest` entity,
// with the well node reachable, walks her to the well node (its interest line
// marks the node), or, when she stands on it, takes her arrival at once; any
// other request passes on. stop() leaves the wrapper in place, passing on.
//
// The jump chain is scene content: it starts with "UnwellWell_climb1" on the
// thread "UnwellWell" (default subject the hero's entity) and continues
// through the scene's fall actions ("UnwellWell_falling1..3", their move
// element "m" given the waterline, under-water and bottom points;
// "UnwellWell_fadeIn1" given the interior, "UnwellWell_fadeIn2" the hero);
// it raises the thread points "onJumpedIn", "onStartFalling" and
// "onHitWater", and its end is the bottom. At the water the splash
// ("MoonSplash" with "QOV/theWell/Splash"), the cue "Mushroom_Filt" (carried
// into the next scene: resetMusic false in common.volatile), the touch
// shadow's under-water mode ("QOV/theWell/HWGONote") and the ambiance loop
// "QOV/theWell/WellAmbiance_light" (volume 0.4) begin; at the bottom the
// music fades out.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class Storyteller;
class TravelCamera;
class TravellerRezuze;
class TravellerRezuze_Line;

struct UnwellWellEntities {
    std::string interest, interior, reflection, well;
    std::optional<std::string> rainReflection;
};

struct UnwellWellPoints {
    std::optional<zorv::Vector3> waterline, underwater, bottom;
};

struct UnwellWellSetup {
    UnwellWellEntities entities;
    int wellNode = -1;
    std::string dialog;
    zorv::Vector3 offset;
    UnwellWellPoints points;
    TravellerRezuze* hero = nullptr;
    TravelCamera* camera = nullptr;
};

class UnwellWell {
public:
    static constexpr const char* kPackage = "UnwellWell";
    static constexpr const char* kThread = "UnwellWell";
    static constexpr const char* kBank = "QOV/theWell";
    static constexpr const char* kSplash = "QOV/theWell/Splash";
    static constexpr const char* kAmbiance = "QOV/theWell/WellAmbiance_light";
    static constexpr const char* kTouchNote = "QOV/theWell/HWGONote";
    static constexpr const char* kCue = "Mushroom_Filt";
    static constexpr double kReach = 40;
    static constexpr double kAmbianceVolume = 0.4;

    // An AssertionFailure unless the entities name interest, interior and
    // reflection, the points give waterline, underwater and bottom, and the
    // hero is given; a named entity the scene lacks is a GameError.
    UnwellWell(Runtime& runtime, UnwellWellSetup setup);
    ~UnwellWell();
    UnwellWell(const UnwellWell&) = delete;
    UnwellWell& operator=(const UnwellWell&) = delete;

    void start();
    void stop();
    void drown();

    bool active = false;
    bool canJumpIn = true;

    zorv::Slot<void()> onJumpIn, onHitWater, onHitBottom, onDrowned;

    // ---- reading it
    bool jumped() const { return jumped_; }
    int looks() const { return looks_; }
    // The story overlay of the look (nullptr before the first look's story).
    Storyteller* story() const { return story_.get(); }
    zorv::CutsceneThread& thread() const { return thread_; }

private:
    void walkRequest(TravellerRezuze_Line* line);
    void arrived(int node, int from);
    void look();
    void jump();
    void jumpedIn();
    void startFalling();
    void hitWater();
    void chainEnded();

    Runtime& runtime_;
    UnwellWellSetup setup_;
    TravellerRezuze& hero_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<Storyteller> story_;
    zorv::Fn<void(TravellerRezuze_Line*)> previous_, request_;
    zorv::Fn<void(int, int)> arrival_;
    bool replaced_ = false;
    bool hooked_ = false;
    bool jumped_ = false;
    bool jumpedIn_ = false, hitWater_ = false, ended_ = false;
    int looks_ = 0;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "UnwellWell" (UnwellWellSetup).
void registerUnwellWell(GameRegistry& registry);

}  // namespace lyrecast
