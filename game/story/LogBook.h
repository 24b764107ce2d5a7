// The logbook view: one book of the logbook shown as a scrolling list. The
// book's picture stands at the top, then its entries, newest first, one row
// each with the speaker's name, the entry's text (cut at its first "#"), its
// age in words and an icon (the page's own icon, else the moon at which the
// entry was written). Unread entries are drawn brighter.
//
// Rows. The list (`_LogBook_TweetGroup`, a notch list) moves in notches of
// one 80-unit row; notch 0 shows entries 1 to 6, notch -k entries k+1 to
// k+6. A book of N entries scrolls down to -(N - 5) when N > 4, so its last
// entry can reach the fifth row. Every notch reached or passed redraws the
// six rows: a picture entry covers its row and the three fillers below; a
// filler in row 1 draws the picture above the window at its own place.
//
// Selecting and sharing. A release on rows 1 to 5 within 0.25 s of its press,
// moved by at most 4 units and crossed by no notch, selects the row: the
// share button comes in beside it. The share button's states:
//   away -> (row selected) ready -> (press) posting -> (the first result)
//   result, 2 s -> away, its text reset
// A press while signed out opens the portrait sign-in panel first and posts
// once it succeeds. A post waits for its result as long as it takes; while it
// waits, presses do nothing and no second post starts. Sharing needs the
// device's social service (useTwitter); without it rows cannot be selected.
//
// Entries saved before the moon and the time were kept have no age and no
// moon icon; an entry whose id has no dialog page is drawn blank and keeps no
// page, so it cannot be shared.
//
// Scene content: the package "LogBook" (data/packages/LogBook.json): the
// entities named in LogBook.cpp and the actions "_LogBook_fadeInTweet",
// "_LogBook_fadeInTweeting" and "_LogBook_fadeOutTweet", played on the
// thread "_LogBook_TweetThread".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/CharacterDialog.h"

namespace zorv {
class CutsceneThread;
class Entity;
class NotchList;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class TwitterPanel;

inline constexpr const char* kLogBookPackage = "LogBook";

// The picture entries of the books.
inline constexpr const char* kMegatomeAvatars[] = {"GIRL_AVATAR", "DOG_AVATAR", "ARCHETYPE_AVATAR", "REZUZE_AVATAR",
                                                   "DEDARUVA_AVATAR"};

// The age text of an entry saved at `saved` (seconds since the epoch) seen at `now`.
std::string getDorranTimeText(std::int64_t saved, std::int64_t now);
// The moon icon of a segment: the sheet "adventureUI" and its animation; none outside 0 to 7.
std::optional<std::pair<std::string, std::string>> moonIcon(int segment);

class LogBook {
public:
    static constexpr double kRowHeight = 80;
    static constexpr double kTapSeconds = 0.25;
    static constexpr double kTapMove = 4;
    static constexpr double kResultSeconds = 2;

    explicit LogBook(Runtime& rt);
    ~LogBook();
    LogBook(const LogBook&) = delete;
    LogBook& operator=(const LogBook&) = delete;

    void start();
    void stop();
    void open(const std::string& book);
    void close(const zorv::Fn<void()>& callback = {});
    void refresh();
    void drawNotch(int notch);
    void enableEntities();
    void disableEntities();

    int numTextSlots = 0;
    std::string book;
    bool isOpen = false;
    int notch = 0;
    std::shared_ptr<TwitterPanel> twitterSignIn;
    bool signInOpen() const;

    // What the rows show (for tests and tools): the entry each row draws, 0 for none.
    int rowEntry(int row) const { return rows_[static_cast<std::size_t>(row - 1)].entry; }
    std::optional<int> selectedEntry() const { return selected_; }
    bool posting() const { return posting_; }

private:
    struct Row {
        std::optional<DialogPageRecord> page;
        int entry = 0;
    };
    zorv::Entity& part(const std::string& name) const;
    zorv::NotchList& list() const;
    void parkAll();
    void placeRow(int row, int entry, bool picture);
    void drawPicture(int pictureSlot, int entry, const DialogPageRecord& page);
    void coverRows(int from);
    void rowReleased(int row);
    void sharePressed();
    void post();
    void answered(bool success, const std::string& logLine);
    void resetShare();
    bool unread(int entry) const;

    Runtime& rt_;
    zorv::CutsceneThread* tweetThread_;
    std::vector<Row> rows_;
    std::optional<int> selected_;
    std::optional<DialogPageRecord> selectedPage_;
    std::optional<int> pressRow_;
    double pressY_ = 0, pressTime_ = 0;
    bool posting_ = false;
    zorv::Fn<void()> resultOver_, succeeded_;
    zorv::Fn<void(const std::string&, const std::string&)> failed_, connectionFailed_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "LogBook" (no arguments).
void registerLogBook(GameRegistry& registry);

}  // namespace lyrecast
