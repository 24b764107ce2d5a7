// Locale strings and dialog pages, from data/text/<language>.json:
//   { "strings": { key: text, ... },
//     "dialogs": { id: [page, ...], ... } }
// A page: { "speaker": locale key ("" for a picture page), "text": ...,
//           "icon": {"sprite", "animation"}, "portrait": {"sprite", "animation"},
//           "imageCode": any, "imageId": any }   (all optional)
// Dialog X has the pages X, X__1, X__2, ...: an entry's list places its pages
// under those ids, and a data file may also hold X__1, X__2 as entries of their
// own (an entry "X__n" places its pages at X__n, X__(n+1), ...). Two entries
// giving the same page id are a DataError naming the file and the id.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Log.h"
#include "Value.h"

namespace zorv {

class DataIndex;

struct SpriteRef {
    std::string sprite;
    std::string animation;
    bool empty() const { return sprite.empty() && animation.empty(); }
    // The engine's text form "sprite/animation" ("sprite" alone without animation).
    std::string text() const { return animation.empty() ? sprite : sprite + "/" + animation; }
};

struct DialogPage {
    std::string id;       // the page id: X, X__1, X__2, ...
    std::string speaker;  // locale key; empty for a picture page
    std::string text;
    SpriteRef icon;
    SpriteRef portrait;
    Value imageCode;      // nil when absent
    Value imageId;        // nil when absent
};

// The language whose texts stand in for those another language's file lacks.
inline constexpr const char* kBaseLanguage = "en";

class LocaleStrings {
public:
    // Loads the language given when the data has it (a broken file is a
    // DataError); with no such file there are no texts. Missing keys are
    // reported on the log's "log" channel, once per key and language.
    explicit LocaleStrings(DataIndex& index, EventLog* log = nullptr, std::string language = "en");

    // The text of a key in the current language. A language other than
    // kBaseLanguage reads the base language's text (and dialog pages) for what
    // its own file leaves out; a key neither has gives the key itself.
    std::string getString(const std::string& key);
    bool hasString(const std::string& key) const { return strings_.count(key) != 0; }

    const std::string& getLanguage() const { return language_; }
    // Unknown language: DataError naming it (the current language stays).
    void setLanguage(const std::string& language);
    std::vector<std::string> languages() const;

    // Whether a page of that id exists (so "X__1" is a dialog of its own too).
    bool hasDialog(const std::string& id) const { return pages_.count(id) != 0; }
    std::optional<DialogPage> dialogPage(const std::string& id) const;
    // The pages of dialog X: X, X__1, X__2, ... up to the first missing one.
    // Empty when there is no dialog X.
    std::vector<DialogPage> dialogPages(const std::string& id) const;

private:
    void loadLanguage(const std::string& language);

    DataIndex& index_;
    EventLog* log_;
    std::string language_;
    std::map<std::string, std::string> strings_;
    std::map<std::string, DialogPage> pages_;
    std::set<std::string> reportedMissing_;
};

}  // namespace zorv
