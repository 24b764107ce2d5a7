/*
 * Draws one book at a time through a small set of reused row boxes and lets a tapped row be
 * shared. The list's notch callbacks and refresh() both lead to drawNotch(), which rebuilds the
 * rows from the saved book and records in rows_ what each one shows. rowReleased() copies a tapped
 * row into selected_ and selectedPage_, and the share steps work from that copy, because the next
 * redraw overwrites rows_. posting_ spans a share from post() through answered() and the result
 * timer to resetShare(). start() connects the list; until open() has set a book, a redraw only
 * stores the notch.
 */
#include "game/story/LogBook.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Social.h"
#include "engine/Text.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/story/LogbookDatabase.h"
#include "game/story/Storyteller.h"
#include "game/story/TwitterLogin.h"

namespace lyrecast {

namespace {

constexpr const char* kParent = "_LogBook_Parent";
constexpr const char* kList = "_LogBook_TweetGroup";
constexpr const char* kTweet = "_LogBook_tweet";
constexpr const char* kGridButton = "_LogBook_GridButton";
constexpr const char* kMegaMenuPage = "ADVMM_MenuPageGroup";
constexpr int kPictureRows = 4;  // a picture covers its row and the three below

// Offsets from the list at which parkAll() leaves the boxes. A box that the current notch does not
// use stays there until a later redraw places it.
const zorv::Vector3 kParkedRow{1110, 1280, -50};
const zorv::Vector3 kParkedPicture{1220, 12800, -50};
const zorv::Colour kUnreadColour{255, 255, 255, 255};
const zorv::Colour kReadColour{224, 224, 224, 255};

// Indexed directly by the moon segment, so the order matters and moonIcon() has to check the range
// first.
constexpr const char* kMoonIcons[] = {"tweetIconDarkMoon",         "tweetIconCrescentWane", "tweetIconHalfWane",
                                      "tweetIconAlmostBrightWane", "tweetIconBrightMoon",   "tweetIconAlmostBrightMoon",
                                      "tweetIconHalfMoon",         "tweetIconCrescentMoon"};

// One step of the age scale: `below` is an exclusive upper limit in seconds, `key` the locale key
// for ages under it.
struct AgeBand {
    std::int64_t below;
    const char* key;
};
// Must stay in ascending order, because getDorranTimeText() takes the first band that fits.
constexpr AgeBand kAgeBands[] = {
    {180, "MOON_TIME_1"}, {1800, "MOON_TIME_2"}, {10800, "MOON_TIME_3"}, {2592000, "MOON_TIME_4"}, {31536000, "MOON_TIME_5"},
};

// Scene names count from 1 while rows_ counts from 0, so row 3 is "_LogBook_Box3" and rows_[2].
std::string rowName(const char* stem, int i) { return std::string(stem) + std::to_string(i); }

bool isAvatar(const std::string& id) {
    for (const char* a : kMegatomeAvatars)
        if (id == a) return true;
    return false;
}

}  // namespace

// Returns a locale key, not display text; drawNotch() translates it. An age of 179 seconds gives
// MOON_TIME_1 and one of 180 gives MOON_TIME_2. A saved time later than `now` makes the age
// negative and lands in the first band.
std::string getDorranTimeText(std::int64_t saved, std::int64_t now) {
    const std::int64_t age = now - saved;
    for (const AgeBand& b : kAgeBands)
        if (age < b.below) return b.key;
    // Reached from an age of 31536000 seconds upwards, where no band is left.
    return "MOON_TIME_6";
}

std::optional<std::pair<std::string, std::string>> moonIcon(int segment) {
    if (segment < 0 || segment > 7) return std::nullopt;
    return std::make_pair(std::string("adventureUI"), std::string(kMoonIcons[segment]));
}

// ---------------------------------------------------------------- construction

LogBook::LogBook(Runtime& rt) : rt_(rt) {
    // The packages come first: the row count, the entities and the actions used below are all
    // looked up in the scene.
    rt.loadPackage(kLogBookPackage);
    rt.loadPackage(kPageTransitionsPackage);
    // The number of rows is set by the scene: boxes are counted from 1 up to the first missing
    // number, so a gap in the numbering would hide the boxes after it.
    zorv::Scene& scene = rt.scene();
    while (scene.find(rowName("_LogBook_Box", numTextSlots + 1))) ++numTextSlots;
    rows_.resize(static_cast<std::size_t>(numTextSlots));
    tweetThread_ = &scene.cutscenes().createThread("_LogBook_TweetThread");
    // The width adjustment is known only at run time, so the end position of the two share button
    // actions and both ends of the scroll bar are shifted by the same amount here.
    const zorv::Platform& platform = rt.engine().platform();
    const double w = platform.widthAdjust();
    for (const char* a : {"_LogBook_fadeInTweet2", "_LogBook_fadeInTweeting2"})
        zorv::actionElement(scene.cutscenes().action(a), "offset")
            .params.set("destination", zorv::vectorValue({320 + w, 10, -7}));
    for (int i = 1; i <= numTextSlots; ++i) part(rowName("_LogBook_Box", i)).setFollow(kList, kParkedRow);
    for (int p = 1; p <= 2; ++p) part(rowName("_LogBook_PicBox", p)).setFollow(kList, kParkedPicture);
    list().setScrollBarMinPos({316 + w, 375, -60});
    list().setScrollBarMaxPos({316 + w, 42, -60});
    if (platform.scaleFactor() == 2) part(kTweet).setAnchor({0.85, 0.5, 0});
    if (platform.scaleFactor() == 1) part("_LogBook_Footer").setScale({64, 0.93, 1});
    if (isJapanese(rt.engine().locale().getLanguage())) part(kTweet).setFontScale(0.85);

    // Runs when the result has been shown long enough. The end handler is attached before the
    // fade-out starts, and it ignores the end of other actions on the thread. The label and
    // posting_ are therefore reset only once the fade-out has ended. The callback is kept as a
    // member so that the destructor can cancel the timer with it.
    resultOver_ = lifeline_.bind([this] {
        tweetThread_->onActionEnd = lifeline_.bind<void(const std::string&)>([this](const std::string& a) {
            if (a != "_LogBook_fadeOutTweet") return;
            tweetThread_->onActionEnd.clear();
            resetShare();
        });
        tweetThread_->setCurrent("_LogBook_fadeOutTweet");
    });
    // The three answer callbacks are bound once and kept, so post() can install the same ones for
    // each share and the destructor can recognise its own.
    succeeded_ = lifeline_.bind([this] {
        answered(true, "success! " + (selectedPage_ ? selectedPage_->text : std::string()));
    });
    failed_ = lifeline_.bind<void(const std::string&, const std::string&)>(
        [this](const std::string& network, const std::string& message) {
            answered(false, "request failed! " + network + " " + message);
        });
    connectionFailed_ = lifeline_.bind<void(const std::string&, const std::string&)>(
        [this](const std::string& network, const std::string& message) {
            answered(false, "connection failed! " + network + " " + message);
        });
}

LogBook::~LogBook() {
    rt_.timer().clearTimer(resultOver_);
    zorv::SocialService& social = rt_.engine().social();
    // The social service belongs to the engine, and its slots may by now hold someone else's
    // callbacks. post() installs the three together, so finding our own in the success slot is
    // taken to mean that the other two are ours as well.
    if (social.onRequestSucceeded == zorv::Slot<void()>(succeeded_)) {
        social.onRequestSucceeded.clear();
        social.onRequestFailed.clear();
        social.onConnectionFailed.clear();
    }
}

zorv::Entity& LogBook::part(const std::string& name) const { return rt_.scene().get(name); }

zorv::NotchList& LogBook::list() const { return rt_.scene().getAs<zorv::NotchList>(kList); }

// The panel is loaded at the first signed-out press, so before that there is no object to ask.
bool LogBook::signInOpen() const { return twitterSignIn && twitterSignIn->isOpen; }

void LogBook::start() {
    list().onNotch = lifeline_.bind<void(int)>([this](int n) { drawNotch(n); });
    // Passing a notch redraws the rows under the finger, so the row that was pressed may now show
    // a different entry. Forgetting the press keeps the release from selecting it.
    list().onNotchPassed = lifeline_.bind<void(int)>([this](int n) {
        pressRow_.reset();  // a drag is no tap
        drawNotch(n);
    });
    refresh();
    disableEntities();
}

void LogBook::stop() { disableEntities(); }

// ---------------------------------------------------------------- entities

void LogBook::enableEntities() {
    // Works on the entities whose name begins with "_LogBook_", so new scene parts need that
    // prefix to be switched with the page. The text alphas set below undo what disableEntities()
    // does.
    zorv::Scene& scene = rt_.scene();
    for (zorv::Entity* e : scene.entities()) {
        if (e->name().rfind("_LogBook_", 0) != 0) continue;
        for (const char* s : {"onStartFollow", "onEnableFollowAlpha", "onEnableFollowScale", "onEnableFollowColour",
                              "onEnableSprite"})
            e->emit(s);
    }
    for (int i = 1; i <= numTextSlots; ++i)
        for (const char* stem : {"_LogBook_UserText", "_LogBook_TimeText", "_LogBook_Text"}) part(rowName(stem, i)).setAlpha(1);
    part(kTweet).setAlpha(1);
    part(kGridButton).setAlpha(1);
}

void LogBook::disableEntities() {
    zorv::Scene& scene = rt_.scene();
    for (zorv::Entity* e : scene.entities()) {
        if (e->name().rfind("_LogBook_", 0) != 0) continue;
        for (const char* s : {"onStopFollow", "onDisableFollowAlpha", "onDisableFollowScale", "onDisableFollowColour",
                              "onDisableSprite"})
            e->emit(s);
    }
    for (int i = 1; i <= numTextSlots; ++i)
        for (const char* stem : {"_LogBook_UserText", "_LogBook_TimeText", "_LogBook_Text"}) part(rowName(stem, i)).setAlpha(0);
    part(kTweet).setAlpha(0);
    part(kGridButton).setAlpha(0);
}

// ---------------------------------------------------------------- opening and closing

void LogBook::open(const std::string& name) {
    zorv::Value logbook = getLogbook(rt_.engine());
    // Checked before anything is changed: an unknown name leaves the current book, its handlers
    // and the entities as they were.
    if (!logbook.get(name).isTable()) {
        rt_.log().write("log", "No book: " + name);
        return;
    }
    rt_.log().write("log", "Open: " + name);
    enableEntities();
    book = name;
    isOpen = true;
    part("_LogBook_Notification").setAlpha(0);
    // Has to follow the assignment of `book`, which refresh() reads to find the entries and the
    // scroll limit.
    refresh();
    const int pressable = std::min(numTextSlots, 5);
    for (int i = 1; i <= pressable; ++i) {
        zorv::Entity& box = part(rowName("_LogBook_Box", i));
        // A press only notes the row, height and time. Whether it was a tap is decided in
        // rowReleased(), when the same row is released.
        box.onClick = lifeline_.bind([this, i] {
            pressRow_ = i;
            pressY_ = rt_.engine().input().getControllerPosition(0).y;
            pressTime_ = rt_.currentTime();
        });
        box.onClickUp = lifeline_.bind([this, i] { rowReleased(i); });
    }
    if (isJapanese(rt_.engine().locale().getLanguage())) {
        for (int i = 1; i <= numTextSlots; ++i) {
            part(rowName("_LogBook_Text", i)).setFontScale(0.8);
            part(rowName("_LogBook_UserText", i)).setFontScale(0.75);
            part(rowName("_LogBook_TimeText", i)).setFontScale(0.5);
        }
    }
    part(kTweet).onClickUp = lifeline_.bind([this] { sharePressed(); });
    part(kGridButton).onClickUp = lifeline_.bind([this] { close(); });
}

void LogBook::close(const zorv::Fn<void()>& callback) {
    zorv::Value entry = getLogbook(rt_.engine()).get(book);
    // Closing counts as having read the book: with a count of 0, unread() no longer holds for
    // entries from 5 on.
    if (entry.isTable()) entry.set("newNotifications", 0);
    for (int i = 1; i <= numTextSlots; ++i) {
        zorv::Entity& box = part(rowName("_LogBook_Box", i));
        box.onClick.clear();
        box.onClickUp.clear();
    }
    part(kTweet).onClickUp.clear();
    part(kGridButton).onClickUp.clear();
    // Takes away the scroll range while the page leaves; the refresh() in open() works it out
    // again.
    list().setMinNotch(0);
    isOpen = false;
    pressRow_.reset();
    if (callback) {
        zorv::CutsceneThread& t = rt_.scene().cutscenes().createThread("LOGBOOK_Thread");
        const zorv::Fn<void()> cb = callback;
        // The entities have to stay enabled while they fade, so they are switched off when the
        // transition's thread dies, and the caller's callback runs after that. Without a callback
        // this function leaves them enabled, and stop() is what disables them.
        t.onDead = lifeline_.bind([this, cb] {
            disableEntities();
            cb();
        });
        PageTransition(rt_, kParent, kMegaMenuPage, "Fade", &t);
    } else {
        PageTransition(rt_, kParent, kMegaMenuPage, "Fade");
    }
}

void LogBook::refresh() {
    zorv::NotchList& l = list();
    zorv::Value entries = book.empty() ? zorv::Value() : getLogbook(rt_.engine()).get(book).get("entries");
    const int n = entries.isTable() ? static_cast<int>(entries.asTable().list.size()) : 0;
    // With six rows, 12 entries give -(12 - 5) = -7, and at that notch row 5 shows entry 12. Five
    // entries or fewer give 0, so the list does not scroll.
    l.setMinNotch(!book.empty() && n > numTextSlots - 2 ? -(n - (numTextSlots - 1)) : 0);
    drawNotch(0);
    l.snapToNotch(0);
}

// A missing count reads as 0. With 2 new entries the limit is 7, so entries 5 and 6 are bright,
// the first two after a picture and its three fillers. Entries 1 to 4 pass whatever the count.
bool LogBook::unread(int entry) const {
    const double fresh = getLogbook(rt_.engine()).get(book).get("newNotifications").numberOr(0);
    return entry < 5 + fresh;
}

// ---------------------------------------------------------------- drawing

void LogBook::parkAll() {
    for (int p = 1; p <= 2; ++p) {
        zorv::Entity& box = part(rowName("_LogBook_PicBox", p));
        box.setAlpha(0);
        box.setFollowOffset(kParkedPicture);
    }
    for (int i = 1; i <= numTextSlots; ++i) part(rowName("_LogBook_Box", i)).setFollowOffset(kParkedRow);
    part(kTweet).setFollow("_LogBook_PicBox2", part(kTweet).getFollowOffset());
}

// The offset depends on the entry, not on the row: entry 7 lies at 6 * 80 = 480 whichever box
// draws it, and the list that the box follows brings it into view.
void LogBook::placeRow(int row, int entry, bool picture) {
    zorv::Entity& box = part(rowName("_LogBook_Box", row));
    box.setAlpha(1);
    box.setFollowOffset({0, (entry - 1) * kRowHeight, picture ? 0.0 : -2.0});
    box.setColour(unread(entry) ? kUnreadColour : kReadColour);
}

void LogBook::drawPicture(int pictureSlot, int entry, const DialogPageRecord& page) {
    zorv::Entity& box = part(rowName("_LogBook_PicBox", pictureSlot));
    box.setAlpha(1);
    box.setFollowOffset({0, (entry - 1) * kRowHeight, 0});
    part(rowName("_LogBook_Pic", pictureSlot)).setAnimation(page.portraitSprite, page.portraitAnimation);
}

// Hides the row boxes behind a picture and clears their records, so a tap there finds no page. The
// range is cut at the last row: from row 5 of six, only rows 5 and 6 are covered.
void LogBook::coverRows(int from) {
    for (int r = from; r < from + kPictureRows && r <= numTextSlots; ++r) {
        part(rowName("_LogBook_Box", r)).setAlpha(0);
        rows_[static_cast<std::size_t>(r - 1)] = Row{};
    }
}

void LogBook::drawNotch(int n) {
    notch = n;
    if (book.empty()) return;
    zorv::Value record = getLogbook(rt_.engine()).get(book);
    if (!record.isTable()) return;
    const zorv::Table& entries = record.get("entries").asTable();
    const zorv::Value moons = record.get("moon");
    const zorv::Value times = record.get("timestamps");
    // Notches run downwards from 0, so at notch -2 k is 2 and row 1 shows entry 3.
    const int k = -n;
    parkAll();
    for (Row& r : rows_) r = Row{};
    CharacterDialog dialog(rt_.engine().locale());
    zorv::LocaleStrings& locale = rt_.engine().locale();
    const std::int64_t now = rt_.engine().platform().deviceTime();
    int picture = 1;
    for (int i = 1; i <= numTextSlots; ++i) {
        const int entry = k + i;
        // Rows beyond the end of the book stay parked with an empty record.
        if (entry < 1 || entry > static_cast<int>(entries.list.size())) break;
        const zorv::Value& id = entries.list[static_cast<std::size_t>(entry - 1)];
        Row& row = rows_[static_cast<std::size_t>(i - 1)];
        // The moon and time lists are asked by the entry number, counted from 1, while
        // entries.list is indexed from 0.
        const zorv::Value moon = moons.get(static_cast<std::size_t>(entry));
        const zorv::Value time = times.get(static_cast<std::size_t>(entry));
        auto showMoon = [&](int r) {
            zorv::Entity& icon = part(rowName("_LogBook_Avatar", r));
            // Entries older than the moon list show no moon.
            const auto m = moon.isNumber() ? moonIcon(static_cast<int>(moon.asNumber())) : std::nullopt;
            if (m) {
                icon.setAnimation(m->first, m->second);
                icon.setAlpha(1);
            } else {
                icon.setAlpha(0);
            }
        };
        // Entries that are not strings hold the space under a picture. Below row 1 there is
        // nothing to do, since the picture's own row or row 1 has already covered them.
        if (!id.isString()) {  // a filler
            if (i != 1) continue;
            // The picture above the window, at its own place.
            int m = entry - 1;
            while (m >= 1 && !entries.list[static_cast<std::size_t>(m - 1)].isString()) --m;
            if (m < 1) continue;
            const auto page = dialog.startDialog(entries.list[static_cast<std::size_t>(m - 1)].asString());
            if (page) drawPicture(picture++, m, *page);
            // Covers four rows even when fewer fillers are left. At notch -2 rows 1 and 2 hold
            // fillers 3 and 4, and rows 3 and 4 are hidden too, but the loop reaches those later
            // and placeRow() shows them again. Covering after the loop would lose them.
            coverRows(1);
            continue;
        }
        const auto page = dialog.startDialog(id.asString());
        if (!page) {
            placeRow(i, entry, false);
            row.entry = entry;
            for (const char* stem : {"_LogBook_UserText", "_LogBook_Text", "_LogBook_TimeText"})
                part(rowName(stem, i)).setText("");
            showMoon(i);
            if (selected_ && *selected_ == entry) part(kTweet).setFollow(rowName("_LogBook_Box", i), part(kTweet).getFollowOffset());
            continue;
        }
        // Both conditions are needed: a picture id whose page names a speaker is drawn as an
        // ordinary text row.
        if (page->user.empty() && isAvatar(id.asString())) {
            // There are only two picture boxes; a further picture still covers its rows but is not
            // drawn.
            if (picture <= 2) drawPicture(picture++, entry, *page);
            coverRows(i);
            continue;
        }
        row.page = page;
        row.entry = entry;
        // parkAll() has just moved the share button away, so it is tied again to whichever row now
        // shows the selected entry.
        if (selected_ && *selected_ == entry) part(kTweet).setFollow(rowName("_LogBook_Box", i), part(kTweet).getFollowOffset());
        placeRow(i, entry, false);
        part(rowName("_LogBook_UserText", i)).setText(locale.getString(page->user));
        part(rowName("_LogBook_Text", i)).setText(removeHashTag(page->text));
        part(rowName("_LogBook_TimeText", i))
            .setText(time.isNumber()
                         ? locale.getString(getDorranTimeText(static_cast<std::int64_t>(time.asNumber()), now))
                         : std::string());
        if (!page->iconSprite.empty() && !page->iconAnimation.empty()) {
            zorv::Entity& icon = part(rowName("_LogBook_Avatar", i));
            icon.setAnimation(page->iconSprite, page->iconAnimation);
            icon.setAlpha(1);
        } else {
            showMoon(i);
        }
    }
}

// ---------------------------------------------------------------- selecting and sharing

void LogBook::rowReleased(int row) {
    // A release counts only on the row that was pressed; on another row it leaves the press as it
    // was.
    if (!pressRow_ || *pressRow_ != row) return;
    pressRow_.reset();
    const double y = rt_.engine().input().getControllerPosition(0).y;
    // Both limits are inclusive: exactly 0.25 seconds or exactly 4 units is still a tap.
    if (rt_.currentTime() - pressTime_ > kTapSeconds || std::abs(y - pressY_) > kTapMove) return;
    if (!rt_.engine().social().useTwitter()) return;
    const Row& r = rows_[static_cast<std::size_t>(row - 1)];
    if (!r.page) return;  // a blank row keeps no page to share
    part(kTweet).setFollow(rowName("_LogBook_Box", row), part(kTweet).getFollowOffset());
    selected_ = r.entry;
    selectedPage_ = r.page;
    tweetThread_->setCurrent("_LogBook_fadeInTweet");
    rt_.engine().audio().playEvent("QOV/UI/tweetThisButtonAppears");
}

void LogBook::sharePressed() {
    zorv::Engine& engine = rt_.engine();
    // The alpha must be exactly 1, so a button that is still fading does not react. posting_ also
    // stays set while the result is shown, which keeps presses out until resetShare().
    if (posting_ || !engine.social().useTwitter() || part(kTweet).getAlpha() != 1 || !selectedPage_) return;
    engine.audio().playEvent("QOV/Gourd/pressTweetThisButton");
    if (engine.social().isLoggedInSocial()) {
        post();
        return;
    }
    if (!twitterSignIn) twitterSignIn = rt_.loadObject<TwitterPanel>("TwitterLoginPortrait", false);
    // Clears itself before posting, so one sign-in leads to one post and a later success of the
    // same panel does not share again.
    twitterSignIn->onSuccess = lifeline_.bind([this] {
        twitterSignIn->onSuccess.clear();
        post();
    });
    twitterSignIn->start();
}

void LogBook::post() {
    // Checked again because the sign-in path arrives here some time after sharePressed() made its
    // own checks.
    if (posting_ || !selectedPage_) return;
    posting_ = true;
    zorv::Engine& engine = rt_.engine();
    tweetThread_->setCurrent("_LogBook_fadeInTweeting");
    part(kTweet).setText(engine.locale().getString("TWITTER_TWEETING"));
    zorv::SocialService& social = engine.social();
    // Installed before publishSocial(), so that an answer arriving during the call is not missed.
    social.onRequestSucceeded = succeeded_;
    social.onRequestFailed = failed_;
    social.onConnectionFailed = connectionFailed_;
    const std::string quote = sharedQuote(engine, selectedPage_->text, selectedPage_->imageCode);
    rt_.log().write("log", "TWEET: " + quote);
    social.publishSocial(quote);
}

void LogBook::answered(bool success, const std::string& logLine) {
    zorv::SocialService& social = rt_.engine().social();
    // The first answer removes all three callbacks, so one post has one result and starts one
    // timer. posting_ stays true here, because the result is still on the button.
    social.onRequestSucceeded.clear();
    social.onRequestFailed.clear();
    social.onConnectionFailed.clear();
    rt_.log().write("log", logLine);
    part(kTweet).setText(rt_.engine().locale().getString(success ? "TWITTER_SUCCESS" : "TWITTER_FAILED"));
    rt_.timer().setTimeout(resultOver_, kResultSeconds);
}

void LogBook::resetShare() {
    part(kTweet).setText(rt_.engine().locale().getString("TWITTER_TWEET"));
    posting_ = false;
}

void registerLogBook(GameRegistry& registry) {
    // The registry receives a factory, so the packages are loaded when a LogBook is built, not at
    // registration.
    registry.addPackage<LogBook>(kLogBookPackage, [](Runtime& rt) { return std::make_shared<LogBook>(rt); });
}

}  // namespace lyrecast
