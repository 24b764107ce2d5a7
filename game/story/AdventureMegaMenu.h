// The book menu: the megatome's upright page with one button per character
// book of the logbook, each with a badge while its book has entries not yet
// read, and an exit button back to the megatome page. A button opens its book
// in the logbook view (LogBook), which the menu owns.
//
// States: closed (made by the bag at its start) -> open (open: the page fades
// in, the buttons are wired) -> a book may be open in the view and closed
// again -> closed (close: an open book is closed first and the page is put
// away once the view is back on the menu page; the logbook's top-level
// newNotifications becomes 1 while any book has unread entries, else 0).
// A book holding only its picture and three fillers cannot be opened.
//
// Scene content: the package "AdventureMegaMenu" (data/packages/
// AdventureMegaMenu.json): "ADVMM_MenuPageGroup", "ADVMM_ExitButton" and per
// book its open button, badge and badge action (AdventureMegaMenu.cpp), and
// the thread "megaMenuThread".
#pragma once

#include <memory>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class Inventory;
class LogBook;
class Runtime;

inline constexpr const char* kAdventureMegaMenuPackage = "AdventureMegaMenu";

class AdventureMegaMenu {
public:
    AdventureMegaMenu(Runtime& rt, Inventory* bag);
    ~AdventureMegaMenu();
    AdventureMegaMenu(const AdventureMegaMenu&) = delete;
    AdventureMegaMenu& operator=(const AdventureMegaMenu&) = delete;

    void start() {}
    void stop() {}
    void open();
    void close();
    // Closes the open book, if any, then calls the callback (at once with no book open).
    void closeLog(const zorv::Fn<void()>& callback = {});

    LogBook* theLogBook() const { return logBook_.get(); }
    bool isOpen = false;
    zorv::Slot<void()> onClosed;

private:
    void closeActions();

    Runtime& rt_;
    Inventory* bag_;
    std::shared_ptr<LogBook> logBook_;
    zorv::CutsceneThread* thread_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "AdventureMegaMenu" (Inventory* bag).
void registerAdventureMegaMenu(GameRegistry& registry);

}  // namespace lyrecast
