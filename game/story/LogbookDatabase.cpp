/*
 * Keeps the logbook record in the common save table and adds dialog ids to its books. Control runs
 * from addLogBookEntry, which walks a dialog's pages, to addLogBookEntry2, which checks one id
 * against the dialog data, gets the record from getLogbook and stores the id. For a new record
 * getLogbook itself calls addLogBookEntry to write the default books, so the functions call each
 * other in a circle, and the order of steps in getLogbook keeps that circle from looping.
 */
#include "game/story/LogbookDatabase.h"

#include <algorithm>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "game/runtime/CharacterDialog.h"

namespace lyrecast {

namespace {

struct DefaultBook {
    const char* book;
    const char* avatar;
    const char* foundation;
    bool notify;
};

// The books of a new logbook, in the order they are written.
constexpr DefaultBook kDefaultBooks[] = {
    {"DEDARUVA", "DEDARUVA_AVATAR", "DEDARUVA_FOUNDATION", false},
    {"REZUZE", "REZUZE_AVATAR", "SCYTHIAN_FOUNDATION", true},
    {"ARCHETYPE", "ARCHETYPE_AVATAR", "ARCHETYPE_FOUNDATION", true},
    {"DUVOZIDI", "DOG_AVATAR", "DUVOZIDI_FOUNDATION", false},
    {"GIRL", "GIRL_AVATAR", "GIRL_FOUNDATION", false},
};

zorv::Table& listOf(zorv::Table& book, const char* name) { return book.child(name); }

// Pads a list with nil up to the length of the entries (books of older saves).
void padTo(zorv::Table& list, std::size_t length) {
    while (list.list.size() < length) list.push(zorv::Value{});
}

// Inserts at one index in all three lists, which keeps an entry, its moon segment and its time in
// the same row.
void record(zorv::Table& book, std::size_t at, const zorv::Value& id, int moon, std::int64_t time) {
    auto put = [at](zorv::Table& list, zorv::Value v) {
        // An index beyond a list's end is cut to its length, so the value is appended: index 4 in
        // a list of 2 becomes 2.
        list.list.insert(list.list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.list.size())), std::move(v));
    };
    put(listOf(book, "entries"), id);
    put(listOf(book, "moon"), zorv::Value(moon));
    put(listOf(book, "timestamps"), zorv::Value(static_cast<double>(time)));
}

bool holds(const zorv::Table& entries, const std::string& id) {
    for (const auto& e : entries.list)
        if (e.isString() && e.asString() == id) return true;
    return false;
}

}  // namespace

zorv::Value getLogbook(zorv::Engine& engine) {
    zorv::Value common = engine.persistence().common();
    zorv::Value logbook = common.get(kLogbookKey);
    if (logbook.isTable()) return logbook;
    if (!logbook.isNil())
        throw zorv::GameError(std::string("save key common.") + kLogbookKey + " is a " + logbook.kindName() +
                              ", not a logbook record");
    logbook = zorv::Value::table();
    logbook.set("newNotifications", 0);
    logbook.set("bloops", 0);
    // The record goes into the save before the books are written, because each addition calls
    // getLogbook again; without the stored key that call would begin another new record, and so on
    // without end.
    common.set(kLogbookKey, logbook);
    for (const auto& d : kDefaultBooks) {
        addLogBookEntry(engine, d.book, d.avatar, d.notify);
        addLogBookEntry(engine, d.book, d.foundation, d.notify);
    }
    return logbook;
}

void addLogBookEntry(zorv::Engine& engine, const std::string& book, const std::string& entryId, bool notify) {
    addLogBookEntry2(engine, book, entryId, notify);
    // The page after a dialog's last is not there: that ends the run and is
    // no missing text, so it is not logged.
    for (int page = 1;; ++page) {
        const std::string pageId = entryId + "__" + std::to_string(page);
        // A page already in the book also ends the run, since addLogBookEntry2 returns false for
        // it.
        if (!engine.locale().hasDialog(pageId) || !addLogBookEntry2(engine, book, pageId, notify)) return;
    }
}

bool addLogBookEntry2(zorv::Engine& engine, const std::string& bookName, const std::string& entryId, bool notify) {
    zorv::Value logbook = getLogbook(engine);
    CharacterDialog dialog(engine.locale());
    // The id is looked up before the book is touched, so an unknown id leaves no empty book
    // behind.
    const std::optional<DialogPageRecord> page = dialog.startDialog(entryId);
    if (!page) {
        engine.log().log("no entry id " + entryId);
        return false;
    }
    const std::int64_t now = engine.platform().deviceTime();
    zorv::Value bookValue = logbook.get(bookName);
    if (bookValue.isNil()) {
        bookValue = zorv::Value::table();
        zorv::Table& book = bookValue.asTable();
        book.set("newNotifications", 0);
        listOf(book, "entries");
        listOf(book, "moon");
        listOf(book, "timestamps");
        record(book, 0, zorv::Value(entryId), 0, now);
        if (page->user.empty()) {
            book.set("hasPicture", true);
            // The first entry has index 0 and the size grows with each round, so the fillers land
            // at indexes 1, 2 and 3 and the next addition goes to index 4.
            for (int i = 0; i < 3; ++i) record(book, book.child("entries").size(), zorv::Value(kFillerEntry), 0, now);
        }
        logbook.set(bookName, bookValue);
        return true;
    }
    if (!bookValue.isTable())
        throw zorv::GameError(std::string("save key common.") + kLogbookKey + "." + bookName + " is a " +
                              bookValue.kindName() + ", not a book");
    zorv::Table& book = bookValue.asTable();
    zorv::Table& entries = listOf(book, "entries");
    if (holds(entries, entryId)) return false;
    // Padding comes before the insertion: with six entries and an empty moon list, index 4 would
    // be cut to 0 and the new segment would stand beside the wrong entry.
    padTo(listOf(book, "moon"), entries.size());
    padTo(listOf(book, "timestamps"), entries.size());
    const bool pictureBook = book.get("hasPicture").truthy();
    const std::size_t at = pictureBook ? kPictureBookInsertPosition - 1 : entries.size();
    record(book, at, zorv::Value(entryId), engine.moonSegment(), now);
    if (notify) {
        book.set("newNotifications", book.get("newNotifications").numberOr(0) + 1);
        logbook.set("newNotifications", 1);
        logbook.set("bloops", 3);
    }
    return true;
}

void Logbook::addLogBookEntry(const std::string& book, const std::string& entry) {
    lyrecast::addLogBookEntry(engine_, book, entry, true);
}

}  // namespace lyrecast
