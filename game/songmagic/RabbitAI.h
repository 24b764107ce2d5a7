// One rabbit of a scene: it idles and hops about its starting point, grows
// alert when the hero comes near, runs off when she comes closer or taps it,
// and in song mode can be rubbed with a held finger until it pops.
//
//   calm --"startle" range / tap--> alert --any range entry / tap / 1 s if tapped--> escape --> gone
//     |                               | 5 s after the last range exit: calm again
//     +--"escape" range-----------------------------------------------------------> escape
//   calm, alert --song-mode tap--> rub ("lyrecast") --held to the end of the up-ramp, or at 12 s--> pop
//                                                 --released to the end of the down-ramp, or at 12 s--> escape
//
// States (StatefulEntity keys and names): CalmState "calm", AlertState
// "alert", EscapeState "escape", LyrecastState "lyrecast", ExplodeState
// (unnamed). A rabbit enters the calm state when it is built, so it idles and
// hops at once, but it hears nothing of the hero or of taps until start().
// Calm hops keep it within three hops of where it began (the hop count);
// escape hops away from the hero are not bounded.
//
// Facing "L" or "R" (the entity's horizontal scale -1 or 1). Every animation
// is a shared action of the package data (data/packages/RabbitAI.json) played
// on the rabbit's own thread with its entity as the subject, replacing what
// the thread played: "RabbitAI_idle1", "RabbitAI_idle2", "RabbitAI_hop" (its
// element "move" takes the destination), the turns "RabbitAI_<new>to<old>",
// "RabbitAI_idleToAlert", "RabbitAI_alert", "RabbitAI_alertToIdle",
// "RabbitAI_escape", "RabbitAI_vibration", "RabbitAI_shake", "RabbitAI_pop";
// the rub's sound ramps "RabbitAI_paramUp" and "RabbitAI_paramDown" (element
// "s", the parameter "friction" of "QOV/rainbows/rainbowRub1") play on the
// rub's own thread "RabbitAI_sound<entity>".
//
// A pop counts a rabbit killed in the saved statistics and reports the new
// total to the scene's LyrecastMode (rabbitKilled) at once, before the pop
// plays. The engine's deletion of the entity stops the rabbit for good.
//
// Events (start() wires them): the entity's onInRange, onOutOfRange, onClick
// and onClickUp go to the current state first, then to the rabbit's slot of
// the same name. The rabbit's onClick holds its own tap handling (outside
// song mode: a forced startle; in song mode: the rub from calm or alert);
// owners hook further listeners onto it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class LyrecastMode;
class Runtime;

class RabbitAI {
public:
    static constexpr const char* kPackage = "RabbitAI";
    static constexpr const char* kHero = "TU_Rezuze";
    static constexpr const char* kRubSound = "QOV/rainbows/rainbowRub1";
    static constexpr const char* kCompleteSound = "QOV/rainbows/rainbowComplete1";
    static constexpr const char* kFriction = "friction";
    static constexpr double kStartFriction = 0.3;
    static constexpr double kHopLength = 10;
    static constexpr int kHopBound = 3;  // calm hops stay within this many hops of the start
    static constexpr double kTouchRadius = 20;
    static constexpr double kForcedEscapeDelay = 1;
    static constexpr double kCalmDelay = 5;
    static constexpr double kRubLimit = 12;

    // direction: "L" or "R" forces the first calm facing; nothing draws it.
    RabbitAI(Runtime& runtime, zorv::Entity& entity, zorv::CutsceneThread& thread, bool autoHopFirstState = true,
             std::optional<std::string> direction = std::nullopt);
    ~RabbitAI();
    RabbitAI(const RabbitAI&) = delete;
    RabbitAI& operator=(const RabbitAI&) = delete;

    void start();
    void stop();
    void doHop();

    void setStateWithName(const std::string& name, const zorv::ScriptArgs& args = {}) {
        machine_.setStateWithName(name, args);
    }
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }

    const std::string& getName() const { return entityName_; }
    const std::string& facing() const { return facing_; }
    int hopCount() const { return hops_; }
    bool deleted() const { return deleted_; }
    bool started() const { return started_; }
    zorv::CutsceneThread& thread() const { return thread_; }

    zorv::Slot<void(const std::string&, const zorv::Vector3&)> onInRange, onOutOfRange;
    zorv::Slot<void()> onClick, onClickUp;

    // ---- used by the states
    void setFacing(const std::string& facing);
    // Plays the shared action on the rabbit's thread with the entity as subject.
    void play(const std::string& action);
    zorv::Entity* entity() const;
    Runtime& runtime() const { return runtime_; }
    double draw() const;  // a real in [0, 1]
    void addHops(int n) { hops_ += n; }
    // The startle of a tap outside song mode (calm and alert have one).
    void startle();

private:
    void tapped();

    Runtime& runtime_;
    std::string entityName_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<LyrecastMode> mode_;
    std::string facing_ = "R";
    int hops_ = 0;
    bool deleted_ = false;
    bool started_ = false;
    StatefulEntity machine_;
    // The overrides of a play ({subject}) and of a hop ({subject, move =
    // {destination}}), built once and rewritten in place for each play.
    zorv::Value playOverrides_;
    zorv::Value hopOverrides_;
    zorv::Value hopDestination_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "RabbitAI" (zorv::Entity* entity, zorv::CutsceneThread* thread,
// bool autoHopFirstState, std::optional<std::string> direction).
void registerRabbitAI(GameRegistry& registry);

}  // namespace lyrecast
