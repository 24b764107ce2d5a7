// The quest manager: sets every scene up from the saved list of active quests.
//
// One QuestManager per scene, made by the scene's start with the hero and the
// camera (either may be missing) and started once (package "QuestManager").
// start():
//   1. takes the saved active list (persistence.common "Quest_quests"); with
//      none, stores the new game's list (Quest_getInitialQuests) and takes it;
//   2. inserts "UnwellWell" right after "Base" when the list lacks it (older
//      saves are upgraded this way; logged as a new mission);
//   3. unless the scene is "titlescreen", makes and starts the pause menu
//      (QuitHandler) with the hero and the camera;
//   4. takes the test values (configuration key "questTest");
//   5. collects the set-up slots: every quest of the list, from the last to
//      the first, is called with the scene name, the slot map and the manager,
//      so that later quests claim a slot first and the base quest supplies the
//      defaults. A saved name with no registered quest is logged as
//      "unknown mission: <name>" and skipped (it stays in the save);
//   6. executes the slots in passes: each pass calls every slot left once.
//      A slot that returns is done; a slot that raises zorv::MissingObjectError
//      (a registry request for an object nobody has registered yet) runs again,
//      from its beginning, in the next pass; any other error is raised again at
//      once. A pass without a failure ends the execution; when the 50th pass
//      still has a failure, the message of the last failure of that pass is
//      raised as a zorv::GameError, naming the starter that asked (when a
//      starter did) and the slot that waited: 'Entity "Dedaruva" does not
//      exist (starter "startX" of slot "y" waited 50 passes for it)'.
// By default the slots of a pass run in name order; setSlotOrder(Shuffled)
// draws a fresh order for every pass from the engine's seeded random source,
// so that a hidden dependency between slots shows in tests.
//
// The registry: objects of the scene by case-sensitive name ("Rezuze" and
// "Camera" from the constructor, "Inventory", "AdvSword", "Exits", "Gourd",
// ... from the scene and its starters). get<T>(name) gives the object or,
// when none is registered, raises MissingEntityError ("Entity \"<name>\" does
// not exist"); get<T>(name, true) gives nullptr instead. set<T>(name, object)
// registers (an empty object, or unset(name), unregisters); replacing a held
// name, by an object or by nothing, logs
// "QuestManager warning: replacing entity \"<name>\"". An object read back as
// another type than it was registered with is a zorv::GameError naming it.
//
// Saved data (persistence.common): "Quest_quests", the ordered list of quest
// names (worked on in place, so every change is saved at once), and
// "Quest_Data", each quest's record by name (made empty on first request).
// Anything of another shape there is a zorv::DataError naming the key and the
// entry; the save is left as it is.
//
// Log lines (channel "log"): "new mission: <name>", "unknown mission: <name>",
// the replacing warning.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Errors.h"
#include "engine/Value.h"
#include "game/runtime/QuitHandler.h"
#include "game/runtime/Registry.h"

namespace zorv {
class ConfigFile;
class Engine;
}

namespace lyrecast {

class Runtime;
class CameraControl;
class TravellerRezuze;
class TravelCamera;

inline constexpr const char* kQuestManagerPackage = "QuestManager";
inline constexpr const char* kQuestListKey = "Quest_quests";
inline constexpr const char* kQuestDataKey = "Quest_Data";
inline constexpr const char* kBaseQuest = "Base";
inline constexpr const char* kUnwellWellQuest = "UnwellWell";
inline constexpr const char* kRezuzeEntity = "Rezuze";
inline constexpr const char* kCameraEntity = "Camera";
inline constexpr const char* kInventoryEntity = "Inventory";
inline constexpr int kMaxSetupPasses = 50;

// The retryable error of a registry request.
class MissingEntityError : public zorv::MissingObjectError {
public:
    explicit MissingEntityError(const std::string& name)
        : zorv::MissingObjectError(name), text_("Entity \"" + name + "\" does not exist") {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// The looping environment sound a scene plays: group and event name.
struct Ambiance {
    std::string group;
    std::string event;
    // The sound event path the adventure set-up plays: "QOV/<group>/<event>".
    std::string eventPath() const { return "QOV/" + group + "/" + event; }
    bool operator==(const Ambiance&) const = default;
};

// The new game's list of quests; the test path's list when questTest is on.
std::vector<std::string> Quest_getInitialQuests(bool questTest);
// The test values by quest name (a table) when questTest is on; nil otherwise.
zorv::Value Quest_getTestValues(bool questTest);
// The configuration key "questTest": true, or false when absent. Any other
// value is a zorv::DataError naming the key.
bool questTestEnabled(const zorv::ConfigFile& config);
// Overrides the engine's moon segment in the trigon battles: dark moon (0)
// while the blue trigon's triangleState is 2 or 3, then bright moon (4) while
// the pink trigon's is 1 or 2. The island cave and the huge tree call it
// before anything of theirs reads the moon (the hero's hearts refill when the
// moon has moved), so it needs no quest manager.
void setMoonSegmentInTrigonBattle(zorv::Engine& engine);
// The base quest's ambiance of a scene; none for a scene in no row.
std::optional<Ambiance> baseAmbiance(const std::string& scene);

class QuestManager {
public:
    enum class SlotOrder { ByName, Shuffled };

    QuestManager(Runtime& rt, std::shared_ptr<TravellerRezuze> hero = nullptr,
                 std::shared_ptr<TravelCamera> camera = nullptr);
    ~QuestManager();
    QuestManager(const QuestManager&) = delete;
    QuestManager& operator=(const QuestManager&) = delete;

    void start();
    void stop() {}

    // What the pause menu needs of the hero and the camera given to the
    // constructor; set before start() (a hero given without pauseHero is a
    // zorv::GameError at start, as the menu could then open mid-cutscene).
    // Without a camera, pauseCamera is not needed.
    std::optional<PauseHero> pauseHero;
    std::optional<PauseCamera> pauseCamera;
    // The camera's commands for cinematics (the follow camera; the scene sets
    // them with pauseCamera, lendCameraTo of game/hero/TravelCamera.h), used by
    // the developer's cinematic preview when set.
    std::shared_ptr<CameraControl> cameraCommands;

    Runtime& runtime() const { return rt_; }

    // ---- quests and their records
    // The active list, as saved (empty before start()).
    std::vector<std::string> quests() const;
    bool hasQuest(const std::string& name) const;
    // Appends a registered quest ("new mission: "); an unknown one is logged
    // ("unknown mission: ") and changes nothing; one already active, nothing.
    void addQuest(const std::string& name);
    // As addQuest, inserting right after the first entry of the anchor, which
    // must be in the list (zorv::AssertionFailure otherwise).
    void addQuestAfter(const std::string& name, const std::string& anchor);
    // Removes an active quest from the list and deletes its record.
    void removeQuest(const std::string& name);
    // The quest's saved record (a table), made empty on first request.
    zorv::Value getData(const std::string& name);
    void removeData(const std::string& name);
    // The quest's test value; nil unless questTest is on and it has one.
    zorv::Value getTestValue(const std::string& name) const;

    // ---- theme and ambiance
    // Applies the theme to the scene and records it; nothing for none, and
    // nothing at all while the configuration key "theme" holds a non-empty text.
    void setTheme(const std::optional<std::string>& theme);
    const std::optional<std::string>& theme() const { return theme_; }
    void setAmbiance(const std::string& group, const std::string& event) { ambiance_ = Ambiance{group, event}; }
    const std::optional<Ambiance>& ambiance() const { return ambiance_; }

    // Overrides the engine's moon segment in the trigon battles (the free
    // function below).
    void setMoonSegmentInTrigonBattle();

    // ---- the registry
    template <class T>
    T* get(const std::string& name, bool mayFail = false) const {
        return static_cast<T*>(lookup(name, typeTag<T>(), mayFail));
    }
    template <class T>
    void set(const std::string& name, std::shared_ptr<T> object) {
        store(name, std::static_pointer_cast<void>(std::move(object)), typeTag<T>());
    }
    // Registers an object the manager does not share in (an entity, an object
    // kept by someone else for the whole scene).
    template <class T>
    void set(const std::string& name, T* object) {
        store(name, std::shared_ptr<void>(static_cast<void*>(object), [](void*) {}), typeTag<T>());
    }
    void unset(const std::string& name) { store(name, nullptr, nullptr); }
    bool has(const std::string& name) const;
    std::vector<std::string> entityNames() const;  // sorted

    TravellerRezuze* getRezuze(bool mayFail = false) const { return get<TravellerRezuze>(kRezuzeEntity, mayFail); }
    TravelCamera* getCamera(bool mayFail = false) const { return get<TravelCamera>(kCameraEntity, mayFail); }
    void setRezuze(std::shared_ptr<TravellerRezuze> hero) { set(kRezuzeEntity, std::move(hero)); }
    void setCamera(std::shared_ptr<TravelCamera> camera) { set(kCameraEntity, std::move(camera)); }
    // The scene's bag, under "Inventory" (read back with get<Inventory>).
    template <class T>
    void setInventory(std::shared_ptr<T> inventory) {
        set(kInventoryEntity, std::move(inventory));
    }

    // ---- slots
    void setSlotOrder(SlotOrder order) { order_ = order; }
    SlotOrder slotOrder() const { return order_; }
    // Passes run by the last start (0 before).
    int passesRun() const { return passes_; }
    // The pause menu made by start (nullptr before it, and in the title screen).
    QuitHandler* pauseMenu() const { return pauseMenu_; }

    // The developer's preview of a cinematic: gives the cutscene action the
    // camera commands with the registered camera and the crop-bar command.
    // Set by the base quest only in a developer configuration (configuration
    // key "developer" true); empty otherwise.
    zorv::Fn<void(const std::string& action)> onCinemaTest;

private:
    template <class T>
    static const void* typeTag() {
        static constexpr char tag = 0;
        return &tag;
    }
    void* lookup(const std::string& name, const void* type, bool mayFail) const;
    void store(const std::string& name, std::shared_ptr<void> object, const void* type);
    zorv::Table& questList();
    zorv::Table& dataMap();
    void loadQuestList();
    void collect(SetupSlots& slots);
    void execute(SetupSlots& slots);
    std::vector<std::string> passOrder(const SetupSlots& slots);
    void print(const std::string& text) const;

    struct Entry {
        std::shared_ptr<void> object;
        const void* type = nullptr;
    };

    Runtime& rt_;
    bool hasHero_ = false;
    bool hasCamera_ = false;
    std::map<std::string, Entry> entities_;
    zorv::TablePtr quests_;  // the saved list itself
    zorv::Value testValues_;
    std::optional<std::string> theme_;
    std::optional<Ambiance> ambiance_;
    SlotOrder order_ = SlotOrder::ByName;
    int passes_ = 0;
    QuitHandler* pauseMenu_ = nullptr;  // kept by the runtime
};

// The base quest ("Base"): the scene's default ambiance and the day theme
// outside side B, the owls of "lakeshorelake" ("startOwls"), the credits of
// "credits" ("startCredits", claimed over any other), and the developer's
// cinematic preview.
void Quest_Base(const std::string& scene, SetupSlots& slots, QuestManager& manager);

// Registers the package "QuestManager" (constructor QuestManager(hero,
// camera), both std::shared_ptr, either empty) and the quest "Base".
void registerQuestManager(GameRegistry& registry);

}  // namespace lyrecast
