// The scene's mushroom vision: while the hero is under the mushroom's effect
// the scene's hidden mushroom-vision entities fade in, and afterwards out again.
//
// One controller per scene, kept in the scene's runtime: MushroomController::of
// builds it on the first request of the scene (the adventure set-up does that
// and starts it) and returns it to every later request; find() gives it only
// once it exists, so the hero's effect can do nothing in a scene without one.
//
// Tag: an entity takes part when its data holds "MushroomEntity":
//   true                  a gourd's vision: shows only while gourdAvailable is
//                         set (the quests set it while the scene hides a gourd)
//   a record              shows, except that with "Trigon" true it is hidden
//                         once the scene's trigon was collected (statistics),
//                         and with "UnwellWell" true it belongs to the sick
//                         well and shows only on the moon segments on which
//                         the well is sick (kUnwellWellSegments: 0, 2 and 6)
//   false                 takes no part
// Any other tag value is a zorv::DataError naming the scene, the entity and
// the value, raised by start().
//
// start(): once per scene, gathers the tagged entities in scene order and
// hides them (alpha 0; a walker's base alpha 0 too). Later calls do nothing.
// activate(): nothing when active. Otherwise active; the thread
// "MushroomController" is made on first use and cleared; the music cue
// "Mushroom" begins; for each gathered entity that shows (rules above; an
// entity deleted since is skipped) "MushroomController_in" is queued on the
// thread with that entity as its subject; then onActivate.
// deactivate(): nothing when not active. Otherwise not active; the thread is
// cleared; "MushroomController_out" is queued for every gathered entity still
// in the scene, shown or not; then onDeactivate.
// The actions come from data/packages/MushroomController.json, merged when the
// scene does not carry "MushroomController_in" itself.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class Statistics;

class MushroomController {
public:
    static constexpr const char* kPackage = "MushroomController";
    static constexpr const char* kTag = "MushroomEntity";
    static constexpr const char* kThread = "MushroomController";
    static constexpr const char* kCue = "Mushroom";
    static constexpr const char* kInAction = "MushroomController_in";
    static constexpr const char* kOutAction = "MushroomController_out";
    static constexpr std::array<int, 3> kUnwellWellSegments{0, 2, 6};

    // The scene's controller, made on the first request of the scene.
    static std::shared_ptr<MushroomController> of(Runtime& runtime);
    // The scene's controller when one was made, else nullptr.
    static MushroomController* find(Runtime& runtime);

    explicit MushroomController(Runtime& runtime);
    MushroomController(const MushroomController&) = delete;
    MushroomController& operator=(const MushroomController&) = delete;

    void start();
    void stop() {}
    void activate();
    void deactivate();

    bool started() const { return started_; }
    bool active() const { return active_; }
    // The gathered entities' names, in scene order.
    const std::vector<std::string>& entities() const { return entities_; }
    // Whether the gathered entity shows in a vision started now.
    bool shows(const zorv::Entity& entity) const;

    bool gourdAvailable = false;
    zorv::Slot<void()> onActivate;
    zorv::Slot<void()> onDeactivate;

private:
    bool decide(const zorv::Entity& entity, const Statistics& stats) const;

    Runtime& runtime_;
    bool started_ = false;
    bool active_ = false;
    std::vector<std::string> entities_;
    zorv::CutsceneThread* thread_ = nullptr;
};

// Registers the package "MushroomController" (its constructor returns the
// scene's one controller).
void registerMushroomController(GameRegistry& registry);

}  // namespace lyrecast
