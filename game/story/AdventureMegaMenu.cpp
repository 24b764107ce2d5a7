/*
 * Wires the book menu's page when it opens and unwires it when it closes, reading the logbook to
 * decide which books can be opened and which badges show. open() gives each button a routine that
 * hands its book to the log book view. close() first lets an open book close, and closeActions()
 * then puts the page away and calls onClosed. The unread state is read afresh from the logbook
 * each time, not kept here.
 */
#include "game/story/AdventureMegaMenu.h"

#include <string>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/Inventory.h"
#include "game/story/LogBook.h"
#include "game/story/LogbookDatabase.h"

namespace lyrecast {

namespace {

constexpr const char* kMenuPage = "ADVMM_MenuPageGroup";
constexpr const char* kExit = "ADVMM_ExitButton";
// A book with no more entries than its picture and three fillers cannot open.
constexpr int kBareBook = 4;

// One row ties a logbook key to its button and badge in the scene. open() and close() both walk
// the table, so a row added there is wired, cleared and counted as unread without further code.
struct BookButton {
    const char* book;
    const char* button;
    const char* badge;
    const char* badgeAction;
};
constexpr BookButton kBooks[] = {
    {"DEDARUVA", "ADVMM_openDedAruva", "ADVMM_notificationDedAruva", "ADVMM_noteDedAruvaOn"},
    {"REZUZE", "ADVMM_openRezuze", "ADVMM_notificationRezuze", "ADVMM_noteRezuzeOn"},
    {"ARCHETYPE", "ADVMM_openArchetype", "ADVMM_notificationArchetype", "ADVMM_noteArchetypeOn"},
    {"DUVOZIDI", "ADVMM_openDuvOzidi", "ADVMM_notificationDuvOzidi", "ADVMM_noteDuvOzidiOn"},
    {"GIRL", "ADVMM_openTheGirl", "ADVMM_notificationTheGirl", "ADVMM_noteTheGirlOn"},
};

}  // namespace

AdventureMegaMenu::AdventureMegaMenu(Runtime& rt, Inventory* bag) : rt_(rt), bag_(bag) {
    rt.loadPackage(kAdventureMegaMenuPackage);
    rt.loadPackage(kPageTransitionsPackage);
    logBook_ = rt.setupObject<LogBook>(kLogBookPackage);
    thread_ = &rt.scene().cutscenes().createThread("megaMenuThread");
}

AdventureMegaMenu::~AdventureMegaMenu() = default;

void AdventureMegaMenu::open() {
    PageTransition(rt_, "", kMenuPage, "Fade");
    isOpen = true;
    zorv::Scene& scene = rt_.scene();
    zorv::Value logbook = getLogbook(rt_.engine());
    for (const BookButton& b : kBooks) {
        zorv::Value record = logbook.get(b.book);
        if (!record.isTable()) continue;
        const zorv::Value entries = record.get("entries");
        // Four entries leave the button without a routine, five wire it. A skipped book also has
        // its badge left as it is.
        if (!entries.isTable() || static_cast<int>(entries.asTable().list.size()) <= kBareBook) continue;
        const std::string book = b.book;
        const std::string badge = b.badge;
        scene.get(b.button).onClickUp = lifeline_.bind([this, book, badge] {
            rt_.engine().audio().playEvent("QOV/Archetype/tapped1");
            logBook_->open(book);
            rt_.scene().get(badge).setAlpha(0);
            PageTransition(rt_, kMenuPage, "_LogBook_Parent", "Fade");
        });
        if (record.get("newNotifications").numberOr(0) > 0)
            thread_->addCurrent(b.badgeAction);
        else
            scene.get(b.badge).setAlpha(0);
    }
    scene.get(kExit).onClickUp = lifeline_.bind([this] {
        rt_.log().write("log", "trying to exit");
        // The exit does not call close() itself; it passes the tap to the bag, and without a bag
        // nothing more than the log line happens.
        if (bag_) bag_->processTap();
    });
}

// Last step of closing, run at once or when the open book has closed. isOpen falls before
// onClosed, so its handlers already see a closed menu.
void AdventureMegaMenu::closeActions() {
    zorv::Entity& page = rt_.scene().get(kMenuPage);
    page.setAlpha(0);
    page.setPosition({-960, 0, 0});
    PageTransition(rt_, kMenuPage, "", "Fade");
    isOpen = false;
    onClosed();
}

void AdventureMegaMenu::close() {
    if (logBook_->isOpen)
        logBook_->close(lifeline_.bind([this] { closeActions(); }));
    else
        closeActions();
    zorv::Scene& scene = rt_.scene();
    // The buttons go dead at once, even when the page itself must still wait for an open book to
    // close.
    for (const BookButton& b : kBooks) scene.get(b.button).onClickUp.clear();
    scene.get(kExit).onClickUp.clear();
    zorv::Value logbook = getLogbook(rt_.engine());
    bool unread = false;
    // This counts all books in the table, including those too short for open() to wire.
    for (const BookButton& b : kBooks)
        if (logbook.get(b.book).get("newNotifications").numberOr(0) > 0) unread = true;
    logbook.set("newNotifications", unread ? 1 : 0);
}

void AdventureMegaMenu::closeLog(const zorv::Fn<void()>& callback) {
    if (logBook_->isOpen) {
        // The view is given a callable function even when the caller passed none.
        logBook_->close(callback ? callback : zorv::Fn<void()>([] {}));
    } else if (callback) {
        callback();
    }
}

void registerAdventureMegaMenu(GameRegistry& registry) {
    registry.addPackage<AdventureMegaMenu, Inventory*>(
        kAdventureMegaMenuPackage,
        [](Runtime& rt, Inventory* bag) { return std::make_shared<AdventureMegaMenu>(rt, bag); });
}

}  // namespace lyrecast
