/*
 * Shows the player's progress on the title screen as a growing or shrinking bar, and runs the
 * tweet button beside it. A repeating timer moves one shared percentage a step at a time and
 * redraws the bar; when growth ends, cutscene actions bring in the needle and then the buttons.
 * The tweet button needs two touches, one to slide it in and one to open the login panel, and the
 * record and menu are disarmed while that panel is open.
 */
#include "scenes/titlescreen/TitleProgress.h"

#include <cmath>
#include <string>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Social.h"
#include "engine/Value.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/Runtime.h"
#include "game/story/TwitterLogin.h"
#include "scenes/titlescreen/TitleScreen.h"

namespace lyrecast {

using zorv::Vector3;

namespace {
// The slid-in test allows for the rounding of a move that lands on its place.
constexpr double kSlidInTolerance = 0.5;
}  // namespace

TitleProgress::TitleProgress(Runtime& rt, TitleScreen& title)
    : rt_(rt),
      title_(title),
      bar_(rt.scene().cutscenes().createThread(kProgressThread)),
      tweetThread_(rt.scene().cutscenes().createThread(kTweetThread)) {
    // Bound once and kept, because the same routine is given to setTimer and later to clearTimer.
    grow_ = lifeline_.bind([this] { growGameProgress(); });
    shrink_ = lifeline_.bind([this] { shrinkGameProgress(); });
}

// The timers and the panel's slots hold routines that call this object, so they are released
// before it goes.
TitleProgress::~TitleProgress() {
    rt_.timer().clearTimer(grow_);
    rt_.timer().clearTimer(shrink_);
    if (panel_) {
        panel_->onDone.clear();
        panel_->onSuccess.clear();
    }
}

zorv::Entity& TitleProgress::entity(const char* name) const { return rt_.scene().get(name); }

double TitleProgress::heightAdjust() const { return rt_.engine().platform().heightAdjust(); }

// Bar, end mark and text all follow from the distance between the two background ends. With a
// length of 200 and 50 percent the scale is 25, the end mark's offset is 1 - 100 = -99, and the
// text is "50%". The text is rounded down, so 99.6 reads 99%.
void TitleProgress::draw(double percent) {
    const double length = entity("StartProgressBG").getPosition().y - entity("EndProgressBG").getPosition().y;
    zorv::Entity& bar = entity("Progress");
    const Vector3 scale = bar.getScale();
    bar.setScale(Vector3{length * percent / 400, scale.y, scale.z});
    entity("EndProgress").setFollow("StartProgressBG", {0, 1 - length * percent / 100, -1});
    entity("StartProgressBG").setText(std::to_string(static_cast<long long>(std::floor(percent))) + "%");
}

void TitleProgress::displayGameProgress() {
    auto achievements = ProgressAchievements::of(rt_);
    percentTarget_ = achievements->getPercentage();
    if (percentTarget_ > 0) {
        bar_.setCurrent("preProgressBar");
        // This first call must come before setLastSeenPercentage: it reads the old last seen value
        // as the starting point, and storing the new one first would leave nothing to grow.
        growGameProgress();
        achievements->setLastSeenPercentage(static_cast<int>(percentTarget_));
        rt_.timer().setTimer(grow_, kProgressStepSeconds);
        stopProgressSound();
        progressSound_ = rt_.engine().audio().playEvent(kProgressSound);
        return;
    }
    bar_.setCurrent("noProgressBar");
    // With no progress there is no growth whose end could bring in the tweet button, so it is
    // faded in directly.
    socialFadeIn();
}

void TitleProgress::stopProgressSound() {
    // Zero stands for no sound playing. Callers stop the old sound before they start another,
    // since only one handle is kept.
    if (progressSound_ == 0) return;
    rt_.engine().audio().stopEvent(progressSound_);
    progressSound_ = 0;
}

void TitleProgress::growGameProgress() {
    if (!percentCurr_) percentCurr_ = ProgressAchievements::of(rt_)->getLastSeenPercentage();
    // Catches a last step that goes too far: with a step of 2 and a target of 45, 44 becomes 46
    // and is drawn as 45. It also covers a last seen value above the target.
    if (*percentCurr_ > percentTarget_) percentCurr_ = percentTarget_;
    draw(*percentCurr_);
    if (*percentCurr_ >= percentTarget_) {
        rt_.timer().clearTimer(grow_);
        stopProgressSound();
        zorv::CutsceneManager& cm = rt_.scene().cutscenes();
        // The needle's height is worked out from the target and written before the action is
        // added; at 50 percent it is the bottom plus half the range.
        zorv::actionElement(cm.action("needlePB"), "offset")
            .params.set("followOffset",
                        zorv::vectorValue({0, kNeedleBottom + kNeedleRange * percentTarget_ / 100, 2}));
        bar_.addCurrent("needlePB");
        bar_.addCurrent("postProgressBar");
        // The routine empties its own slot first, so the buttons are brought in once for each
        // finished growth.
        postDone_ = lifeline_.bind([this] {
            bar_.point("postProgressBarDone").clear();
            socialFadeIn();
            fadeInMoarButton();
        });
        bar_.point("postProgressBarDone") = postDone_;
        return;
    }
    *percentCurr_ += percentStep_;
}

void TitleProgress::hideGameProgress() {
    rt_.timer().setTimer(shrink_, kProgressStepSeconds);
    stopProgressSound();
    progressSound_ = rt_.engine().audio().playEvent(kProgressSound);
}

void TitleProgress::shrinkGameProgress() {
    if (!percentCurr_) percentCurr_ = ProgressAchievements::of(rt_)->getLastSeenPercentage();
    // Keeps a step past the end from drawing a negative bar: 1 less a step of 2 gives -1, which is
    // drawn as 0.
    if (*percentCurr_ < 0) percentCurr_ = 0;
    draw(*percentCurr_);
    if (*percentCurr_ <= 0) {
        rt_.timer().clearTimer(shrink_);
        stopProgressSound();
        bar_.addCurrent("hideProgressBar");
    }
    *percentCurr_ -= percentStep_;
}

void TitleProgress::fadeInMoarButton() {
    // The title decides whether the button may be active; the fade is added only if it says so.
    if (title_.activateMoarButton()) bar_.addCurrent("fadeInMoar");
}

void TitleProgress::socialFadeIn() {
    if (rt_.engine().social().useTwitter()) bar_.addCurrent("fadeInTweet");
}

// Fits the tweet button's moves to the screen's height adjustment. With an adjustment of 20 it
// rests at y = -116 and slides in to y = -20, the same place that onClickTweetUp tests for.
void TitleProgress::applyTweetVisibility() {
    const double h = heightAdjust();
    zorv::CutsceneManager& cm = rt_.scene().cutscenes();
    const zorv::Value resting = zorv::vectorValue({48, -96 - h, -5});
    zorv::actionElement(cm.action("fadeInTweet"), "move").params.set("destination", resting);
    zorv::actionElement(cm.action("slideInTweet2"), "move").params.set("destination", resting);
    zorv::actionElement(cm.action("slideInTweet"), "move").params.set("destination", zorv::vectorValue({48, -h, -5}));
    const bool social = rt_.engine().social().useTwitter();
    zorv::actionElement(cm.action("fadeInTweet"), "alpha").params.set("alpha", zorv::Value(social ? 1.0 : 0.0));
    if (!social) entity("tweet").disableFollowAlpha();
}

void TitleProgress::initTwitterSettings() {
    // Without the service the button stays unarmed: an entity without touch
    // slots takes no touch, so a touch on it makes no sound either.
    if (rt_.engine().social().useTwitter())
        entity("tweet").onClickUp = lifeline_.bind([this] { onClickTweetUp(); });
}

void TitleProgress::onClickTweetUp() {
    zorv::Entity& tweet = entity("tweet");
    // Touches are ignored until the button is fully opaque, so one in the middle of a fade does
    // nothing.
    if (tweet.getAlpha() != 1) return;
    zorv::AudioDriver& audio = rt_.engine().audio();
    // Tells the second touch from the first by position. With an adjustment of 20, any y from
    // -20.5 to -19.5 counts as slid in and opens the panel; elsewhere the touch slides the button
    // in.
    if (std::fabs(tweet.getPosition().y - -heightAdjust()) <= kSlidInTolerance) {
        audio.playEvent("QOV/Gourd/pressTweetThisButton");
        if (!panel_) {
            panel_ = TwitterLogin(rt_, true);
            // Hooked once for the visit: every closing of the kept panel
            // calls onStopTwitterLogin once.
            panel_->onDone = lifeline_.bind([this] { onStopTwitterLogin(); });
        }
        // Set again at each opening, because the routine clears its own slot when it runs.
        panel_->onSuccess = lifeline_.bind([this] { panel_->onSuccess.clear(); });
        onStartTwitterLogin();
        panel_->start();
        return;
    }
    audio.playEvent("QOV/UI/tweetThisButtonAppears");
    tweetThread_.setCurrent("slideInTweet");
}

// Takes away the record's and the buttons' touch routines so that they do not answer behind the
// panel. onStopTwitterLogin must follow, or the menu stays dead.
void TitleProgress::onStartTwitterLogin() {
    zorv::Spinner& record = title_.record();
    record.onClick.clear();
    record.onClickUp.clear();
    record.stopPlayerInteraction();
    for (const char* name : {"PlaySideA", "StopSideA", "InfoSideA", "SettingsSideA"}) entity(name).onClickUp.clear();
    entity("SettingsSideA").setAlpha(0);
    entity("SettingsSideAText").setAlpha(0);
}

void TitleProgress::onStopTwitterLogin() {
    // Only the record's two slots are hooked again below; the four button slots cleared at the
    // start are left to this call.
    title_.initMenuNavigation();
    zorv::Spinner& record = title_.record();
    record.startPlayerInteraction();
    record.onClickUp = lifeline_.bind([this] { title_.stopDragging(); });
    record.onClick = lifeline_.bind([this] { title_.startDragging(); });
    entity("SettingsSideA").setAlpha(1);
    entity("SettingsSideAText").setAlpha(1);
}

}  // namespace lyrecast
