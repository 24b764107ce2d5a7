// The heartbeat of a trigon waiting to be collected: a glow in the trigon's
// colour sits on it, a second glow lies on the ground below it, and the
// heartbeat "QOV/triangle/TriangleBeat" sounds from it every 1.4 seconds.
//
//   start()   the glow "TriangleHB_HB" follows the trigon (by name), takes
//             base opacity 1 and the trigon's colour; the ground glow
//             "TriangleHB_HBGroundGlow" takes the colour and is placed once
//             at the trigon's position plus (0, -7, -1); the first beat
//             sounds 1.4 s later
//   liftOff() the trigon rises: the ground glow stops following its leader's
//             opacity and fades ("TriangleHB_fadeGroundGlow"); the beat goes on
//   shrink()  the hero absorbs it: the glow shrinks ("TriangleHB_shrink") and
//             the beat stops
//   stop()    the beat stops
//
// Each beat sounds at the trigon's position of that moment, so a trigon that
// moves carries the sound (and the glow) with it. A trigon that is gone ends
// the beat. The glows, their actions and their opacity following come from the
// package data (data/packages/TriangleHeartBeat.json); the actions play on the
// thread "TriangleHeartBeat".
//
// Made with setupObject<TriangleHeartBeat>("TriangleHeartBeat", trigonEntity).
#pragma once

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

class TriangleHeartBeat {
public:
    static constexpr const char* kPackage = "TriangleHeartBeat";
    static constexpr const char* kGlow = "TriangleHB_HB";
    static constexpr const char* kGroundGlow = "TriangleHB_HBGroundGlow";
    static constexpr const char* kThread = "TriangleHeartBeat";
    static constexpr const char* kShrinkAction = "TriangleHB_shrink";
    static constexpr const char* kFadeGroundAction = "TriangleHB_fadeGroundGlow";
    static constexpr const char* kBeatSound = "QOV/triangle/TriangleBeat";
    static constexpr double kBeatPeriod = 1.4;
    static inline const zorv::Vector3 kGroundOffset{0, -7, -1};

    // The trigon must be an entity of the scene; the glows must be there too
    // (GameError naming the scene and the entity otherwise).
    TriangleHeartBeat(Runtime& runtime, zorv::Entity& trigon);
    ~TriangleHeartBeat();
    TriangleHeartBeat(const TriangleHeartBeat&) = delete;
    TriangleHeartBeat& operator=(const TriangleHeartBeat&) = delete;

    void start();
    void stop();
    void liftOff();
    void shrink();

    bool beating() const;
    const std::string& trigonName() const { return trigon_; }

private:
    void beat();

    Runtime& runtime_;
    std::string trigon_;
    zorv::CutsceneThread& thread_;
    zorv::Fn<void()> beat_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "TriangleHeartBeat" (zorv::Entity* trigon).
void registerTriangleHeartBeat(GameRegistry& registry);

}  // namespace lyrecast
