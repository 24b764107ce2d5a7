// The title's progress bar and social button, on its side-A page.
//
// The bar counts, one percent every kProgressStepSeconds, from the percentage
// shown on the last visit (the saved titlePercentage) up to the sum of the
// progress achievements, then places the needle by the percentage and plays
// "postProgressBar"; when that raises "postProgressBarDone" the social button
// and (when earned) the bonus button fade in. A percentage below the last
// seen one is drawn at once. After Start over the bar counts down to 0 and is
// hidden. The value shown lives for the visit: a later turn to side A starts
// from it.
//
//   bar      hidden -> counting up (timer, "QOV/UI/progressBar" playing) ->
//            complete (needle placed, fade-ins queued) -> counting down after
//            Start over -> hidden
//   tweet    invisible until "fadeInTweet" -> resting -> slid in after a first
//            tap ("slideInTweet") -> a tap in the slid-in place opens the
//            sign-in panel in settings mode, which disables the record and the
//            four side-A buttons until it closes
//
// Drawing at p percent, with L the drop from StartProgressBG to EndProgressBG:
// Progress gets X scale L * p / 400 (its sprite is four units long), EndProgress
// follows StartProgressBG at (0, 1 - L * p / 100, -1) and StartProgressBG's text
// is the whole part of p and "%". The needle's offset is (0, -29 + 41 * p / 100, 2).
//
// Where the platform has no social service the button never shows, makes no
// sound and does nothing.
#pragma once

#include <memory>
#include <optional>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;
class TitleScreen;
class TwitterPanel;

inline constexpr const char* kProgressThread = "progressBar";
inline constexpr const char* kTweetThread = "TitleTweetThread";
inline constexpr const char* kProgressSound = "QOV/UI/progressBar";
inline constexpr double kProgressStepSeconds = 0.033;
inline constexpr double kNeedleBottom = -29;
inline constexpr double kNeedleRange = 41;

class TitleProgress {
public:
    // Made when the scene loads: creates the threads "progressBar" and
    // "TitleTweetThread".
    TitleProgress(Runtime& rt, TitleScreen& title);
    ~TitleProgress();
    TitleProgress(const TitleProgress&) = delete;
    TitleProgress& operator=(const TitleProgress&) = delete;

    // The title's start: places the social button and decides whether it shows.
    void applyTweetVisibility();
    void initTwitterSettings();
    void displayGameProgress();
    void hideGameProgress();
    void growGameProgress();
    void shrinkGameProgress();
    void fadeInMoarButton();
    void onClickTweetUp();
    void onStartTwitterLogin();
    void onStopTwitterLogin();

    // Draws the bar at p percent.
    void draw(double percent);

    std::optional<double> percentCurr() const { return percentCurr_; }
    double percentTarget() const { return percentTarget_; }
    TwitterPanel* panel() const { return panel_.get(); }

private:
    zorv::Entity& entity(const char* name) const;
    void socialFadeIn();
    void stopProgressSound();
    double heightAdjust() const;

    Runtime& rt_;
    TitleScreen& title_;
    zorv::CutsceneThread& bar_;
    zorv::CutsceneThread& tweetThread_;
    const double percentStep_ = 1;
    std::optional<double> percentCurr_;
    double percentTarget_ = 0;
    int progressSound_ = 0;
    zorv::Fn<void()> grow_, shrink_, postDone_;
    std::shared_ptr<TwitterPanel> panel_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

}  // namespace lyrecast
