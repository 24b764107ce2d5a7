/*
 * Plays a dialog as pages by chaining cutscene actions: when a thread's action ends, its onDead
 * routine starts the next step. start fills the page queue and plays the opening, nextPage takes
 * pages from the queue, setPage animates the change, and an empty page leads to stop, whose last
 * routine raises onDone. The share button runs beside this on its own thread, from sharePress
 * through publish and the social service's answer to showShareResult. The flags active, closing_,
 * sharePending_ and twitterAnimating decide which late routines and presses still count.
 */
#include "game/story/Storyteller.h"

#include <cctype>

#include "engine/Audio.h"
#include "engine/Config.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Social.h"
#include "engine/Text.h"
#include "game/hero/TravelCamera.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CharacterDialog.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/runtime/Statistics.h"
#include "game/story/LogbookDatabase.h"
#include "game/story/TwitterLogin.h"

namespace lyrecast {

namespace {

constexpr const char* kHeroEntity = "TU_Rezuze";
constexpr const char* kDialogLoop = "QOV/other/misc/NPCdialogloop";
constexpr double kMoreDelay = 0.5;
constexpr double kTweetSettle = 0.5;
constexpr double kResultSeconds = 2;

// One row of the portrait table. showPortrait compares the animation with a lower-cased name, so a
// row written with capitals would not match.
struct PortraitLook {
    const char* animation;  // lower case; nullptr: any other
    double scale;
    zorv::Colour colour;
    const char* filter;
    zorv::Colour glow;
};

// The portrait's look by its animation's name; the last row is the default.
const PortraitLook kPortraitLooks[] = {
    {"triangle", 0.2, {252, 255, 155, 255}, "LINEAR", {252, 255, 155, 128}},
    {"trifecta", 0.3, {255, 255, 255, 255}, "LINEAR", {255, 255, 255, 128}},
    {"mooncrescent", 0.5, {255, 255, 255, 255}, "LINEAR", {255, 255, 255, 0}},
    {nullptr, 1, {255, 255, 255, 255}, "NEAREST", {255, 255, 255, 128}},
};

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

StoryPage pageOf(const DialogPageRecord& r) {
    StoryPage p;
    p.dialog = r.text;
    p.subjectType = r.portraitSprite;
    p.subjectState = r.portraitAnimation;
    p.imageCode = r.imageCode;
    return p;
}

// Points the move of an action at a destination (for this scene's plays).
void moveDestination(Runtime& rt, const char* action, const zorv::Vector3& to) {
    zorv::ActionData& a = rt.scene().cutscenes().action(action);
    zorv::actionElement(a, "move").params.set("destination", zorv::vectorValue(to));
}

}  // namespace

// The result has at least one page, so a story with an unknown id still opens, shows the id on
// screen and closes in the usual way.
std::vector<StoryPage> Storyteller_getPages(const zorv::LocaleStrings& strings, const std::string& dialogId) {
    CharacterDialog dialog(strings);
    std::vector<StoryPage> pages;
    for (auto r = dialog.startDialog(dialogId); r; r = dialog.nextDialog()) pages.push_back(pageOf(*r));
    if (pages.empty()) {
        StoryPage missing;
        missing.dialog = "MISSING TEXT: \"" + dialogId + "\"";
        pages.push_back(missing);
    }
    return pages;
}

std::string sharedQuote(zorv::Engine& engine, const std::string& text, const zorv::Value& code) {
    std::string quote = text + " " + engine.locale().getString("HASHTAG_LYRECAST");
    // The link is added only for a code that is a non-empty string. The default base is given
    // twice: once for a key that is not set and once for a value that is not a string.
    if (isJapanese(engine.locale().getLanguage()) && code.isString() && !code.asString().empty())
        quote += " " + engine.config().get(kPictureLinkBaseKey, kDefaultPictureLinkBase).stringOr(kDefaultPictureLinkBase) +
                 code.asString();
    return quote;
}

std::string storyShownText(const std::string& dialog, bool cutHashTag) {
    std::string shown = dialog;
    // Only the bytes of a to z change, so the bytes of accented or Japanese characters in UTF-8
    // text stay whole.
    for (char& c : shown)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return cutHashTag ? lyrecast::removeHashTag(shown) : shown;
}

Storyteller::Storyteller(Runtime& rt, std::string dialogId, TravelCamera* camera, std::string cameraFocus,
                         zorv::Vector3 focusOffset)
    : rt_(rt),
      dialogId_(std::move(dialogId)),
      camera_(camera),
      focus_(cameraFocus.empty() ? std::string(kHeroEntity) : std::move(cameraFocus)),
      focusOffset_(focusOffset) {
    rt.loadPackage(kStorytellerPackage);
    zorv::CutsceneManager& cutscenes = rt.scene().cutscenes();
    // The threads have fixed roles: 0 plays the opening and the portrait, 1 the text, 2 the
    // closing background, 3 the share button and 4 the closing brackets. Index 0 is the thread
    // named "StoryTeller_1".
    for (int i = 0; i < 5; ++i) threads_[i] = &cutscenes.createThread("StoryTeller_" + std::to_string(i + 1));
    moreThread_ = &cutscenes.createThread("ST_more");
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.loadSounds("QOV/UI");
    audio.loadSounds("QOV/other");
    if (isJapanese(rt.engine().locale().getLanguage())) {
        part("ST_textbox").setPosition({100, 240, -5});
        zorv::Entity& tweet = part("ST_tweet");
        tweet.setAnchor({0.92, 0.55, 0});
        tweet.setFontScale(0.9);
    }
    // Runs from the timer after a page change, when the shown page has already left the queue, so
    // an empty queue means that the last page is on screen. With noMore the arrow and the sound
    // are still set, but the button does not fade in.
    showMoreButton = lifeline_.bind([this] {
        const bool last = pages.empty() || forceDownArrow;
        if (last) part("ST_moreTriangle").setRotation(0);
        moreSound_ = last ? "QOV/UI/playButtonDown" : "QOV/UI/playButtonNormal";
        if (!noMore) moreThread_->setCurrent("ST_fadeInMore");
    });
    tweetSettled_ = lifeline_.bind([this] { twitterAnimating = false; });
    resultOver_ = lifeline_.bind([this] {
        zorv::CutsceneThread& t4 = *threads_[3];
        t4.setCurrent(resultSuccess_ ? "ST_fadeOutTweet" : "ST_slideOutTweet");
        // The label goes back to its normal text only after the button has left the screen. The
        // buttons are wired again only if the story still runs, because the result can outlast it.
        t4.onDead = lifeline_.bind([this, &t4] {
            t4.onDead.clear();
            part("ST_tweet").setText(rt_.engine().locale().getString("TWITTER_TWEET"));
            if (active && !closing_) wireButtons();
        });
    });
    // sharePending_ stays true here, so the page cannot be posted a second time while the first
    // answer is still open.
    shareFallback_ = lifeline_.bind([this] {
        if (sharePending_) showShareResult(false);
    });
    shareSucceeded_ = lifeline_.bind([this] { shareAnswered(true, "success!"); });
    shareFailed_ = lifeline_.bind<void(const std::string&, const std::string&)>(
        [this](const std::string& network, const std::string& message) {
            shareAnswered(false, "request failed! " + network + " " + message);
        });
    shareConnectionFailed_ = lifeline_.bind<void(const std::string&, const std::string&)>(
        [this](const std::string& network, const std::string& message) {
            shareAnswered(false, "connection failed! " + network + " " + message);
        });
    reset();
}

Storyteller::~Storyteller() {
    zorv::SocialService& social = rt_.engine().social();
    // The slots belong to the engine's service and may hold the routines of another overlay by
    // now, so each is cleared only if it still holds this object's own.
    if (social.onRequestSucceeded.routine() == shareSucceeded_) social.onRequestSucceeded.clear();
    if (social.onRequestFailed.routine() == shareFailed_) social.onRequestFailed.clear();
    if (social.onConnectionFailed.routine() == shareConnectionFailed_) social.onConnectionFailed.clear();
    for (const auto& f : {showMoreButton, tweetSettled_, resultOver_, shareFallback_}) rt_.timer().clearTimer(f);
    if (loopHandle_) rt_.engine().audio().stopEvent(loopHandle_);
    // The panel is shared and can live on after this object, so its callbacks are taken out.
    if (panel_) {
        panel_->onSuccess.clear();
        panel_->onDone.clear();
    }
}

zorv::Entity& Storyteller::part(const char* name) const { return rt_.scene().get(name); }

// Reads the pages again each time, because nextPage removes them from the queue; a second start
// would otherwise find it empty. It leaves closing_ and the cutscene threads as they are.
void Storyteller::reset() {
    active = false;
    currentPage.reset();
    const bool social = rt_.engine().social().useTwitter();
    part("ST_tweet").setAlpha(social ? 1 : 0);
    rt_.log().log(social ? "useTwitter = true" : "useTwitter = false");
    pages.clear();
    for (auto& p : Storyteller_getPages(rt_.engine().locale(), dialogId_)) pages.push_back(std::move(p));
}

// Also clears active and the current page without playing a closing, so call it while no story
// runs.
void Storyteller::setDialog(const std::string& id) {
    dialogId_ = id;
    reset();
}

// Fits the layout to the screen before the actions play. With a height adjust of 32 the raised
// share button ends at y -32, the lowered one at -128, the more button sits at 96 and the text
// background is 17.1 wide in scale. sharePress compares against the raised position, so the two
// must change together.
void Storyteller::fitLayout() {
    const zorv::Platform& platform = rt_.engine().platform();
    const double wa = platform.widthAdjust(), ha = platform.heightAdjust();
    part("ST_subject").setPosition({52 - wa / 2, 240, -5});
    moveDestination(rt_, "ST_fadeInTweet", {48, -96 - ha, -5});
    moveDestination(rt_, "ST_slideOutTweet", {48, -96 - ha, -5});
    moveDestination(rt_, "ST_slideInTweet", {48, -ha, -5});
    moveDestination(rt_, "ST_slideInTweeting", {48, -ha, -5});
    part("ST_textbg").setScale({16.1 + ha / 32, 2, 1});
    part("ST_more").setPosition({260, 128 - ha, 0});
    part("ST_moreTriangle").setPosition({260, 128 - ha, 0});
}

void Storyteller::start() {
    // A story started while one runs: its dialog loop and closing go first.
    if (loopHandle_) {
        rt_.engine().audio().stopEvent(loopHandle_);
        loopHandle_ = 0;
    }
    // The old closing routine would set active to false and raise onDone in the middle of the new
    // story.
    if (active) threads_[2]->onDead.clear();
    closing_ = false;
    reset();
    rt_.log().log("Starting story: " + dialogId_);
    fitLayout();
    rt_.scene().cutscenes().createThread("ST_rot").setCurrent("rotSubjectRing");
    part("ST_moreTriangle").setRotation(-90);
    zorv::CutsceneThread& t1 = *threads_[0];
    t1.setCurrent(noBg ? "ST_noBg" : "ST_slideInBg");
    // The opening is a chain: background, then brackets, then the first page. Each link checks
    // that the story was not stopped in the meantime, so a stop during the opening shows no page.
    t1.onDead = lifeline_.bind([this, &t1] {
        if (!active || closing_) {
            t1.onDead.clear();
            return;
        }
        wireButtons();
        t1.setCurrent("ST_slideOutLBracket");
        t1.addCurrent("ST_slideOutRBracket");
        t1.onDead = lifeline_.bind([this, &t1] {
            t1.onDead.clear();
            if (active && !closing_) nextPage();
        });
    });
    zorv::Entity* focus = rt_.scene().find(focus_);
    if (focus && camera_) {
        zorv::Entity& camFocus = part("ST_camFocus");
        // The focus position is read once here, and the camera frames this helper entity, not the
        // focus itself.
        camFocus.setPosition(focus->worldPosition() + focusOffset_);
        camera_->startCinemaMode(&camFocus, false, false);
        camera_->setZoom(2);
    }
    active = true;
    const std::string& scene = rt_.scene().name();
    // Stored without notifying, so reading a story does not raise the counts of new entries. A
    // repeated start adds nothing, since the logbook refuses an id it holds.
    if (getStats(rt_)->canOpenMegatome() && scene != "archetype" && scene != "credits")
        addLogBookEntry(rt_.engine(), "REZUZE", dialogId_, false);
    if (useAudio) {
        zorv::AudioDriver& audio = rt_.engine().audio();
        audio.playEvent("QOV/UI/dialogStart");
        loopHandle_ = audio.playEvent(kDialogLoop);
    }
}

void Storyteller::wireButtons() {
    zorv::Entity& more = part("ST_more");
    more.onClick = lifeline_.bind([this] {
        if (!moreSound_.empty()) rt_.engine().audio().playEvent(moreSound_);
    });
    more.onClickUp = lifeline_.bind([this] {
        // Alpha is exactly 1 only when the fade is complete, so a release during a fade does not
        // turn the page.
        if (part("ST_more").getAlpha() == 1) this->more();
    });
    part("ST_tweet").onClick = lifeline_.bind([this] { sharePress(); });
}

void Storyteller::unwireButtons() {
    zorv::Entity& more = part("ST_more");
    more.onClick.clear();
    more.onClickUp.clear();
    part("ST_tweet").onClick.clear();
}

// onNextPage runs before the queue is tested, so a listener can still change the pages. When more
// finds the queue empty it calls setPage directly, and the listener is not told of the end.
void Storyteller::nextPage() {
    safeCall(onNextPage);
    if (pages.empty()) {
        setPage(std::nullopt);
        return;
    }
    StoryPage page = std::move(pages.front());
    pages.pop_front();
    setPage(std::move(page));
}

void Storyteller::showText(const StoryPage& page) {
    part("ST_textbox").setText(storyShownText(page.dialog, removeHashTag));
    rt_.log().log(page.dialog);
}

void Storyteller::showPortrait(const StoryPage& page) {
    zorv::Entity& subject = part("ST_subject");
    subject.setAnimation(page.subjectType, page.subjectState);
    // setPage compares the next page with these two to decide whether the portrait has to change.
    shownSheet_ = page.subjectType;
    shownAnimation_ = page.subjectState;
    const std::string name = lower(page.subjectState);
    // Starts at the default row and replaces it on a match: "Triangle" becomes "triangle" and
    // takes scale 0.2, while an unlisted name keeps scale 1.
    const PortraitLook* look = &kPortraitLooks[std::size(kPortraitLooks) - 1];
    for (const auto& row : kPortraitLooks)
        if (row.animation && name == row.animation) look = &row;
    subject.setScale({look->scale, look->scale, 0});
    subject.setColour(look->colour);
    subject.setFilter(look->filter);
    part("ST_subjectGlow").setColour(look->glow);
}

// Handles three changes: the first page slides in at once, a later page waits for the old one to
// leave, and no page takes the current one down and ends the story.
void Storyteller::setPage(std::optional<StoryPage> page) {
    zorv::CutsceneThread& t1 = *threads_[0];
    zorv::CutsceneThread& t2 = *threads_[1];
    zorv::CutsceneThread& t4 = *threads_[3];
    if (page) rt_.timer().setTimeout(showMoreButton, kMoreDelay);
    if (page && !currentPage) {
        showText(*page);
        if (!page->subjectState.empty()) {
            showPortrait(*page);
            t1.onDead.clear();
            t1.setCurrent("ST_slideInSubject");
        }
        t2.onDead.clear();
        t2.setCurrent("ST_fadeInText");
    } else if (page && currentPage) {
        // A page without a portrait of its own keeps the one on screen.
        const bool newPortrait = !page->subjectState.empty() &&
                                 (page->subjectType != shownSheet_ || page->subjectState != shownAnimation_);
        if (newPortrait) {
            t1.setCurrent("ST_shrinkOutSubject");
            // The routine keeps its own copy of the page, because it runs after the shrink has
            // ended, when the argument no longer exists.
            t1.onDead = lifeline_.bind([this, &t1, next = *page] {
                t1.onDead.clear();
                showPortrait(next);
                t1.setCurrent("ST_slideInSubject");
            });
        }
        t2.setCurrent("ST_fadeOutText");
        t2.onDead = lifeline_.bind([this, &t2, next = *page] {
            t2.onDead.clear();
            showText(next);
            t2.setCurrent("ST_fadeInText");
        });
    } else if (!page && currentPage) {
        takeDownPage();
    }
    const bool hadPage = page.has_value();
    currentPage = std::move(page);
    t4.addCurrent(tweetVisibleFor(currentPage) ? "ST_fadeInTweet" : "ST_fadeOutTweet");
    // currentPage is already empty here, so stop does not take the page down a second time.
    if (!hadPage) stop();
}

void Storyteller::takeDownPage() {
    zorv::CutsceneThread& t1 = *threads_[0];
    zorv::CutsceneThread& t2 = *threads_[1];
    rt_.timer().clearTimer(showMoreButton);
    // Pending routines are dropped before the leaving actions start; a page change under way would
    // otherwise bring its new portrait or text back when the action ends.
    t1.onDead.clear();
    t1.setCurrent("ST_slideOutSubject");
    t2.onDead.clear();
    t2.setCurrent("ST_fadeOutText");
    threads_[3]->addCurrent("ST_slideOutTweet");
    moreThread_->setCurrent("ST_fadeOutMore");
}

bool Storyteller::tweetVisibleFor(const std::optional<StoryPage>& page) const {
    return !noTwitter && page && !page->dialog.empty() && rt_.engine().social().useTwitter();
}

void Storyteller::more() {
    if (hasNextPage())
        nextPage();
    else
        setPage(std::nullopt);
    threads_[3]->addCurrent("ST_slideOutTweet");
    moreThread_->setCurrent("ST_fadeOutMore");
}

void Storyteller::stop() {
    // Once per story: a second stop while closing, or after, changes nothing.
    if (!active || closing_) return;
    closing_ = true;
    // An owner's stop in the middle of a story takes its page down as the last page's end does.
    if (currentPage) {
        takeDownPage();
        currentPage.reset();
        threads_[3]->addCurrent("ST_fadeOutTweet");
    }
    rt_.log().log("storystop");
    zorv::CutsceneThread& t2 = *threads_[1];
    zorv::CutsceneThread& t3 = *threads_[2];
    t3.setCurrent(noBg ? "ST_noBg" : "ST_slideOutBg");
    // The brackets close after the text: at once when the text thread is idle, otherwise when its
    // fade ends.
    auto brackets = [this] {
        zorv::CutsceneThread& t5 = *threads_[4];
        t5.setCurrent("ST_slideInLBracket");
        t5.addCurrent("ST_slideInRBracket");
        t5.addCurrent("ST_fadeOutTweet");
    };
    if (t2.isPlaying()) {
        t2.onDead = zorv::Fn<void()>([&t2, brackets] {
            t2.onDead.clear();
            brackets();
        });
    } else {
        brackets();
    }
    if (camera_ && rt_.scene().find(focus_)) camera_->startUserMode();
    if (loopHandle_) {
        rt_.engine().audio().stopEvent(loopHandle_);
        loopHandle_ = 0;
    }
    // The story ends with the closing background. Both flags are false and the buttons are unwired
    // before onDone is raised, so its listener finds the overlay idle.
    t3.onDead = lifeline_.bind([this, &t3] {
        t3.onDead.clear();
        active = false;
        closing_ = false;
        unwireButtons();
        moreSound_.clear();
        rt_.log().log("storydone");
        safeCall(onDone);
        if (auto* rot = rt_.scene().cutscenes().thread("ST_rot")) rot->clear();
    });
}

void Storyteller::slideInTweetButton() {
    if (!currentPage || noTwitter || !rt_.engine().social().useTwitter()) return;
    rt_.engine().audio().playEvent("QOV/UI/tweetThisButtonAppears");
    threads_[3]->addCurrent("ST_slideInTweet");
}

void Storyteller::sharePress() {
    zorv::Entity& tweet = part("ST_tweet");
    if (tweet.getAlpha() != 1 || sharePending_) return;
    zorv::Engine& engine = rt_.engine();
    // Raised means exactly the y that fitLayout gives to "ST_slideInTweet"; a button still moving
    // does not count as raised.
    const bool raised = tweet.getPosition().y == -static_cast<double>(engine.platform().heightAdjust());
    if (currentPage && raised && !twitterAnimating) {
        engine.audio().playEvent("QOV/Gourd/pressTweetThisButton");
        if (engine.social().isLoggedInSocial()) {
            publish();
            return;
        }
        // Blocks further presses until the sign-in panel reports that it is done, whether or not
        // the sign-in succeeded.
        twitterAnimating = true;
        // An earlier panel loses its callbacks, so it can neither post the page nor release the
        // block set for the new one.
        if (panel_) {
            panel_->onSuccess.clear();
            panel_->onDone.clear();
        }
        panel_ = rt_.loadObject<TwitterPanel>("TwitterLogin", false);
        panel_->onSuccess = lifeline_.bind([this] {
            panel_->onSuccess.clear();
            publish();
        });
        panel_->onDone = lifeline_.bind([this] { twitterAnimating = false; });
        panel_->start();
        return;
    }
    // A press on a button that is not raised only raises it. Presses are then ignored for half a
    // second, while it moves.
    if (noTwitter || twitterAnimating) return;
    engine.audio().playEvent("QOV/UI/tweetThisButtonAppears");
    threads_[3]->addCurrent("ST_slideInTweet");
    twitterAnimating = true;
    rt_.timer().setTimeout(tweetSettled_, kTweetSettle);
}

void Storyteller::publish() {
    // The sign-in can succeed after the story has closed, and then there is no page to post.
    if (!currentPage || sharePending_) return;
    zorv::Engine& engine = rt_.engine();
    // A routine left from an earlier result would put the normal label back and wire the buttons
    // during this post.
    threads_[3]->onDead.clear();
    threads_[3]->setCurrent("ST_slideInTweeting");
    part("ST_tweet").setText(engine.locale().getString("TWITTER_TWEETING"));
    part("ST_tweetWaves").setAnimationLoop(true);
    part("ST_tweet").onClick.clear();
    part("ST_more").onClickUp.clear();
    zorv::SocialService& social = engine.social();
    // The routines, the pending flag and the fallback timer are all set before publishSocial is
    // called, so even an immediate answer finds them in place.
    social.onRequestSucceeded = shareSucceeded_;
    social.onRequestFailed = shareFailed_;
    social.onConnectionFailed = shareConnectionFailed_;
    const std::string quote = sharedQuote(engine, currentPage->dialog, currentPage->imageCode);
    rt_.log().log("TWEET: " + quote);
    sharePending_ = true;
    rt_.timer().setTimeout(shareFallback_, kShareFallbackSeconds);
    social.publishSocial(quote);
}

// Common end of the three answers. An answer after 4 seconds cancels the fallback due at 10; one
// after 12 seconds finds the failure already shown and replaces it with the real result.
void Storyteller::shareAnswered(bool success, const std::string& logLine) {
    zorv::SocialService& social = rt_.engine().social();
    social.onRequestSucceeded.clear();
    social.onRequestFailed.clear();
    social.onConnectionFailed.clear();
    rt_.timer().clearTimer(shareFallback_);
    sharePending_ = false;
    rt_.log().log(logLine);
    showShareResult(success);
}

void Storyteller::showShareResult(bool success) {
    zorv::Engine& engine = rt_.engine();
    part("ST_tweet").setText(engine.locale().getString(success ? "TWITTER_SUCCESS" : "TWITTER_FAILED"));
    part("ST_tweetWaves").setAnimationLoop(false);
    // Kept in a member because the timer routine takes no arguments and needs it to choose between
    // fading out and sliding down.
    resultSuccess_ = success;
    rt_.timer().setTimeout(resultOver_, kResultSeconds);
}

StoryMaker storytellerMaker(Runtime& rt, TravelCamera* camera) {
    Runtime* runtime = &rt;
    // The maker holds plain pointers to the runtime and the camera, so both must outlive it. The
    // empty focus name selects the hero, and noBg is set before the caller can start the story.
    return StoryMaker([runtime, camera](const std::string& dialog, bool noBg) -> std::shared_ptr<StoryOverlay> {
        auto story = runtime->loadObject<Storyteller>(kStorytellerPackage, dialog, camera, std::string(),
                                                      zorv::Vector3{0, 64, 0});
        story->noBg = noBg;
        return story;
    });
}

void registerStoryteller(GameRegistry& registry) {
    // The type list, the routine's parameters and the arguments in storytellerMaker follow the
    // same order; change them together.
    registry.addPackage<Storyteller, std::string, TravelCamera*, std::string, zorv::Vector3>(
        kStorytellerPackage,
        [](Runtime& rt, std::string dialog, TravelCamera* camera, std::string focus, zorv::Vector3 offset) {
            return std::make_shared<Storyteller>(rt, std::move(dialog), camera, std::move(focus), offset);
        });
}

}  // namespace lyrecast
