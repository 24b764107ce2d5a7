// The story overlay: one dialog of the dialog data shown as pages over the
// running scene, each a portrait beside an upper-cased text, with a more
// button that turns the page and a share button that posts the page's text.
//
// States: Idle -> (start) Opening: background and brackets slide in, the
// camera frames the focus, the dialog goes into the "REZUZE" logbook once the
// megatome is open -> Page (the more release turns the page) -> Closing
// (after the last page, or stop): the closing background plays, and when it
// ends the overlay is Idle again and raises onDone, once per story. An
// owner's stop in the middle of a story takes the page down as the end of its
// last page does (portrait, text, share and more buttons leave, and a more
// button still to come stays away), so nothing of it stays on screen.
//
// Pages: every page change shows the more button 0.5 s later (the down
// arrow on the last page); its release counts only while it is fully shown.
// A new portrait shrinks the old one out and slides in; a page with the same
// portrait (or none) keeps the portrait on screen and only fades the text.
// The shown text is upper-cased (a to z only) and cut at its first "#"
// (removeHashTag); the page's text goes to the log as well.
//
// Share button: Invisible -> (a page with text) Lowered -> (press) Raised ->
// (press) Signing in (signed out: the sign-in panel TwitterLogin opens) or
// Sharing -> Result -> 2 s later Invisible after a success, Lowered after a
// failure. Sharing posts the quote (the page's text as stored, " ", the
// locale text "HASHTAG_LYRECAST", and in Japanese " " + the picture-link base
// + the image code) through the engine's social service. While Sharing and
// Result last, presses and the more release are ignored. A post unanswered
// for 10 s shows the failure but stays pending: a late answer still shows
// its result, and the page is not posted again while it waits.
//
// Scene content (package "Storyteller"): the entities "ST_textbox",
// "ST_subject", "ST_subjectGlow", "ST_textbg", "ST_more", "ST_moreTriangle",
// "ST_tweet", "ST_tweetWaves", "ST_camFocus"; the actions named in
// Storyteller.cpp; the threads "StoryTeller_1" to "StoryTeller_5" and
// "ST_more" (made with the object) and "ST_rot" (at every start).
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/runtime/StoryOverlay.h"

namespace zorv {
class CutsceneThread;
class Engine;
class Entity;
class LocaleStrings;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravelCamera;
class TwitterPanel;

inline constexpr const char* kStorytellerPackage = "Storyteller";
inline constexpr const char* kPictureLinkBaseKey = "pictureLinkBase";
inline constexpr const char* kDefaultPictureLinkBase = "https://pictures.lyrecast.example/";
inline constexpr double kShareFallbackSeconds = 10;

struct StoryPage {
    std::string type = "SubjectPage";
    std::string dialog;        // the page's text as the dialog data holds it
    std::string subjectType;   // the portrait's sprite sheet (empty: none)
    std::string subjectState;  // the portrait's animation (empty: none)
    zorv::Value imageCode;     // nil when the page has none
};

// The pages of a dialog; one "MISSING TEXT: \"<id>\"" page for an id without pages.
std::vector<StoryPage> Storyteller_getPages(const zorv::LocaleStrings& strings, const std::string& dialogId);

// The quote a share posts: the page's text as stored, " ", the locale text
// "HASHTAG_LYRECAST", and in Japanese " " + the picture-link base + the image code.
std::string sharedQuote(zorv::Engine& engine, const std::string& text, const zorv::Value& imageCode);

// The text a page shows: a to z upper-cased, cut at the first "#" when asked.
std::string storyShownText(const std::string& dialog, bool removeHashTag);

class Storyteller : public StoryOverlay {
public:
    // cameraFocus: the entity the camera frames (empty: the hero "TU_Rezuze").
    Storyteller(Runtime& rt, std::string dialogId, TravelCamera* camera = nullptr, std::string cameraFocus = "",
                zorv::Vector3 focusOffset = {0, 64, 0});
    ~Storyteller() override;
    Storyteller(const Storyteller&) = delete;
    Storyteller& operator=(const Storyteller&) = delete;

    void start() override;
    void stop() override;
    void slideInTweetButton() override;
    void reset();
    void setDialog(const std::string& id);
    const std::string& dialogId() const { return dialogId_; }
    zorv::Vector3 getFocusOffset() const { return focusOffset_; }
    void setFocusOffset(const zorv::Vector3& offset) { focusOffset_ = offset; }

    void setPage(std::optional<StoryPage> page);
    void nextPage();
    bool hasNextPage() const { return !pages.empty(); }
    void more();

    bool active = false;
    std::optional<StoryPage> currentPage;
    std::deque<StoryPage> pages;
    bool noTwitter = false;
    bool noMore = false;
    bool forceDownArrow = false;
    bool noBg = false;
    bool removeHashTag = true;
    bool useAudio = true;
    bool twitterAnimating = false;
    zorv::Slot<void()> onNextPage;
    // Shows the more button for the current state; called without the object.
    zorv::Fn<void()> showMoreButton;

    // The sign-in panel opened by the last share press (nullptr before).
    const std::shared_ptr<TwitterPanel>& signInPanel() const { return panel_; }
    bool sharePending() const { return sharePending_; }

private:
    zorv::Entity& part(const char* name) const;
    void fitLayout();
    void wireButtons();
    void unwireButtons();
    void showText(const StoryPage& page);
    void showPortrait(const StoryPage& page);
    // The page's portrait, text, share and more buttons leave (the show of the more button is called off).
    void takeDownPage();
    void sharePress();
    void publish();
    void shareAnswered(bool success, const std::string& logLine);
    void showShareResult(bool success);
    bool tweetVisibleFor(const std::optional<StoryPage>& page) const;

    Runtime& rt_;
    std::string dialogId_;
    TravelCamera* camera_;
    std::string focus_;
    zorv::Vector3 focusOffset_;
    zorv::CutsceneThread* threads_[5];
    zorv::CutsceneThread* moreThread_;
    std::string moreSound_;
    std::string shownSheet_, shownAnimation_;
    int loopHandle_ = 0;
    bool closing_ = false;
    bool sharePending_ = false;
    bool resultSuccess_ = false;
    std::shared_ptr<TwitterPanel> panel_;
    zorv::Fn<void()> tweetSettled_, resultOver_, shareFallback_;
    zorv::Fn<void()> shareSucceeded_;
    zorv::Fn<void(const std::string&, const std::string&)> shareFailed_, shareConnectionFailed_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The story maker the screens take: overlays of this scene, framed by the camera when given.
StoryMaker storytellerMaker(Runtime& rt, TravelCamera* camera = nullptr);

// Registers "Storyteller" (std::string dialog, TravelCamera*, std::string focus, zorv::Vector3 offset).
void registerStoryteller(GameRegistry& registry);

}  // namespace lyrecast
