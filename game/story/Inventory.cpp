/*
 * Keeps the hero's bag: the saved list of items, the row of slots that shows it, the button that
 * opens it and the pages behind the megatome item. addItem() and removeItem() change the save, and
 * initItemDisplay() redraws the slots from it. open() shows page 1 and starts a countdown that
 * closes the bag again. gotoPage() moves between pages 1, 2 and 3 by playing cutscene actions
 * whose end handlers call onTransitComplete(). Until that call inTransition_ refuses further page
 * changes, and close() works on page 1 only.
 */
#include "game/story/Inventory.h"

#include <cmath>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/Statistics.h"
#include "game/story/AdventureMegaMenu.h"
#include "game/story/LogBook.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace {

constexpr const char* kHero = "TU_Rezuze";
constexpr const char* kGroup = "_Inventory_Group";
constexpr const char* kItemGroup = "_Inventory_ItemGroup";
constexpr const char* kShowButton = "_Inventory_ShowBnt";
constexpr const char* kQuit = "_Inventory_quit";
constexpr const char* kQuitText = "_Inventory_quitText";
constexpr const char* kCameraFocus = "_Inventory_CameraFocus";
constexpr const char* kNotification = "_Inventory_Notification";
constexpr const char* kMegaMenu = "_Inventory_MegaMenu";
constexpr const char* kWhiteBG = "_Inventory_WhiteBG";
constexpr const char* kTilt = "_Inventory_Tilt";
constexpr const char* kMoonText = "_Inventory_MoonCountDown";

const zorv::Colour kWhite{255, 255, 255, 255};
const zorv::Colour kGrey{64, 64, 64, 255};
// White at zero alpha: removeItem() puts it on the slot that has faded out, just before
// initItemDisplay() draws the row anew.
const zorv::Colour kResetColour{255, 255, 255, 0};

// Every entity of the bag that follows and answers the follower signals:
// the package's entities but the show button and the camera focus.
constexpr const char* kFollowers[] = {
    "_Inventory_Group", "_Inventory_ItemGroup", "_Inventory_BackDrop", "_Inventory_Item1", "_Inventory_Item2",
    "_Inventory_Item3", "_Inventory_Item4", "_Inventory_Item5", "_Inventory_ItemNotify1", "_Inventory_ItemNotify2",
    "_Inventory_ItemNotify3", "_Inventory_ItemNotify4", "_Inventory_ItemNotify5", "_Inventory_ItemGlow1",
    "_Inventory_ItemGlow2", "_Inventory_ItemGlow3", "_Inventory_ItemGlow4", "_Inventory_ItemGlow5",
    "_Inventory_quit", "_Inventory_quitText", "_Inventory_quitWaves", "_Inventory_Notification",
    "_Inventory_MegaMenu", "_Inventory_MegaMenuGroup", "_Inventory_WhiteBG", "_Inventory_Tilt",
    "_Inventory_TiltDot", "_Inventory_TiltRing", "_Inventory_M1", "_Inventory_M2", "_Inventory_M3",
    "_Inventory_tiltHint", "_Inventory_MoonCountDown", "_Inventory_PinkBar", "_Inventory_PinkBarComplete",
    "_Inventory_BlueBar", "_Inventory_BlueBarComplete", "_Inventory_GoldBar", "_Inventory_GoldBarComplete",
    "_Inventory_TriangleLeft", "_Inventory_TriangleRight", "_Inventory_TriangleBottom", "_Inventory_BigSpot"};
// The entities whose opacity waking and sleeping set to 1 and 0.
constexpr const char* kOpacityList[] = {"_Inventory_ItemNotify1", "_Inventory_ItemNotify2", "_Inventory_ItemNotify3",
                                        "_Inventory_ItemNotify4", "_Inventory_ItemNotify5", "_Inventory_quit",
                                        "_Inventory_quitText",    "_Inventory_WhiteBG",     "_Inventory_MoonCountDown"};
// Each wake signal has its counterpart at the same index in kSleepSignals. A signal added to one
// list needs its partner in the other, or a closed bag would keep that part awake.
constexpr const char* kWakeSignals[] = {"onStartFollow", "onEnableFollowAlpha", "onEnableFollowScale",
                                        "onEnableFollowColour", "onEnableSprite"};
constexpr const char* kSleepSignals[] = {"onStopFollow", "onDisableFollowAlpha", "onDisableFollowScale",
                                         "onDisableFollowColour", "onDisableSprite"};

// The gourd bars and trigon marks of the progress display, one row a colour.
struct GourdBar {
    const char* colour;
    const char* bar;
    const char* complete;
    // initStatDisplay() rewrites this action's "scale" element with the bar's final length, and
    // gotoPage() queues the action on the way to page 3.
    const char* growAction;
};
constexpr GourdBar kBars[] = {
    {"pink", "_Inventory_PinkBar", "_Inventory_PinkBarComplete", "_Inventory_GrowPink"},
    {"blue", "_Inventory_BlueBar", "_Inventory_BlueBarComplete", "_Inventory_GrowBlue"},
    {"gold", "_Inventory_GoldBar", "_Inventory_GoldBarComplete", "_Inventory_GrowGold"},
};
struct TrigonMark {
    const char* colour;
    const char* mark;
    // The mark takes this colour once its triangle percentage reaches 1; below that its colour is
    // left alone.
    zorv::Colour completed;
};
const TrigonMark kMarks[] = {
    {"pink", "_Inventory_TriangleLeft", {255, 209, 157, 255}},
    {"gold", "_Inventory_TriangleRight", {252, 255, 155, 255}},
    {"blue", "_Inventory_TriangleBottom", {140, 255, 255, 255}},
};

std::string slotName(const char* stem, int slot) { return std::string(stem) + std::to_string(slot); }

// Writes into the scene's own action data, so the value stays for later plays until it is
// overwritten. Set it before the action is started, as gotoPage() does with "itemPos".
void setElement(Runtime& rt, const char* action, const char* element, const char* field, zorv::Value v) {
    zorv::ActionData& a = rt.scene().cutscenes().action(action);
    zorv::actionElement(a, element).params.set(field, std::move(v));
}

void setDestination(Runtime& rt, const char* action, const char* element, const zorv::Vector3& to) {
    setElement(rt, action, element, "destination", zorv::vectorValue(to));
}

// The bag's layout is given in the screen layer's units (origin at the top
// left corner, y down); its entities live in screen space (origin at the
// centre, y up).
zorv::Vector3 fromLayer(const zorv::Platform& p, double x, double y, double z = 0) {
    // Example: on a screen of 320 by 480 the layer point (32, 64) becomes (32 - 160, 240 - 64) =
    // (-128, 176).
    return {x - p.screenWidth() / 2.0, p.screenHeight() / 2.0 - y, z};
}

void setSubject(Runtime& rt, const char* action, const std::string& subject) {
    // One action serves several entities in turn, so it has to be aimed again before it is played
    // for another slot, label or camera.
    rt.scene().cutscenes().action(action).subject = subject;
}

}  // namespace

// ---------------------------------------------------------------- construction

Inventory::Inventory(Runtime& rt, TravellerRezuze* owner, TravelCamera* camera, zorv::Fn<void(bool)> cb)
    : callback(std::move(cb)), rt_(rt), owner_(owner), camera_(camera) {
    // The packages come first: the lookups below, such as part(kTilt) for the trail, need the
    // bag's entities to be in the scene.
    rt.loadPackage(kInventoryPackage);
    rt.loadPackage(kPageTransitionsPackage);
    zorv::CutsceneManager& cutscenes = rt.scene().cutscenes();
    thread_ = &cutscenes.createThread("_Inventory_Thread");
    megaThread_ = &cutscenes.createThread("_Inventory_MegaThread");
    consumeThread_ = &cutscenes.createThread("_Inventory_ConsumeThread");
    tiltHintThread_ = &cutscenes.createThread("Inventory_TiltHint");
    fadeThread_ = &cutscenes.createThread("Inventory_Fade");
    statsThread_ = &cutscenes.createThread("Inventory_Stats");
    quitThread_ = &cutscenes.createThread("Inventory_Quit");
    rt.engine().audio().loadSounds("QOV/UI");

    const zorv::Platform& platform = rt.engine().platform();
    // Growing adjustments move the button towards the top left corner. On a 320 by 480 screen with
    // both at 0 it rests at (-128, 176); a width adjustment of 10 makes x -138.
    buttonHome_ = fromLayer(platform, 32.0 - platform.widthAdjust(), 64.0 - platform.heightAdjust());
    ParticleEmitters& emitters = sceneEmitters(rt);
    trail_ = emitters.make("SpriteTrail", {&part(kTilt), 0.01, zorv::Vector3(1, 6, 0),
                                           zorv::Colour(196, 196, 196, 16), 1.3, true, true});
    bloop_ = emitters.make("Bloop", {buttonHome_});

    zorv::Value common = rt.engine().persistence().common();
    if (!common.get(kInventoryBagKey).isTable()) common.set(kInventoryBagKey, zorv::Value::table());

    // These routines are bound once and kept, because hasTimer(), clearTimer() and
    // unhookFunction() are given the routine itself to find what was set. A fresh lambda at each
    // call would not match the one already in place.
    countdown_ = lifeline_.bind([this] { countdownEnded(); });
    checkBloops_ = lifeline_.bind([this] { checkBloops(); });
    showOpenReleased_ = lifeline_.bind([this] { showOpenReleased(); });
    // Runs when the hero is sent to a node. close() has to come before hideOpen(), since closing
    // brings the show button back through showOpen2().
    moveHandler_ = lifeline_.bind<void(int)>([this](int) {
        close();
        hideOpen();
    });
    speedHandler_ = lifeline_.bind<void(double)>([this](double speed) { onTravellerSpeed(speed); });
    tiltHandler_ = lifeline_.bind<void(double)>([this](double degrees) { onTilt(degrees); });
    groupPressed_ = lifeline_.bind([this] {
        // A press prolongs a running countdown but never starts one.
        if (rt_.timer().hasTimer(countdown_)) restartCountdown();
    });
    unhookLater_ = lifeline_.bind([this] { unhookMoveHandler(); });
}

Inventory::~Inventory() {
    Timer& timer = rt_.timer();
    // Several of these are bound at first use and may still be empty, hence the check.
    for (const auto* f : {&countdown_, &checkBloops_, &openLater_, &stageTwo_, &unhookLater_, &closeAfterFade_,
                          &tiltHintLater_, &backLater_, &coverLater_, &closeSoon_, &progressSoundStop_})
        if (*f) timer.clearTimer(*f);
    if (owner_) {
        unhookFunction(owner_, &TravellerRezuze::onSpeed, speedHandler_);
        unhookFunction(owner_, &TravellerRezuze::onMoveToNode, moveHandler_);
        // Cleared only while it still names this bag, so another bag set on the hero since then
        // keeps its place.
        if (owner_->inventory == this) owner_->inventory = nullptr;
    }
}

zorv::Entity& Inventory::part(std::string_view name) const { return rt_.scene().get(name); }

zorv::GravityGroup& Inventory::tilt() const { return rt_.scene().getAs<zorv::GravityGroup>(kTilt); }

// ---------------------------------------------------------------- start and stop

void Inventory::start() {
    // A second call does nothing, so the speed handler is not hooked twice and the slots are not
    // wired again.
    if (started_) return;
    started_ = true;
    applyLayout();
    wireSlots();
    if (owner_) owner_->inventory = this;
    rt_.timer().setTimer(checkBloops_, kReminderPeriod);
    hookFunction(owner_, &TravellerRezuze::onSpeed, speedHandler_);
    if (!megaMenu_) megaMenu_ = rt_.setupObject<AdventureMegaMenu>(kAdventureMegaMenuPackage, this);
    // Done last, after the mega menu has been set up: the bag then sleeps until open() wakes it.
    disableEntities();
}

void Inventory::stop() {
    unhookFunction(owner_, &TravellerRezuze::onSpeed, speedHandler_);
    for (int i = 1; i <= kMaxSlots; ++i) {
        zorv::Entity& slot = part(slotName("_Inventory_Item", i));
        slot.onClick.clear();
        slot.onClickUp.clear();
    }
    part(kMegaMenu).onClick.clear();
    part(kMegaMenu).onClickUp.clear();
    part(kQuit).onClick.clear();
    part(kQuit).onClickUp.clear();
}

void Inventory::applyLayout() {
    const zorv::Platform& platform = rt_.engine().platform();
    const double h = platform.heightAdjust();
    // Layer y grows downwards, so 610, 545 and 480 place the quit button from lowest to highest:
    // off, out and in. Adding h moves all three further down by the same amount.
    const double quitX = platform.hasDynamicIsland() ? 243 : 208;
    setExitButtonOff(fromLayer(platform, quitX, 610 + h, -5));
    setExitButtonOut(fromLayer(platform, quitX, 545 + h, -5));
    setExitButtonIn(fromLayer(platform, quitX, 480 + h, -5));
    const zorv::Vector3 home = buttonHome_;
    // Twenty units beyond the left edge: at a width of 320 this is x = -180, with the edge at
    // -160. The first show starts from here and ends at home.
    const zorv::Vector3 offScreen = fromLayer(platform, -20, 64.0 - platform.heightAdjust());
    setDestination(rt_, "_Inventory_ShowShowBtn", "_Inventory_ShowShowBtnInitial", offScreen);
    setDestination(rt_, "_Inventory_ShowShowBtn", "_Inventory_ShowShowBtn2Move", home);
    setDestination(rt_, "_Inventory_ShowShowBtn2", "_Inventory_ShowShowBtn2Move", home);
    setDestination(rt_, "_Inventory_LowerShowBtn", "_Inventory_LowerShowBtnInitial", home + zorv::Vector3{48, 0, 0});
    setDestination(rt_, "_Inventory_HideShowBtn", "_Inventory_HideShowBtn1", home);
    if (isJapanese(rt_.engine().locale().getLanguage())) {
        zorv::Entity& label = part(kQuitText);
        label.setAnchor({0.85, -0.2, 0});
        label.setFontScale(0.85);
    }
}

void Inventory::setExitButtonOff(const zorv::Vector3& position) {
    // Moves the button at once and makes the same point the end of the hide action, so hiding
    // brings it back to where it began.
    part(kQuit).setPosition(position);
    setDestination(rt_, "_Inventory_hideQuit", "move", position);
}

void Inventory::setExitButtonOut(const zorv::Vector3& position) {
    // All three actions must end at the same point, or the button's resting place would depend on
    // the way it came out.
    for (const char* a : {"_Inventory_pokeOutQuit", "_Inventory_pokeOutQuitFast", "_Inventory_slideInQuit2"})
        setDestination(rt_, a, "move", position);
}

void Inventory::setExitButtonIn(const zorv::Vector3& position) {
    setDestination(rt_, "_Inventory_slideInQuit", "move", position);
}

void Inventory::wireSlots() {
    for (int i = 1; i <= kMaxSlots; ++i) {
        zorv::Entity& slot = part(slotName("_Inventory_Item", i));
        // The press only records the slot. The release reads itemClickNum, so the item used is the
        // one last pressed, whichever slot's release routine runs.
        slot.onClick = lifeline_.bind([this, i] { itemClickNum = i; });
        slot.onClickUp = lifeline_.bind([this] {
            if (!inventoryActive_ || !canUseItems_) return;
            const int slot = itemClickNum;
            // Every slot entity is wired, however few items are held: with 2 records a release for
            // slot 3 is dropped here. useItem() relies on this, since it indexes the list without
            // a check of its own.
            if (slot < 1 || slot > static_cast<int>(items().size())) return;
            itemSelectNum = slot;
            useItem(slot);
        });
    }
    part(kQuit).onClickUp = lifeline_.bind([this] { quitReleased(); });
    part(kGroup).onBackButtonPressed = lifeline_.bind([this] {
        if (!backLater_) backLater_ = lifeline_.bind([this] { backPressed(); });
        // backPressed() runs at the next timer pass, after the back button's slot has returned,
        // and the one stored routine is reused for later presses.
        rt_.timer().setTimeout(backLater_, 0);
    });
}

// ---------------------------------------------------------------- the save

zorv::Value Inventory::bag() const {
    zorv::Value common = rt_.engine().persistence().common();
    zorv::Value b = common.get(kInventoryBagKey);
    // A missing or malformed entry is replaced by an empty table that is stored as well as
    // returned. saveItems() writes through the returned value, so it must be the table the save
    // holds and not a detached copy.
    if (!b.isTable()) {
        b = zorv::Value::table();
        common.set(kInventoryBagKey, b);
    }
    return b;
}

std::vector<BagItem> Inventory::items() const {
    std::vector<BagItem> out;
    const zorv::Table& list = bag().asTable();
    for (std::size_t i = 0; i < list.list.size(); ++i) {
        const zorv::Value& r = list.list[i];
        // A record without a text name and a numeric count stops the load with an error that
        // counts records from 1. Only notify is optional and reads as false. List order is slot
        // order: record 1 shows in slot 1.
        if (!r.isTable() || !r.get("name").isString() || !r.get("count").isNumber())
            throw zorv::DataError("save key common." + std::string(kInventoryBagKey) + " record " +
                                  std::to_string(i + 1) + ": expected {name, count}");
        out.push_back({r.get("name").asString(), static_cast<int>(r.get("count").asNumber()),
                       r.get("notify").boolOr(false)});
    }
    return out;
}

void Inventory::saveItems(const std::vector<BagItem>& items) {
    zorv::Table& list = bag().asTable();
    // The list is rewritten whole, so a record the caller leaves out is gone. Pass the full list
    // from items() with the changes made in it. A false notify is not written, which reads back
    // the same.
    list.list.clear();
    for (const BagItem& it : items) {
        zorv::Value r = zorv::Value::table();
        r.set("name", it.name);
        r.set("count", it.count);
        if (it.notify) r.set("notify", true);
        list.push(r);
    }
}

int Inventory::hasItem(const std::string& name) const {
    // Gives the count of the first record with that name, 0 when there is none. addItem() keeps
    // one record per name, so no sum is needed.
    for (const BagItem& it : items())
        if (it.name == name) return it.count;
    return 0;
}

bool Inventory::megatomeFadedIn() const {
    return rt_.engine().persistence().common().get(kMegatomeFadedInKey).truthy();
}

bool Inventory::megatomeUsable() const { return getStats(rt_)->canOpenMegatome(); }

bool Inventory::newLogbookEntries() const {
    return getLogbook(rt_.engine()).get("newNotifications").numberOr(0) > 0;
}

// ---------------------------------------------------------------- adding and removing

void Inventory::addItem(const std::string& name, int count) {
    // Any item but the megatome opens the bag after kAddOpenDelay. The open is forced, so it
    // passes over canOpenInventory().
    if (name != kMegatomeItem) {
        if (!openLater_) openLater_ = lifeline_.bind([this] { open(true); });
        rt_.timer().setTimeout(openLater_, kAddOpenDelay);
    }
    if (name == PickupableItem::kKeyItem) ProgressAchievements::of(rt_)->unlock("GOT_KEY_" + rt_.scene().name());
    std::vector<BagItem> list = items();
    for (BagItem& it : list) {
        // Items of one name share a record: 1 mushroom plus 1 becomes a count of 2 with notify
        // set, while other items just get the higher count. The return here keeps the sound for
        // new kinds.
        if (it.name != name) continue;
        it.count += count;
        if (name == PickupableItem::kMushroomItem && it.count > 1) it.notify = true;
        saveItems(list);
        return;
    }
    rt_.engine().audio().playEvent("QOV/UI/itemAdded");
    // A new kind keeps the count it was added with (at least one).
    list.push_back({name, count > 1 ? count : 1, false});
    saveItems(list);
}

bool Inventory::removeItem(const std::string& name) {
    // Takes out the whole record whatever its count, so an item held three times is gone after one
    // call. With no such record nothing is saved and the result is false.
    rt_.log().write("log", "Removing item: " + name);
    std::vector<BagItem> list = items();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name != name) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        saveItems(list);
        if (inventoryActive_) {
            // Slot numbers are list indexes plus one. In an open bag the save changes at once, but
            // the row stays as drawn until the fade has ended and a further second has passed.
            // Redrawing now would put the next item into the fading slot: removing the first of
            // two moves the second to slot 1.
            removedSlot_ = static_cast<int>(i) + 1;
            setSubject(rt_, "_Inventory_FadeOutItem", slotName("_Inventory_Item", removedSlot_));
            thread_->setCurrent("_Inventory_FadeOutItem");
            if (!closeAfterFade_)
                closeAfterFade_ = lifeline_.bind([this] {
                    close();
                    part(slotName("_Inventory_Item", removedSlot_)).setColour(kResetColour);
                    initItemDisplay();
                });
            thread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& action) {
                // Other actions can end on this thread, so the name is checked, and the handler
                // clears itself to act once.
                if (action != "_Inventory_FadeOutItem") return;
                thread_->onActionEnd.clear();
                rt_.timer().setTimeout(closeAfterFade_, 1);
            });
        } else {
            initItemDisplay();
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- entities

void Inventory::enableEntities() {
    for (const char* name : kFollowers) {
        zorv::Entity& e = part(name);
        for (const char* s : kWakeSignals) e.emit(s);
    }
    for (const char* name : kOpacityList) part(name).setAlpha(1);
}

void Inventory::disableEntities() {
    for (const char* name : kFollowers) {
        zorv::Entity& e = part(name);
        for (const char* s : kSleepSignals) e.emit(s);
    }
    for (const char* name : kOpacityList) part(name).setAlpha(0);
}

void Inventory::initItemDisplay() {
    const std::vector<BagItem> list = items();
    // The cleared notify marks go into this copy while the loop reads the list as loaded. Records
    // beyond kMaxSlots are not drawn but stay in the copy, so the save at the end does not lose
    // them.
    std::vector<BagItem> saved = list;
    bool changed = false;
    const bool usable = megatomeUsable();
    const bool fadedIn = megatomeFadedIn();
    const std::string font = rt_.engine().locale().getLanguage() + "/conduit_itc";
    for (std::size_t k = 0; k < list.size() && k < static_cast<std::size_t>(kMaxSlots); ++k) {
        const int i = static_cast<int>(k) + 1;
        const BagItem& it = list[k];
        zorv::Entity& slot = part(slotName("_Inventory_Item", i));
        slot.setAnimation(it.name);
        slot.setAlpha(1);
        zorv::Entity& label = part(slotName("_Inventory_ItemNotify", i));
        // A count shows from 2 up: three mushrooms read 3, a single one gets a blank label with no
        // follow alpha.
        if (it.count > 1) {
            label.setText(std::to_string(it.count));
            label.setFont(font);
            label.setFollowAlphaScale(1);
        } else {
            label.setText(" ");
            label.setFollowAlphaScale(0);
        }
        // Showing the mark uses it up: the count action is started once and the cleared mark is
        // saved below, so the next redraw stays quiet.
        if (it.notify) {
            setSubject(rt_, "_Inventory_NotifyItemCount", label.name());
            setSubject(rt_, "_Inventory_NotifyItemCount2", label.name());
            consumeThread_->setCurrent("_Inventory_NotifyItemCount");
            saved[k].notify = false;
            changed = true;
        }
        part(slotName("_Inventory_ItemGlow", i)).setAlpha(0.5);
        // A megatome that cannot be used yet stays grey. Otherwise, until the faded-in flag is
        // saved, a slot starts grey and activateSlot() plays its colouring action; once the flag
        // is set, slots are white straight away.
        if (it.name == kMegatomeItem && !usable) {
            slot.setColour(kGrey);
        } else if (!fadedIn) {
            slot.setColour(kGrey);
            activateSlot(i);
        } else {
            slot.setColour(kWhite);
        }
    }
    // Hides what lies past the last item: with 3 items, slots 4 and up. For a full list the loop
    // does not run.
    for (int i = static_cast<int>(list.size()) + 1; i <= kMaxSlots; ++i) {
        part(slotName("_Inventory_Item", i)).setAlpha(0);
        part(slotName("_Inventory_ItemGlow", i)).setAlpha(0);
    }
    // The group's offset depends on whether the count is even: 2 or 4 items, and an empty bag, use
    // y = 96, while 1, 3 or 5 use 48.
    part(kItemGroup).setFollowOffset(list.size() % 2 == 0 ? zorv::Vector3{40, 96, -10} : zorv::Vector3{40, 48, -10});
    if (changed) saveItems(saved);
}

// Plays the colouring action on one slot and, at its end, saves the faded-in flag. useItem() opens
// the megatome only once that flag is set.
void Inventory::activateSlot(int slot) {
    const std::string name = slotName("_Inventory_Item", slot);
    zorv::CutsceneThread& t = rt_.scene().cutscenes().createThread("megatomeColourThread");
    t.setCurrent("_Inventory_activateMegatome", [&] {
        zorv::Value o = zorv::Value::table();
        o.set("subject", name);
        return o;
    }());
    t.onActionEnd = lifeline_.bind<void(const std::string&)>([this, name](const std::string& action) {
        if (action != "_Inventory_activateMegatome") return;
        zorv::Vector3 at = part(name).worldPosition();
        at.z += 1;
        sceneEmitters(rt_).setup("LyrecastRipple", {at, 2.0, 1.0, zorv::Colour(255, 255, 255, 52), 2.0, true});
        rt_.engine().audio().playEvent("QOV/UI/yesfight");
        if (megatomeFadedIn()) return;
        zorv::Value common = rt_.engine().persistence().common();
        // With new logbook entries the flag is saved a second later, together with the start of
        // the notification; otherwise it is saved at once.
        if (megatomeUsable() && newLogbookEntries() && holdsMegatome()) {
            rt_.timer().setTimeout(lifeline_.bind([this] {
                                       rt_.engine().persistence().common().set(kMegatomeFadedInKey, true);
                                       megaThread_->addCurrent("_Inventory_NotificationOn");
                                   }),
                                   1);
        } else {
            common.set(kMegatomeFadedInKey, true);
        }
    });
}

// ---------------------------------------------------------------- opening and closing

bool Inventory::canOpenInventory() const {
    // Without an owner the answer is no, so showOpen() never brings the button up for a bag that
    // has no hero.
    return owner_ && owner_->userControl && !owner_->onlyLyrecast && !owner_->unconscious && !owner_->onBattleNode &&
           !owner_->sitting;
}

void Inventory::open(bool forceOpen) {
    if (!forceOpen && !canOpenInventory()) return;
    // An open bag is not opened again (its move handler would be hooked twice).
    if (inventoryActive_) return;
    // Entities are woken before the actions below are set, since disableEntities() has left them
    // hidden and following nothing.
    enableEntities();
    zorv::Camera* active = rt_.scene().camera();
    if (active) {
        // gotoPage() plays these two camera actions later, on entering and leaving page 3, so they
        // are aimed at the camera in use now.
        setSubject(rt_, "_Inventory_CameraVerticalPC", active->name());
        setSubject(rt_, "_Inventory_CameraHorizontalPC", active->name());
    }
    quitThread_->setCurrent(items().empty() ? "_Inventory_pokeOutQuitFast" : "_Inventory_pokeOutQuit");
    if (owner_ && owner_->health) {
        owner_->health->setOrientation("h");
        owner_->health->show();
    }
    initStatDisplay();
    if (owner_ && owner_->advSwordIsActive()) return;
    rt_.log().write("log", "activating inventory");
    if (megatomeFadedIn() && megatomeUsable() && newLogbookEntries() && holdsMegatome())
        megaThread_->addCurrent("_Inventory_NotificationOn");
    else
        part(kNotification).setAlpha(0);
    if (owner_ && camera_) {
        zorv::Entity& focus = part(kCameraFocus);
        // The camera looks at a focus entity 64 units above where the hero stands at this moment.
        // close() hands the camera back with startUserMode().
        focus.setPosition(part(kHero).worldPosition() + zorv::Vector3{0, 64, 0});
        camera_->startCinemaMode(&focus, false, false);
        camera_->setZoom(2);
    }
    initItemDisplay();
    // Set before callback(), so a listener told of the opening already finds the bag active.
    inventoryActive_ = true;
    callback(true);
    hookMoveHandler();
    PageTransition(rt_, "", kGroup, "SwipeDownShort");
    part(kGroup).onClick = groupPressed_;
    restartCountdown();
    // The megatome page takes taps only while it is shown (pages 2 and 3).
    armMegaMenu(false);
    rt_.engine().audio().playEvent("QOV/UI/inventoryOpen");
    lowerOpen();
    currPage_ = 1;
    nextPage_ = 1;
}

void Inventory::close() {
    if (!inventoryActive_) return;
    // The other pages have to go back through gotoPage() first, because it undoes what they
    // changed: the stopped hero, the tilt handler and the hidden buttons.
    if (currPage_ != 1) {
        rt_.log().write("log", "Trying to close inventory when inventory is busy");
        rt_.log().write("log", "Inventory page:" + std::to_string(currPage_));
        return;
    }
    quitThread_->setCurrent("_Inventory_hideQuit");
    if (owner_ && owner_->health) owner_->health->hide();
    rt_.timer().clearTimer(countdown_);
    // close() may be running inside onMoveToNode itself, through moveHandler_. The unhook waits
    // for the next timer pass, so the slot is not changed during its own call.
    if (owner_ && !owner_->onMoveToNode.empty()) rt_.timer().setTimeout(unhookLater_, 0);
    part(kGroup).onClick.clear();
    rt_.log().write("log", "deactivating inventory");
    if (owner_ && camera_) camera_->startUserMode();
    inventoryActive_ = false;
    PageTransition(rt_, kGroup, "", "SwipeUpShort", thread_);
    // The owner is told, and the entities are put to sleep, only when the swipe up is over. If the
    // bag has been opened again by then, it stays awake.
    thread_->onDead = lifeline_.bind([this] {
        thread_->onDead.clear();
        callback(false);
        if (!inventoryActive_) disableEntities();
    });
    showOpen2();
    rt_.engine().audio().playEvent("QOV/UI/inventoryClose");
}

void Inventory::hookMoveHandler() {
    // moveHooked_ keeps hooking and unhooking in pairs, as open(), close() and gotoPage() may call
    // these two in varying order.
    if (!owner_ || moveHooked_) return;
    hookFunction(owner_, &TravellerRezuze::onMoveToNode, moveHandler_);
    moveHooked_ = true;
}

void Inventory::unhookMoveHandler() {
    if (!owner_ || !moveHooked_) return;
    unhookFunction(owner_, &TravellerRezuze::onMoveToNode, moveHandler_);
    moveHooked_ = false;
}

// ---------------------------------------------------------------- the countdown

bool Inventory::autoCloseRunning() const { return rt_.timer().hasTimer(countdown_); }

void Inventory::restartCountdown(double seconds) { rt_.timer().setTimeout(countdown_, seconds); }

void Inventory::countdownEnded() {
    // The bag closes only from page 1 with nothing going on. During a meal, a page change or a
    // stay on another page the countdown starts over, so a later end of it finds the bag idle.
    if (currPage_ == 1 && !consuming && !inTransition_)
        close();
    else
        restartCountdown();
}

// ---------------------------------------------------------------- the show button

void Inventory::showOpen() {
    // The button's role is the routine on its release: showOpen() and showOpen2() make it open the
    // bag, lowerOpen() makes it close the bag, and hideOpen() takes the routine away. Each of them
    // also clears the end handler of consumeThread_, so a bloop waiting for an earlier show action
    // does not play in the new role.
    if (!canOpenInventory() || showButtonActive_) return;
    showButtonActive_ = true;
    consumeThread_->onActionEnd.clear();
    consumeThread_->setCurrent("_Inventory_ShowShowBtn");
    if (megatomeUsable()) {
        zorv::Value logbook = getLogbook(rt_.engine());
        if (logbook.get("bloops").numberOr(0) > 0) {
            // Reset as soon as the bloop is arranged, so these bloops are announced once. Later
            // shows use the branch for new notifications, which plays the action without the
            // emitter.
            logbook.set("bloops", 0);
            consumeThread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) {
                if (a != "_Inventory_ShowShowBtn") return;
                consumeThread_->onActionEnd.clear();
                consumeThread_->setCurrent("_Inventory_Bloop");
                bloop_->start();
                if (!stageTwo_)
                    stageTwo_ = lifeline_.bind([this] {
                        // Only a stage still at 1 moves on: a release within this second has
                        // already set it to 0 or 3.
                        if (emergencyBloopStage == 1) emergencyBloopStage = 2;
                    });
                rt_.timer().setTimeout(stageTwo_, 1);
            });
        } else if (logbook.get("newNotifications").numberOr(0) > 0) {
            consumeThread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) {
                if (a != "_Inventory_ShowShowBtn") return;
                consumeThread_->onActionEnd.clear();
                consumeThread_->setCurrent("_Inventory_Bloop");
            });
        }
    }
    part(kShowButton).onClickUp = showOpenReleased_;
}

void Inventory::showOpenReleased() {
    // During a reminder the hero may be walking. Stage 3 then stops her and leaves the opening to
    // onTravellerSpeed(), which acts when her speed reaches 0 and gives shouldMove back. If she
    // already stands, the bag opens at once.
    if (emergencyBloopStage == 1 || emergencyBloopStage == 2) {
        if (owner_ && owner_->currentSpeed > 0) {
            emergencyBloopStage = 3;
            owner_->shouldMove = false;
            owner_->cancelMove();
        } else {
            emergencyBloopStage = 0;
            open();
        }
        return;
    }
    open();
}

void Inventory::showOpen2() {
    // Set without the check showOpen() makes, because the button is already up when the bag closes
    // and only changes its action and role.
    showButtonActive_ = true;
    consumeThread_->onActionEnd.clear();
    consumeThread_->setCurrent("_Inventory_ShowShowBtn2");
    part(kShowButton).onClickUp = lifeline_.bind([this] { open(); });
}

void Inventory::lowerOpen() {
    showButtonActive_ = true;
    consumeThread_->onActionEnd.clear();
    consumeThread_->setCurrent("_Inventory_LowerShowBtn");
    part(kShowButton).onClickUp = lifeline_.bind([this] { close(); });
}

void Inventory::hideOpen() {
    // A reminder's button stays up although the hero walks, which would otherwise hide it through
    // moveHandler_.
    if (!showButtonActive_ || emergencyBloopStage != 0) return;
    showButtonActive_ = false;
    consumeThread_->onActionEnd.clear();
    consumeThread_->clear();
    consumeThread_->setCurrent("_Inventory_HideShowBtn");
    part(kShowButton).onClickUp.clear();
}

void Inventory::checkBloops() {
    // emergencyBloopStage is 0 without a reminder, 1 when the button is brought up while she
    // walks, 2 a second after the bloop and 3 when it was tapped and she has yet to stop. A
    // reminder starts only from 0, so one in progress is not begun again.
    if (emergencyBloopStage != 0 || !owner_ || !megatomeUsable()) return;
    if (getLogbook(rt_.engine()).get("bloops").numberOr(0) > 0 && owner_->currentSpeed > 0) {
        emergencyBloopStage = 1;
        showOpen();
    }
}

void Inventory::onTravellerSpeed(double speed) {
    // Only a stop during a reminder matters. At stage 2 the reminder ends without opening, and the
    // button can be hidden again; at stage 3 the awaited open follows; at stage 1 the stop changes
    // nothing.
    if (emergencyBloopStage == 0 || speed != 0) return;
    if (emergencyBloopStage == 2) {
        emergencyBloopStage = 0;
    } else if (emergencyBloopStage == 3) {
        emergencyBloopStage = 0;
        if (owner_) owner_->shouldMove = true;
        open();
    }
}

// ---------------------------------------------------------------- using an item

void Inventory::useItem(int slot) {
    const std::vector<BagItem> list = items();
    const BagItem item = list[static_cast<std::size_t>(slot - 1)];
    // Comes before the check on consuming, so taps during a meal still keep the bag open.
    restartCountdown();
    if (consuming) return;
    rt_.log().write("log", "using " + item.name);
    if (item.name != kMegatomeItem && item.name != kFlowerItem) {
        Fades_quickToWhite(rt_, *fadeThread_);
        // The white flash clears itself: play goes on after a use.
        fadeThread_->onDead = lifeline_.bind([this] {
            fadeThread_->onDead.clear();
            Fades_quickFromWhite(rt_, *fadeThread_);
        });
    }
    if (item.name == PickupableItem::kMushroomItem) {
        // On another page, or during a page change, the mushroom is not eaten: the count stays and
        // onUseItem is not told.
        if (currPage_ != 1 || inTransition_) {
            rt_.engine().audio().playEvent("QOV/UI/inventoryOpen");
            return;
        }
        consuming = true;
        rt_.engine().audio().playEvent("QOV/UI/itemUsed");
        std::vector<BagItem> now = list;
        BagItem& eaten = now[static_cast<std::size_t>(slot - 1)];
        // Three mushrooms become a saved count of 2. From 1 the count reaches 0 and the record
        // goes, which moves later items one place forward in the list. The slot's label follows
        // only in mushroomEaten().
        eaten.count -= 1;
        if (eaten.count <= 0) {
            // The last one leaves the bag at once, so no record of none is saved.
            rt_.log().write("log", "out of item: " + eaten.name);
            now.erase(now.begin() + slot - 1);
        }
        saveItems(now);
        eatingSlot_ = slot;
        if (owner_) {
            // Control and idle are given back in mushroomEaten(), which also clears consuming.
            // Until then no other item can be used and the countdown does not close the bag.
            owner_->stopUserInteraction();
            owner_->stopIdle();
        }
        consumeThread_->addCurrent("_Inventory_UseMushroom");
        rt_.timer().setTimeout(lifeline_.bind([this] { mushroomEaten(eatingSlot_); }), kMushroomDelay);
    } else if (item.name == kMegatomeItem && megatomeFadedIn()) {
        rt_.engine().audio().playEvent("QOV/UI/useMegatomeInventoryItem");
        // Acts like a tap on the current page, so from page 1 it opens page 2.
        processTap();
    }
    // Also reached by items without a branch above, such as a key, so their effect is left to the
    // listener.
    onUseItem(item.name);
}

void Inventory::mushroomEaten(int slot) {
    // Counted by name, because the record may be gone by now: 2 left shows 2, while 1 or 0 shows a
    // blank.
    const int left = hasItem(PickupableItem::kMushroomItem);
    if (slot >= 1 && slot <= kMaxSlots) part(slotName("_Inventory_ItemNotify", slot)).setText(left > 1 ? std::to_string(left) : " ");
    if (owner_) {
        owner_->startUserInteraction();
        owner_->startIdle();
        TravellerRezuze_Effects::of(rt_, *owner_)->eatMushroom();
    }
    consuming = false;
}

// ---------------------------------------------------------------- quitting

void Inventory::quitReleased() {
    if (!inventoryActive_) {
        quitThread_->setCurrent("_Inventory_hideQuit");
        return;
    }
    zorv::Entity& quit = part(kQuit);
    // Quitting needs the button at full alpha. A release on a dimmer one only slides it in, and
    // another release has to follow.
    if (quit.getAlpha() < 1) {
        quitThread_->setCurrent("_Inventory_slideInQuit");
        return;
    }
    rt_.log().write("log", "quit");
    close();
    quitThread_->setCurrent("_Inventory_hideQuit");
    // Has to follow close(), which has just brought the show button back through showOpen2().
    hideOpen();
    zorv::AudioDriver& audio = rt_.engine().audio();
    audio.stopAllEvents();
    audio.playEvent("QOV/UI/recordFlip1");
    audio.fadeOutMusic();
    zorv::CutsceneThread& cam = rt_.scene().cutscenes().createThread("InvCamThread");
    if (zorv::Camera* active = rt_.scene().camera()) {
        zorv::Value o = zorv::Value::table();
        o.set("subject", active->name());
        cam.setCurrent("_Inventory_cameraQuit", o);
    }
    // Two waits follow each other: kQuitCoverDelay before the white cover starts, then the cover's
    // onOpaque before the reload, so the scene changes behind full white.
    coverLater_ = lifeline_.bind([this] {
        zorv::CutsceneThread& q = rt_.scene().cutscenes().createThread("QuitThread");
        q.setCurrent("_Inventory_Fade_WhiteOut");
        q.onOpaque = lifeline_.bind([this] {
            // The reload reads the save file again at the request: the colour
            // is written once more into the tree it has just read.
            zorv::Engine& engine = rt_.engine();
            engine.persistence().common().set(kTransitionColourKey, "White");
            engine.reloadGameAndGoToScene("titlescreen");
            engine.persistence().common().set(kTransitionColourKey, "White");
        });
    });
    rt_.timer().setTimeout(coverLater_, kQuitCoverDelay);
}

// ---------------------------------------------------------------- pages

zorv::Vector3 Inventory::slotPosition(int slot) const {
    // A number out of range falls back to the first slot, so page 2 can open even when no slot has
    // been selected.
    if (slot < 1 || slot > kMaxSlots) slot = 1;
    return part(slotName("_Inventory_Item", slot)).worldPosition();
}

void Inventory::armMegaMenu(bool armed) {
    zorv::Entity& page = part(kMegaMenu);
    if (armed) {
        page.onClickUp = lifeline_.bind([this] { megaMenuReleased(); });
        // Blocking goes with the release routine: a page that takes no taps must not hold them
        // back from the slots either.
        page.setListenerIsBlocking(true);
    } else {
        page.onClickUp.clear();
        page.setListenerIsBlocking(false);
    }
}

void Inventory::megaMenuReleased() {
    // The page takes taps only while it is shown.
    if (currPage_ != 2 && currPage_ != 3) return;
    // While the log book is open, a tap neither changes the page nor restarts the countdown.
    if (megaMenu_ && megaMenu_->theLogBook() && megaMenu_->theLogBook()->isOpen) return;
    processTap();
    restartCountdown();
}

void Inventory::processTap() {
    switch (currPage_) {
        case 1: gotoPage(2); break;
        // Page 2 goes back the way it was reached. Coming from 1 leaves prevPage_ at 1, so the tap
        // returns there; coming from 3 leaves it at 3.
        case 2: gotoPage(prevPage_ == 3 ? 3 : 1); break;
        case 3: gotoPage(2); break;
        default:
            rt_.log().write("log", "Impossible Inventory Tap " + std::to_string(currPage_) + " " +
                                       std::to_string(prevPage_));
    }
}

void Inventory::processTilt() {
    const std::string orientation = !bHorizontal_ ? "none" : (*bHorizontal_ ? "landscape" : "portrait");
    rt_.log().write("log", "processTilt " + std::to_string(currPage_) + " " + std::to_string(prevPage_) + " " +
                               orientation);
    if (!bHorizontal_) return;
    const bool landscape = *bHorizontal_;
    // On page 2 the same turn means different things. Reached from 1, portrait leads on to 3.
    // Reached from 3, portrait does nothing, so a device still held that way does not bounce back,
    // and landscape leads to 1. On page 3 landscape leads to 1 as well.
    if (currPage_ == 2 && prevPage_ == 1 && !landscape) gotoPage(3);
    else if (currPage_ == 2 && prevPage_ == 3 && landscape) gotoPage(1);
    else if (currPage_ == 3 && landscape) gotoPage(1);
}

void Inventory::onTilt(double degrees) {
    restartCountdown();
    // Within 5 degrees of 270 counts as portrait, within 15 of 0 as landscape on both sides of the
    // wrap, so 350 and 10 both pass. Angles between keep the last orientation: 300 changes
    // nothing. Only a change is passed on, and an unset orientation counts as one.
    if (degrees > 265 && degrees < 275) {
        if (!bHorizontal_ || *bHorizontal_) {
            bHorizontal_ = false;
            processTilt();
            tiltHintDue_ = false;
            tiltHintThread_->setCurrent("_Inventory_FadeOutTiltHint");
        }
    } else if (degrees < 15 || degrees > 345) {
        if (!bHorizontal_ || !*bHorizontal_) {
            bHorizontal_ = true;
            processTilt();
        }
    }
}

void Inventory::closeWithHeroStarted() {
    // For the way back from page 2: opening that page stopped the hero, so she is started again
    // once the bag has closed.
    close();
    if (owner_) owner_->start();
}

void Inventory::gotoPage(int page) {
    if (inTransition_) return;
    if (megaMenu_ && megaMenu_->theLogBook() && megaMenu_->theLogBook()->signInOpen()) return;
    const int from = currPage_;
    if (from == 2 && page != 1 && page != 3) {
        rt_.log().write("log", "Impossible inventory goto " + std::to_string(from) + " " + std::to_string(page));
        return;
    }
    // The allowed moves are 1 to 2, 2 to 1 or 3, and 3 to 1 or 2. Page 3 is not reached from 1
    // directly, and a request for the page already shown is dropped.
    const bool known = (from == 1 && page == 2) || (from == 2 && (page == 1 || page == 3)) ||
                       (from == 3 && (page == 1 || page == 2));
    if (!known) return;
    restartCountdown();
    nextPage_ = page;
    // onTransitComplete() clears this flag, so every branch below has to lead to that call. Until
    // then page changes are refused and the countdown only restarts.
    inTransition_ = true;
    zorv::GravityGroup& tiltGroup = tilt();
    zorv::AudioDriver& audio = rt_.engine().audio();

    if (from == 1 && page == 2) {
        rt_.log().write("log", "opening megatome");
        // The opening and the later closing action both get the place of the slot that was tapped,
        // so the megatome leaves from and returns to the same spot.
        zorv::Vector3 at = slotPosition(itemSelectNum);
        at.x -= 3;
        setDestination(rt_, "_Inventory_OpenMegaMenu", "itemPos", at);
        setDestination(rt_, "_Inventory_CloseMegaMenu2", "itemPos", at);
        quitThread_->setCurrent("_Inventory_hideQuit");
        if (owner_ && owner_->health) owner_->health->hide();
        hideOpen();
        tiltGroup.setShouldFollowGravity(true);
        megaThread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) {
            // _Inventory_NotificationOff may end first on this thread, hence the check. The tilt
            // handler goes in only now, so turning the device during the opening asks for no page.
            if (a != "_Inventory_OpenMegaMenu") return;
            megaThread_->onActionEnd.clear();
            tilt().onRotationFollow = tiltHandler_;
            tiltHintDue_ = true;
            tiltHintLater_ = lifeline_.bind([this] {
                // Three seconds later the hint appears only if it is still due: holding the device
                // in portrait, or leaving for page 1, has cleared the flag.
                if (tiltHintDue_) tiltHintThread_->setCurrent("_Inventory_FadeInTiltHint");
            });
            rt_.timer().setTimeout(tiltHintLater_, 3);
            onTransitComplete(2);
        });
        if (newLogbookEntries() && holdsMegatome()) {
            megaThread_->setCurrent("_Inventory_NotificationOff");
            megaThread_->addCurrent("_Inventory_OpenMegaMenu");
        } else {
            megaThread_->setCurrent("_Inventory_OpenMegaMenu");
        }
        unhookMoveHandler();
        if (owner_) {
            owner_->stop();
            owner_->getEntity().setAnimation("showMegatome");
        }
    } else if (from == 2 && page == 1) {
        trail_->stop();
        audio.playEvent("QOV/UI/useMegatomeInventoryItem");
        tiltHintDue_ = false;
        tiltHintThread_->setCurrent("_Inventory_FadeOutTiltHint");
        quitThread_->setCurrent("_Inventory_pokeOutQuit");
        if (owner_ && owner_->health) owner_->health->show();
        part(kWhiteBG).setListenerIsBlocking(false);
        megaThread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) {
            // The closing action ends with its second part.
            if (a == "_Inventory_CloseMegaMenu2") {
                // Has to come before closeWithHeroStarted(), because close() refuses until
                // currPage_ is 1. With new logbook entries the handler stays in place, and the bag
                // closes when the notification has played.
                onTransitComplete(1);
                if (newLogbookEntries() && holdsMegatome()) {
                    megaThread_->addCurrent("_Inventory_NotificationOn");
                } else {
                    megaThread_->onActionEnd.clear();
                    part(kNotification).setAlpha(0);
                    closeWithHeroStarted();
                }
                if (owner_) owner_->getEntity().setAnimation("stowMegatome");
            } else if (a == "_Inventory_NotificationOn") {
                megaThread_->onActionEnd.clear();
                closeWithHeroStarted();
            }
        });
        megaThread_->setCurrent("_Inventory_CloseMegaMenu");
    } else if (from == 2 && page == 3) {
        audio.playEvent("QOV/UI/openMegatomeInventoryItem");
        zorv::Vector3 at = tiltGroup.worldPosition();
        at.z = -36;
        sceneEmitters(rt_).setup("LyrecastRipple", {at, 4.0, 1.0, zorv::Colour(255, 255, 255, 255), 2.0, true});
        armMegaMenu(false);
        part(kWhiteBG).setListenerIsBlocking(true);
        // Gravity and the follower pause while the action turns the control, so that they do not
        // work against it. Both resume when the first fade ends.
        tiltGroup.setShouldFollowGravity(false);
        tiltGroup.stopRotationFollower();
        // Picks the shorter way back to upright: from 270 the action turns on to 360, from 90 it
        // turns back to 0.
        setElement(rt_, "_Inventory_FadeOutMegaMenuSub", "tiltThis", "rotation",
                   tiltGroup.getRotation() > 180 ? 360.0 : 0.0);
        thread_->point("onStopParticles") = lifeline_.bind([this] { trail_->stop(); });
        thread_->point("onGrowSpriteBars") = lifeline_.bind([this] {
            // Each bar grows to the length initStatDisplay wrote into its action.
            for (const GourdBar& b : kBars) thread_->addCurrent(b.growAction);
            // The sound belongs to real growth only: initStatDisplay() sets playProgress_ when at
            // least one colour has new gourds. It is stopped after 1.6 seconds.
            if (!playProgress_) return;
            progressSound_ = rt_.engine().audio().playEvent("QOV/UI/progressBar");
            progressSoundStop_ = lifeline_.bind([this] { rt_.engine().audio().stopEvent(progressSound_); });
            rt_.timer().setTimeout(progressSoundStop_, 1.6);
        });
        thread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) {
            if (a == "_Inventory_FadeOutMegaMenu") {
                statsThread_->setCurrent("_Inventory_FadeInStats");
                if (megaMenu_) megaMenu_->open();
                // Added, not set: the tilt control's turn back ends on this frame too.
                thread_->addCurrent("_Inventory_FadeOutMegaMenu2");
                onTransitComplete(3);
                consumeThread_->setCurrent("_Inventory_CameraVerticalPC");
                tilt().setShouldFollowGravity(true);
                tilt().startRotationFollower();
            } else if (a == "_Inventory_FadeOutMegaMenu2") {
                thread_->onActionEnd.clear();
                // New gourds count as seen only when the second fade has ended. The next
                // initStatDisplay() then draws their bars at full length from the start.
                getStats(rt_)->resetNewGourds();
            }
        });
        // The page gives way while the tilt control turns back to its rest angle.
        thread_->setCurrent("_Inventory_FadeOutMegaMenu");
        thread_->addCurrent("_Inventory_FadeOutMegaMenuSub");
    } else if (from == 3) {
        consumeThread_->setCurrent("_Inventory_CameraHorizontalPC");
        const bool toAdventure = page == 1;
        if (toAdventure) {
            // The show and quit buttons have been hidden since page 2 opened. On the way to page 1
            // they return after a second, unless the bag has closed by then.
            closeSoon_ = lifeline_.bind([this] {
                if (!inventoryActive_) return;
                lowerOpen();
                quitThread_->setCurrent("_Inventory_pokeOutQuit");
            });
            rt_.timer().setTimeout(closeSoon_, 1);
        }
        // The rest of the change is handed to closeLog(), so an open log book is dealt with first;
        // without a mega menu it runs at once.
        auto afterLog = lifeline_.bind([this, toAdventure] {
            thread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this, toAdventure](const std::string& a) {
                if (a != "_Inventory_FadeInMegaMenu") return;
                thread_->onActionEnd.clear();
                if (megaMenu_) megaMenu_->close();
                if (toAdventure && owner_) owner_->getEntity().setAnimation("stowMegatome");
                statsThread_->setCurrent("_Inventory_FadeOutStats");
                rt_.engine().audio().playEvent("QOV/UI/closeMegatomeInventoryItem");
                if (toAdventure) {
                    megaThread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& b) {
                        if (b != "_Inventory_CloseMegaMenu2") return;
                        megaThread_->onActionEnd.clear();
                        part(kNotification).setAlpha(0);
                        // With page 1 current and no transition left, a countdown of 0.1 seconds
                        // lets countdownEnded() close the bag almost immediately.
                        onTransitComplete(1, 0.1);
                    });
                    megaThread_->setCurrent("_Inventory_CloseMegaMenu");
                    tilt().setShouldFollowGravity(false);
                    tilt().onRotationFollow.clear();
                    // Undoes what the step from 1 to 2 did: the hero moves again, and moving
                    // closes the bag again.
                    if (owner_) owner_->start();
                    hookMoveHandler();
                    part(kWhiteBG).setListenerIsBlocking(false);
                } else {
                    megaThread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& b) {
                        if (b != "_Inventory_FadeOutMegaItem") return;
                        megaThread_->onActionEnd.clear();
                        onTransitComplete(2);
                    });
                    megaThread_->setCurrent("_Inventory_FadeOutMegaItem");
                    tilt().setShouldFollowGravity(true);
                    tilt().onRotationFollow = tiltHandler_;
                    unhookMoveHandler();
                    if (owner_) owner_->stop();
                    part(kWhiteBG).setListenerIsBlocking(false);
                    armMegaMenu(true);
                }
            });
            thread_->setCurrent("_Inventory_FadeInMegaMenu");
        });
        if (megaMenu_)
            megaMenu_->closeLog(afterLog);
        else
            afterLog();
    }
}

void Inventory::onTransitComplete(int page, double countdown) {
    if (page == 2) {
        trail_->start();
        armMegaMenu(true);
    } else if (page == 1) {
        armMegaMenu(false);
    }
    // prevPage_ takes the page just left, for processTap() and processTilt(). With the orientation
    // unset, the first clear tilt reading counts as a change even if the device is held still:
    // reaching 2 from 1 in portrait leads straight on to 3.
    prevPage_ = currPage_;
    currPage_ = page;
    bHorizontal_.reset();
    inTransition_ = false;
    restartCountdown(countdown);
}

void Inventory::backPressed() {
    if (currPage_ == 2) {
        gotoPage(1);
    } else if (currPage_ == 3) {
        // An open log book takes the first press for itself; the next one leaves page 3.
        if (megaMenu_ && megaMenu_->theLogBook() && megaMenu_->theLogBook()->isOpen)
            megaMenu_->theLogBook()->close();
        else
            gotoPage(1);
    } else {
        // As a release of the show button: opens or closes by its role, nothing while it is hidden.
        zorv::Slot<void()> release = part(kShowButton).onClickUp;
        release();
    }
}

void Inventory::initStatDisplay() {
    rt_.log().write("log", "initStatDisplay()");
    const double heightAdjust = rt_.engine().platform().heightAdjust();
    // The length of a full bar: a height adjustment of 50 gives 4 + 0.5 * 2 = 5. With current 0.6,
    // of which 0.2 is new, the bar starts at 0.4 * 5 = 2 and its action grows it to 0.6 * 5 = 3.
    const double barScale = 4.0 + (heightAdjust / 100) * 2.0;
    auto stats = getStats(rt_);
    playProgress_ = false;
    for (const GourdBar& b : kBars) {
        zorv::Entity& complete = part(b.complete);
        zorv::Vector3 cs = complete.getScale();
        complete.setScale({cs.x, barScale, cs.z});
        const double current = stats->getGourdPercentage(b.colour);
        const double fresh = stats->getNewGourdPercentage(b.colour);
        zorv::Entity& bar = part(b.bar);
        zorv::Vector3 s = bar.getScale();
        if (fresh > 0) {
            bar.setScale({s.x, (current - fresh) * barScale, s.z});
            playProgress_ = true;
        } else {
            bar.setScale({s.x, current * barScale, s.z});
        }
        // Written for bars without new gourds too, since gotoPage() queues all three actions; such
        // a bar grows to the length it already has.
        setElement(rt_, b.growAction, "scale", "scale", zorv::vectorValue({s.x, current * barScale, s.z}));
    }
    for (const TrigonMark& m : kMarks)
        if (stats->getTrianglePercentage(m.colour) >= 1) part(m.mark).setColour(m.completed);

    zorv::Engine& engine = rt_.engine();
    zorv::LocaleStrings& locale = engine.locale();
    const std::string language = locale.getLanguage();
    const std::string sep = isJapanese(language) ? "" : " ";
    std::string text;
    const int segment = engine.moonSegment();
    if (!engine.moonSynced()) {
        text = locale.getString("TIME_PARADOX");
    } else if (segment == 0) {
        text = locale.getString("DARKMOON");
    } else if (segment == 4) {
        text = locale.getString("BRIGHTMOON");
    } else {
        // Segments 1 to 3 count the days to the bright moon, 5 and up those to the dark one.
        // Segment 6 with 2 days left joins DARKMOON_BEFORE_NUM, the number and
        // DARKMOON_AFTER_MORE; a single day takes DARKMOON_AFTER_1. In Japanese the parts are
        // joined without spaces.
        const bool toDark = segment >= 5;
        const int days = toDark ? engine.getMoonDaysUntilDark() : engine.getMoonDaysUntilBright();
        const std::string stem = toDark ? "DARKMOON" : "BRIGHTMOON";
        text = locale.getString(stem + "_BEFORE_NUM") + sep + getLocalizedDigitString(days, language) + sep +
               locale.getString(stem + (days == 1 ? "_AFTER_1" : "_AFTER_MORE"));
    }
    part(kMoonText).setText(text);
}

// ---------------------------------------------------------------- registration

void registerInventory(GameRegistry& registry) {
    registry.addPackage<Inventory, TravellerRezuze*, TravelCamera*, zorv::Fn<void(bool)>>(
        kInventoryPackage, [](Runtime& rt, TravellerRezuze* hero, TravelCamera* camera, zorv::Fn<void(bool)> cb) {
            return std::make_shared<Inventory>(rt, hero, camera, std::move(cb));
        });
}

std::shared_ptr<Inventory> setupInventory(Runtime& rt, TravellerRezuze& hero, TravelCamera* camera,
                                          QuestManager* manager) {
    auto bag = rt.setupObject<Inventory>(kInventoryPackage, &hero, camera, zorv::Fn<void(bool)>());
    // The manager gets the same object the caller receives, so both work on one bag.
    if (manager) manager->setInventory(bag);
    return bag;
}

}  // namespace lyrecast
