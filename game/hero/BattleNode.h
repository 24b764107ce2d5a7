// The battle marker on one node of a map, and the rotate-the-device hint.
//
// BattleNode: a ring on the node ("_Battle_Ring", "_Battle_Focus" beside it)
// and, while the hero stands on the node, the slide-in fight prompt
// "_Battle_FightText" with the rotate hint and the camera at level 3 on the
// node ("QOV/UI/fight"); walking off slides it out ("QOV/UI/nofight"),
// camera level 2 in user mode. With an enemy, a double tap near the enemy (the
// touch lowered by 12 within 24 of it, or the battle node nearest the touch)
// walks the hero to the node with the interest line on the enemy (read again
// by name at every request: once it is gone only the node counts). With the
// stop-when-drawn flag the marker stops itself ("QOV/UI/yesfight") when the
// sword is drawn on the node. Drawing the sword there is what the scene's
// starter listens for (the sword's callback) to go into the fight.
//
// RotateIcon: "RotateIcon_icon" showing "ipad" or "iphone", looping
// "RotateIcon_loop" while faded in, "RotateIcon_fadeOut" to go.
//
// Package "BattleNode" (data/packages/BattleNode.json) holds the entities
// and the actions "_Battle_SlideInFight", "_Battle_SlideInFightMove",
// "_Battle_SlideOutFight", "_Battle_StartFight", "_Battle_FadeOutFight",
// "_Battle_FadeOutRing", "_Battle_RotateRing" and the rotate icon's.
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

class Runtime;
class GameRegistry;
class TravellerRezuze;
class TravellerRezuze_Line;
class TravelCamera;
class AdventureSword;

inline constexpr const char* kBattleNodePackage = "BattleNode";

class RotateIcon {
public:
    explicit RotateIcon(Runtime& rt);
    void start();
    void stop() {}
    void fadeIn();
    void fadeOut();
    bool looping() const { return looping_; }

private:
    Runtime& rt_;
    zorv::Entity& icon_;
    zorv::CutsceneThread& thread_;
    bool looping_ = false;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

class BattleNode {
public:
    struct LineSettings {
        double scale = 0.5;
        zorv::Vector3 offset{0, 0, -5};
        std::optional<double> duration;
        std::optional<std::string> sound;
    };

    // node -1: a marker without a node (at the hero's position).
    BattleNode(Runtime& rt, TravellerRezuze& hero, int node, TravelCamera* camera, zorv::Entity* enemy,
               bool stopWhenDrawn = false);
    ~BattleNode();
    BattleNode(const BattleNode&) = delete;
    BattleNode& operator=(const BattleNode&) = delete;

    void start();
    void stop(bool fadeOut = false, bool sound = true);
    void slideInFight();
    void onSword(bool opened);

    int node() const { return node_; }
    bool listening() const { return listening_; }
    LineSettings lineSettings;

private:
    void onNode(int node, int from);
    bool enemyNearTouch(const zorv::Entity* enemy) const;
    // The enemy now (nullptr when none was given or it is gone from the scene).
    zorv::Entity* enemy() const;

    Runtime& rt_;
    TravellerRezuze& hero_;
    int node_;
    TravelCamera* camera_;
    std::string enemyName_;  // read again by name: a scene entity may be deleted
    bool stopWhenDrawn_;
    zorv::CutsceneThread& thread_;
    zorv::CutsceneThread& rotateThread_;
    RotateIcon rotate_;
    zorv::Vector3 position_;
    bool listening_ = false;
    bool wrapped_ = false;
    AdventureSword* sword_ = nullptr;
    zorv::Fn<void(int, int)> nodeListener_;
    zorv::Fn<void(bool)> swordListener_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

std::shared_ptr<BattleNode> setupBattleNode(Runtime& rt, TravellerRezuze& hero, int node, TravelCamera* camera,
                                            zorv::Entity* enemy, bool stopWhenDrawn = false);

// Registers the package "BattleNode" (constructor (hero, node, camera, enemy,
// stop-when-drawn); hero, camera and enemy as pointers).
void registerBattleNode(GameRegistry& registry);

}  // namespace lyrecast
