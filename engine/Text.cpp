/*
 * Reads a language's JSON file into two maps, texts by key and dialog pages by page id, and
 * answers lookups from them. readLanguageFile checks the whole file and builds a Loaded;
 * loadLanguage lays it over the base language's and then replaces the current maps. Page ids tie
 * loading and lookup together: pageId builds the ids under which pages are stored, and dialogPages
 * builds the same ids to walk a dialog. Malformed input throws a DataError before the current
 * texts are changed.
 */
#include "Text.h"

#include <cctype>
#include <functional>

#include "DataIndex.h"
#include "Errors.h"
#include "Json.h"

namespace zorv {

namespace {

struct Loaded {
    std::map<std::string, std::string> strings;
    std::map<std::string, DialogPage> pages;
};

// "X__n" (n a positive whole number) -> ("X", n); anything else -> (id, 0).
std::pair<std::string, int> splitPageId(const std::string& id) {
    // For "intro__12" pos is 5 and the digits build n as 1, then 12, giving ("intro", 12). The
    // last "__" counts, so "a__2__3" splits into "a__2" and 3. At most six digits are accepted,
    // which keeps n within an int.
    auto pos = id.rfind("__");
    if (pos == std::string::npos || pos == 0 || pos + 2 >= id.size() || id.size() - pos - 2 > 6) return {id, 0};
    int n = 0;
    for (std::size_t i = pos + 2; i < id.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(id[i]))) return {id, 0};
        n = n * 10 + (id[i] - '0');
    }
    // "X__0" and "X__01" stay whole ids, because pageId would not write them back the same way.
    if (n == 0 || id[pos + 2] == '0') return {id, 0};
    return {id.substr(0, pos), n};
}

std::string pageId(const std::string& base, int n) { return n == 0 ? base : base + "__" + std::to_string(n); }

// Both fields may be missing, so an empty object gives an empty SpriteRef. The caller's fault adds
// the file and dialog to each message.
SpriteRef readSprite(const nlohmann::json& j, const std::function<DataError(const std::string&)>& fault,
                     const char* field) {
    if (!j.is_object()) throw fault(std::string("\"") + field + "\" must be an object {sprite, animation}");
    SpriteRef s;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) throw fault(std::string("\"") + field + "." + k + "\" must be text");
        if (k == "sprite")
            s.sprite = v.get<std::string>();
        else if (k == "animation")
            s.animation = v.get<std::string>();
        else
            throw fault(std::string("unknown field \"") + field + "." + k + "\"");
    }
    return s;
}

DialogPage readPage(const nlohmann::json& j, const std::string& id,
                    const std::function<DataError(const std::string&)>& fault) {
    if (!j.is_object()) throw fault("a page must be an object");
    DialogPage p;
    p.id = id;
    // Fields the page leaves out keep their defaults; an unknown one is refused, so a misspelt
    // name cannot pass unnoticed.
    for (const auto& [k, v] : j.items()) {
        if (k == "speaker" || k == "text") {
            if (!v.is_string()) throw fault("\"" + k + "\" must be text");
            (k == "speaker" ? p.speaker : p.text) = v.get<std::string>();
        } else if (k == "icon") {
            p.icon = readSprite(v, fault, "icon");
        } else if (k == "portrait") {
            p.portrait = readSprite(v, fault, "portrait");
        } else if (k == "imageCode") {
            p.imageCode = valueFromJson(v);
        } else if (k == "imageId") {
            p.imageId = valueFromJson(v);
        } else {
            throw fault("unknown page field \"" + k + "\"");
        }
    }
    return p;
}

Loaded readLanguageFile(const std::string& path) {
    nlohmann::json doc = readJsonFile(path);
    auto fail = [&](const std::string& what) { return DataError("text file '" + path + "': " + what); };
    if (!doc.is_object()) throw fail("expected an object with \"strings\" and \"dialogs\"");
    Loaded out;
    // Checks the shape of both sections first, so the loops below can treat them as objects.
    for (const auto& [key, v] : doc.items()) {
        if (key != "strings" && key != "dialogs") throw fail("unexpected key '" + key + "'");
        if (!v.is_object()) throw fail("\"" + key + "\" must be an object");
    }
    if (doc.contains("strings")) {
        for (const auto& [key, v] : doc["strings"].items()) {
            if (!v.is_string()) throw fail("string '" + key + "' must be text");
            out.strings[key] = v.get<std::string>();
        }
    }
    if (doc.contains("dialogs")) {
        for (const auto& [id, v] : doc["dialogs"].items()) {
            if (id.empty()) throw fail("a dialog has an empty id");
            std::function<DataError(const std::string&)> fault = [&](const std::string& what) {
                return fail("dialog '" + id + "': " + what);
            };
            // A lone page object is handled as a list of one. The pointers refer into doc, which
            // outlives them.
            std::vector<const nlohmann::json*> pages;
            if (v.is_array()) {
                if (v.empty()) throw fault("has no pages");
                for (const auto& p : v) pages.push_back(&p);
            } else {
                pages.push_back(&v);
            }
            // An entry "intro__2" with two pages starts at 2 and fills intro__2 and intro__3. An
            // "intro" list of three pages also reaches intro__2, so having both entries is refused
            // below.
            auto [base, start] = splitPageId(id);
            for (std::size_t i = 0; i < pages.size(); ++i) {
                std::string pid = pageId(base, start + static_cast<int>(i));
                // Needed because emplace would silently keep the earlier page.
                if (out.pages.count(pid)) throw fault("page '" + pid + "' is given twice");
                out.pages.emplace(pid, readPage(*pages[i], pid, fault));
            }
        }
    }
    return out;
}

}  // namespace

LocaleStrings::LocaleStrings(DataIndex& index, EventLog* log, std::string language)
    : index_(index), log_(log), language_(std::move(language)) {
    // Without a file the language name is still kept, and getString then returns the keys
    // themselves.
    if (index_.hasLanguage(language_)) loadLanguage(language_);
}

void LocaleStrings::loadLanguage(const std::string& language) {
    // Everything is read into locals and moved to the members last, so a file that throws leaves
    // the current language and its texts intact.
    Loaded l = readLanguageFile(index_.textPath(language));
    if (language != kBaseLanguage && index_.hasLanguage(kBaseLanguage)) {
        // What the language's file leaves out reads in English.
        Loaded base = readLanguageFile(index_.textPath(kBaseLanguage));
        for (auto& [key, text] : l.strings) base.strings.insert_or_assign(key, std::move(text));
        // Pages merge one by one, not by dialog: if the language gives X and X__1 and the base
        // also has X__2, dialog X has three pages, the last in the base language.
        for (auto& [id, page] : l.pages) base.pages.insert_or_assign(id, std::move(page));
        l = std::move(base);
    }
    strings_ = std::move(l.strings);
    pages_ = std::move(l.pages);
    language_ = language;
}

void LocaleStrings::setLanguage(const std::string& language) {
    if (!index_.hasLanguage(language)) {
        std::string known;
        for (const auto& l : index_.languages()) known += (known.empty() ? "" : ", ") + l;
        throw DataError("unknown language '" + language + "' (known: " + (known.empty() ? "none" : known) + ")");
    }
    loadLanguage(language);
}

std::vector<std::string> LocaleStrings::languages() const { return index_.languages(); }

std::string LocaleStrings::getString(const std::string& key) {
    auto it = strings_.find(key);
    if (it != strings_.end()) return it->second;
    // insert reports true only for a new pair, which limits the log to one line. The set outlives
    // a language switch, so returning to a language does not report its keys again.
    if (log_ && reportedMissing_.insert(language_ + "\n" + key).second)
        log_->log("missing text '" + key + "' (" + language_ + ")");
    return key;
}

std::optional<DialogPage> LocaleStrings::dialogPage(const std::string& id) const {
    auto it = pages_.find(id);
    if (it == pages_.end()) return std::nullopt;
    return it->second;
}

std::vector<DialogPage> LocaleStrings::dialogPages(const std::string& id) const {
    std::vector<DialogPage> out;
    // n = 0 looks up the bare id. Asking for "X__1" tries X__1 and then X__1__1, so it does not
    // run on into X__2.
    for (int n = 0;; ++n) {
        auto it = pages_.find(pageId(id, n));
        if (it == pages_.end()) break;
        out.push_back(it->second);
    }
    return out;
}

}  // namespace zorv
