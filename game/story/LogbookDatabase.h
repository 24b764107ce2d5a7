// The logbook store: the hero's journal of what the characters told her.
//
// Five books, one per character ("DEDARUVA", "REZUZE", "ARCHETYPE",
// "DUVOZIDI", "GIRL"), each an ordered list of dialog entry ids with the moon
// segment and the device's wall-clock time (whole seconds) of each addition.
// Texts are never stored: an entry is a dialog id (a dialog's own id for its
// first page, "<id>__<n>" for its later pages), looked up in the dialog data
// by whoever shows it, so the logbook follows the player's language.
//
// Saved in persistence.common.logbook (it outlasts scenes and launches):
//   newNotifications  0 or 1: some book holds entries not seen yet
//   bloops            3 after every notified addition; the bag signals and clears it
//   <book name>       { newNotifications (count of notified entries not seen),
//                       entries   [id or -1 (filler), ...],
//                       moon      [segment 0..7, ...],    aligned with entries
//                       timestamps[seconds, ...],         aligned with entries
//                       hasPicture true when the first entry is a picture page }
// A picture page is a dialog page without a speaker. A book whose first entry
// is a picture page is a picture book: positions 1 to 4 hold the picture and
// three fillers, and every later entry is inserted at position 5 (newest
// first from there on); any other book appends (oldest first). A book's first
// entry (and its fillers) record moon segment 0 and never notify. An id
// stands at most once in a book.
//
// Books saved before the moon and time lists existed get those lists padded
// with nil up to the length of their entries before the next addition, so the
// three lists stay aligned; a padded place reads as absent.
//
// The first getLogbook of a game stores an empty record and then writes the
// default entries (avatar, foundation) of the five books, so a fresh logbook
// is five picture books with "REZUZE" and "ARCHETYPE" counting their
// foundation pages as new, newNotifications 1 and bloops 3.
//
// A logbook key or a book that is not a table in the save is a GameError
// naming it; nothing is overwritten.
#pragma once

#include <string>

#include "engine/Value.h"
#include "game/hero/PickupableMushroom.h"

namespace zorv {
class Engine;
}

namespace lyrecast {

inline constexpr const char* kLogbookKey = "logbook";
inline constexpr const char* kLogbookModule = "logbookdatabase";
// Position (from 1) at which a picture book takes its later entries.
inline constexpr int kPictureBookInsertPosition = 5;
inline constexpr int kFillerEntry = -1;

// The logbook record (created with the default entries on first use).
zorv::Value getLogbook(zorv::Engine& engine);

// Adds the dialog with all its pages (entryId, entryId__1, entryId__2, ...),
// page by page through addLogBookEntry2, up to the first page refused; the
// first id's result is not looked at. The page after the last one ends the
// run without a log line (a missing entryId itself is logged).
void addLogBookEntry(zorv::Engine& engine, const std::string& book, const std::string& entryId, bool notify = true);

// Adds one entry id; true when stored. An id without a dialog page logs
// "no entry id <id>" and stores nothing.
bool addLogBookEntry2(zorv::Engine& engine, const std::string& book, const std::string& entryId, bool notify = true);

// The logbook as the pick-ups write to it (notified additions).
class Logbook : public LogbookWriter {
public:
    explicit Logbook(zorv::Engine& engine) : engine_(engine) {}
    void addLogBookEntry(const std::string& book, const std::string& entry) override;

private:
    zorv::Engine& engine_;
};

}  // namespace lyrecast
