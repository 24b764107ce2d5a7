// The game's reader of dialog pages. It wraps the engine's dialog data
// (zorv::LocaleStrings) so that every page carries its sprite names split out
// and its own page id: dialog X has the pages X, X__1, X__2, ...
//
// The reader keeps only the position of the dialog read last: startDialog(X)
// remembers X, sets the page count to 0 and returns page X; each nextDialog
// first adds one to the count and returns page X__<count>. Starting another
// dialog restarts the count for the new id. A page id may be started as a
// dialog of its own ("X__1" gives page X__1, and nextDialog then X__1__1: the
// logbook finds the pages of an entry this way).
//
// One reader belongs to a scene's owner (it is made per scene, never shared
// between scenes); it reads the language current at each call.
#pragma once

#include <optional>
#include <string>

#include "engine/Text.h"
#include "engine/Value.h"

namespace lyrecast {

struct DialogPageRecord {
    std::string user;               // the speaker's locale key; empty for a picture page
    std::string iconSprite, iconAnimation;
    std::string portraitSprite, portraitAnimation;
    std::string text;
    zorv::Value imageCode;          // passed on unchanged
    std::string id;                 // X for the first page, X__n for the n-th following one
};

// The record of an engine page (nothing for nothing). A sprite text is split
// at its first "/" into sheet and animation; without "/" the whole text is
// the sheet and there is no animation.
std::optional<DialogPageRecord> dialogEntryProcess(const std::optional<zorv::DialogPage>& page);

class CharacterDialog {
public:
    explicit CharacterDialog(const zorv::LocaleStrings& strings) : strings_(strings) {}

    std::optional<DialogPageRecord> startDialog(const std::string& id);
    std::optional<DialogPageRecord> nextDialog();

    const std::string& id() const { return id_; }
    int idNum() const { return idNum_; }

private:
    const zorv::LocaleStrings& strings_;
    std::string id_;
    int idNum_ = 0;
};

}  // namespace lyrecast
