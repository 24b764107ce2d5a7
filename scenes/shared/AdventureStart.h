// The one start of every adventure scene, in this order:
//   1. the hero (TravellerRezuze), tinted when the scene is a dark cave;
//   2. her travel camera on "MainCamera" (the scene's initial zoom level and
//      whether the player may zoom), in user mode; her song-mode side and her
//      body effects once the camera is hers;
//   3-4. the bag (setupInventory) and the tilt sword (setupAdventureSword);
//   5. the quest manager of the hero and the camera, with the pause menu's
//      view of both, built and not started;
//   6. "Inventory" and "AdvSword" registered, then the scene's own objects and
//      keys (beforeQuests: whatever a starter or the registry needs);
//   7. the manager started: every starter of this visit runs here;
//   8. the adjustments that read what the quests decided (adjustments);
//   9. the remaining exits, signs, texts and emitters (afterQuests);
//  10. the adventure set-up with the quests' ambiance;
//  11. what depends on entities the starters deleted (afterSetup);
//  12. the fade-in (transitionScene).
// beginAdventure runs steps 1 to 8 and endAdventure 10 to 12, for the fixture
// scenes that do their step 9 inline; startAdventure runs all of them.
//
// A scene without a quest manager (questManager false) skips the sword and
// the manager (so it has no pause menu and no quest set-up: steps 4, 5 and 7,
// with its beforeQuests run all the same), optionally the bag too
// (inventory false); its adventure set-up gets the options' ambiance alone,
// no hero.
#pragma once

#include <memory>
#include <optional>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/QuestManager.h"

namespace lyrecast {

class Runtime;
class TravellerRezuze;
class TravelCamera;
class AdventureSword;
class QuestManager;
class Inventory;
class AdventureSetup;

// What the start built, handed to each of the scene's own steps.
struct AdventureScene {
    std::shared_ptr<TravellerRezuze> hero;
    std::shared_ptr<TravelCamera> camera;
    std::shared_ptr<AdventureSword> sword;      // none without a quest manager
    std::shared_ptr<QuestManager> manager;      // none when the scene has none
    std::shared_ptr<Inventory> inventory;       // none when the scene has no bag
    std::shared_ptr<AdventureSetup> setup;  // from step 10 on
};

using AdventureStep = zorv::Fn<void(AdventureScene&)>;

struct AdventureStartOptions {
    std::optional<zorv::Colour> tint;  // the hero's colour in a dark cave
    std::optional<int> zoomLevel;      // the camera's initial zoom level
    bool sceneZoomable = true;         // false: no pinch zoom, no song-mode zoom
    AdventureStep beforeQuests;        // step 6, after the bag and the sword are registered
    AdventureStep adjustments;         // step 8
    AdventureStep afterQuests;         // step 9
    AdventureStep afterSetup;          // step 11
    bool questManager = true;          // false: no sword, no manager (see the top)
    bool inventory = true;             // false: no bag
    std::optional<Ambiance> ambiance;  // the set-up's, without a quest manager
};

AdventureScene beginAdventure(Runtime& rt, const AdventureStartOptions& options = {});
void endAdventure(Runtime& rt, AdventureScene& scene, const AdventureStartOptions& options = {});
AdventureScene startAdventure(Runtime& rt, const AdventureStartOptions& options);

}  // namespace lyrecast
