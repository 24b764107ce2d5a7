// The defeat routing: where the hero goes when she is caught, and how she
// comes back.
//
// Caught by the ghoul with the sword drawn in time, she is sent to the
// bone-soldier battle (fadeToSkeleton, which remembers the scene and the node
// she was caught on); caught without it, or beaten in the battle, she is sent
// to the cabin scene "estate" (fadeToCabin); a won battle brings her back to
// the remembered scene (fadeToAdventure; with none remembered, a battle
// opened by name, to the cabin "estate", said on the log). The cabin reads whether she wakes up
// there (shouldWakeUp) or lies unconscious (shouldUnconscious), and the quests
// clear everything with reset().
//
// Save keys (persistence.common):
//   RezuzeKiller_cabinState      0 nothing to stage, 1 wake up in the cabin,
//                                2 lie unconscious in the cabin
//   RezuzeKiller_adventureScene  the scene she was caught in
//   RezuzeKiller_node            her node in that scene
// A key holding anything else (a cabin state other than 0, 1 or 2, a scene
// that is not a text, a node that is not a whole number) is a zorv::DataError
// naming the key and what it found; the save is left as it is.
//
// Cabin-state update (first step of fadeToSkeleton and fadeToCabin): only when
// the present scene is neither the battle nor "lowridgelineback" and the
// remembered scene is not "lowridgelineback": 1 when the present scene is a
// side-B scene, else 2. fadeToSkeleton runs it before it remembers the present
// scene, so it looks at the capture remembered before.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace lyrecast {

class GameRegistry;
class Runtime;

class RezuzeKiller {
public:
    static constexpr const char* kPackage = "RezuzeKiller";
    static constexpr const char* kCabinStateKey = "RezuzeKiller_cabinState";
    static constexpr const char* kAdventureSceneKey = "RezuzeKiller_adventureScene";
    static constexpr const char* kNodeKey = "RezuzeKiller_node";
    static constexpr const char* kBattleScene = "bonesoldierbattle1";
    static constexpr const char* kCabinScene = "estate";
    // Caught here, she is never sent to the cabin.
    static constexpr const char* kNoCabinScene = "lowridgelineback";
    static constexpr const char* kFadeColour = "Black";

    enum CabinState { kNothing = 0, kWakeUp = 1, kUnconscious = 2 };

    explicit RezuzeKiller(Runtime& runtime);

    // Cabin state 0 when the key is absent.
    void start();
    void stop() {}

    void fadeToSkeleton(int node);
    void fadeToCabin();
    // Only in the battle scene (zorv::AssertionFailure elsewhere); a
    // GameError when no scene is remembered.
    void fadeToAdventure();

    bool shouldFadeToCabin() const;
    bool shouldWakeUp() const { return cabinState() == kWakeUp; }
    bool shouldUnconscious() const { return cabinState() == kUnconscious; }
    std::optional<int> getRezuzeAdventureNode() const;
    std::optional<std::string> rememberedScene() const;
    // The saved cabin state; 0 when absent.
    int cabinState() const;
    // Removes all three keys.
    void reset();

private:
    void updateCabinState();
    std::string presentScene() const;

    Runtime& runtime_;
};

// Registers the package "RezuzeKiller" (no constructor arguments).
void registerRezuzeKiller(GameRegistry& registry);

}  // namespace lyrecast
