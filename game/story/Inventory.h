// The hero's bag and the megatome pages: one object per explorable scene.
//
// The bag is a strip of five slots showing the item kinds she carries with
// their counts; a show button in the screen's corner opens and closes it and
// pulses when the logbook has new entries; a tap on a slot uses the item (a
// mushroom is eaten, the megatome opens its pages, every use is raised on
// onUseItem); seven seconds without interaction close it; the quit button
// leaves the adventure for the title screen through a white cover.
//
// Saved (persistence.common): "myInventoryBag", the ordered list of item
// records {name, count, notify} (record i shows in slot i; made empty when
// absent), and "megatomeFadedIn", set once the slots' activation from grey
// has been shown. Nothing else outlives the scene.
//
// Pages (currPage): 0 none (until the first opening), 1 the bag, 2 the
// megatome page (the hero holds the book up; a tilt control follows the
// device's gravity), 3 the book menu (AdventureMegaMenu) with the progress
// display. A change sets nextPage at once and inTransition until it
// completes; every request during a change is dropped.
//
//   tap (processTap): 1 -> 2; 2 -> back to the page it came from (1 or 3);
//                     3 -> 2; 0 logs "Impossible Inventory Tap"
//   tilt (processTilt, on a change of orientation: portrait 265 < a < 275,
//        landscape a < 15 or a > 345):
//                     2 (from 1) portrait -> 3; 2 (from 3) landscape -> 1;
//                     3 landscape -> 1; nothing else moves
//   back key:         2 -> 1; 3 -> closes an open book, else 1; other pages
//                     act as a release of the show button
// Going from 2 to 1 ends with the bag closed and the hero free; from 3 to 1
// the bag closes 0.1 s after the change completes.
//
// Show button: hidden -> open role (showOpen, showOpen2: a release opens the
// bag) -> close role (lowerOpen, while open: a release closes it). While the
// reminder stage (emergencyBloopStage) is not 0 the button stays out:
//   0 -> 1  the 2.5 s check finds unseen reminders (the logbook's bloops)
//           while the megatome is usable and she walks; the button comes out
//   1 -> 2  one second after the reminder's burst
//   1|2 -> 3 a release while she walks: her walk is cancelled
//   1|2 -> 0 a release while she stands: the bag opens
//   2 -> 0  her speed reaches 0;  3 -> 0 her speed reaches 0: the bag opens
//
// Its guards, mended from the plain reading of the bag's rules: the quick
// white fade of an item use clears itself; opening an open bag is refused (it
// would hook the move handler twice); the last mushroom's record leaves the
// bag as soon as it is eaten (the save never holds a record of count 0); a
// new kind keeps the count it was added with; the quit writes the white
// transition colour after the reload has read the save again; the megatome
// page's release counts on pages 2 and 3 only.
//
// Scene content: the package "Inventory" (data/packages/Inventory.json) with
// the entities and actions named in Inventory.cpp, and "PageTransitions".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/TravellerRezuze.h"

namespace zorv {
class CutsceneThread;
class Entity;
class GravityGroup;
}  // namespace zorv

namespace lyrecast {

class AdventureMegaMenu;
class Emitter;
class GameRegistry;
class Runtime;
class TravelCamera;

inline constexpr const char* kInventoryPackage = "Inventory";
inline constexpr const char* kInventoryBagKey = "myInventoryBag";
inline constexpr const char* kMegatomeFadedInKey = "megatomeFadedIn";
inline constexpr const char* kMegatomeItem = "megatomeItem";
inline constexpr const char* kFlowerItem = "flowerItem";

// One record of the bag as saved.
struct BagItem {
    std::string name;
    int count = 1;
    bool notify = false;
};

class Inventory : public HeroInventory, public ItemInventory {
public:
    static constexpr int kMaxSlots = 5;
    static constexpr double kAutoClose = 7;
    static constexpr double kAddOpenDelay = 1;
    static constexpr double kReminderPeriod = 2.5;
    static constexpr double kMushroomDelay = 4;
    static constexpr double kQuitCoverDelay = 1;

    Inventory(Runtime& rt, TravellerRezuze* owner, TravelCamera* camera, zorv::Fn<void(bool)> callback = {});
    ~Inventory() override;
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    void start();
    void stop();

    // ---- the bag's contents
    // The count held of the kind; 0 when the bag lacks it.
    int hasItem(const std::string& name) const override;
    void addItem(const std::string& name, int count = 1) override;
    // True when a record was removed; false (nothing changes) when the bag lacks the kind.
    bool removeItem(const std::string& name) override;
    std::vector<BagItem> items() const;
    // Uses the item of the slot (1 to the number of kinds) as a tap on it does.
    void useItem(int slot);
    bool canUseItems() const override { return canUseItems_; }
    void setCanUseItems(bool can) override { canUseItems_ = can; }

    // ---- opening and closing
    void open(bool forceOpen = false) override;
    void close() override;
    bool inventoryActive() const override { return inventoryActive_; }
    // May the bag open: the hero has control and is not in song-only
    // control, unconscious, on a battle marker or seated.
    bool canOpenInventory() const;

    // ---- the show button's roles
    void showOpen() override;
    void showOpen2();
    void lowerOpen();
    void hideOpen() override;
    bool showButtonActive() const { return showButtonActive_; }

    void checkBloops();
    void onTravellerSpeed(double speed);
    void initItemDisplay();
    void enableEntities();
    void disableEntities();
    void setExitButtonOff(const zorv::Vector3& position);
    void setExitButtonOut(const zorv::Vector3& position);
    void setExitButtonIn(const zorv::Vector3& position);

    // ---- the pages
    int currPage() const override { return currPage_; }
    int nextPage() const override { return nextPage_; }
    int prevPage() const { return prevPage_; }
    bool inTransition() const { return inTransition_; }
    // The last tilt orientation: true landscape, false portrait, none right after a change.
    std::optional<bool> horizontal() const { return bHorizontal_; }
    bool playProgress() const { return playProgress_; }
    bool tiltHintDue() const { return tiltHintDue_; }
    void processTap();
    void processTilt();
    void gotoPage(int page);
    void onTilt(double degrees);
    void onTransitComplete(int page, double countdown = kAutoClose);
    void initStatDisplay();
    AdventureMegaMenu* megaMenu() const { return megaMenu_.get(); }

    // ---- state read by others and tests
    int emergencyBloopStage = 0;
    bool consuming = false;
    int itemClickNum = 0;
    int itemSelectNum = 0;
    bool autoCloseRunning() const;

    zorv::Slot<void(bool)> callback;
    zorv::Slot<void(const std::string&)> onUseItem;

private:
    zorv::Entity& part(std::string_view name) const;
    zorv::GravityGroup& tilt() const;
    zorv::Value bag() const;
    bool megatomeFadedIn() const;
    bool megatomeUsable() const;
    bool newLogbookEntries() const;
    bool holdsMegatome() const { return hasItem(kMegatomeItem) > 0; }
    void saveItems(const std::vector<BagItem>& items);
    void applyLayout();
    void wireSlots();
    void showOpenReleased();
    void restartCountdown(double seconds = kAutoClose);
    void countdownEnded();
    void mushroomEaten(int slot);
    void quitReleased();
    void activateSlot(int slot);
    void hookMoveHandler();
    void unhookMoveHandler();
    void backPressed();
    void megaMenuReleased();
    void armMegaMenu(bool armed);
    void closeWithHeroStarted();
    zorv::Vector3 slotPosition(int slot) const;

    Runtime& rt_;
    TravellerRezuze* owner_;
    TravelCamera* camera_;
    bool inventoryActive_ = false;
    bool showButtonActive_ = false;
    bool canUseItems_ = true;
    int currPage_ = 0, prevPage_ = 0, nextPage_ = 0;
    bool inTransition_ = false;
    std::optional<bool> bHorizontal_ = true;
    bool playProgress_ = false;
    bool tiltHintDue_ = true;
    bool moveHooked_ = false;
    bool started_ = false;
    zorv::Vector3 buttonHome_;
    zorv::CutsceneThread* thread_;
    zorv::CutsceneThread* megaThread_;
    zorv::CutsceneThread* consumeThread_;
    zorv::CutsceneThread* tiltHintThread_;
    zorv::CutsceneThread* fadeThread_;
    zorv::CutsceneThread* statsThread_;
    zorv::CutsceneThread* quitThread_;
    std::shared_ptr<Emitter> trail_, bloop_;
    std::shared_ptr<AdventureMegaMenu> megaMenu_;
    // Routines whose identity keys their timers and hooks.
    zorv::Fn<void()> countdown_, checkBloops_, openLater_, stageTwo_, unhookLater_, closeAfterFade_, tiltHintLater_,
        backLater_, coverLater_, closeSoon_, progressSoundStop_;
    zorv::Fn<void(int)> moveHandler_;
    zorv::Fn<void(double)> speedHandler_, tiltHandler_;
    zorv::Fn<void()> groupPressed_;
    // The show button's release after showOpen, made once: she shows it each
    // time she stands.
    zorv::Fn<void()> showOpenReleased_;
    int progressSound_ = 0;
    int removedSlot_ = 0;
    int eatingSlot_ = 0;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "Inventory" (TravellerRezuze* hero, TravelCamera* camera,
// zorv::Fn<void(bool)> callback): the bag, made but not started.
void registerInventory(GameRegistry& registry);

// The scene's bag, built right after the hero and the camera and registered
// with the quest manager under "Inventory" (setupObject: made and started).
class QuestManager;
std::shared_ptr<Inventory> setupInventory(Runtime& rt, TravellerRezuze& hero, TravelCamera* camera,
                                          QuestManager* manager = nullptr);

}  // namespace lyrecast
