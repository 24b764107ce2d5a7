/*
 * Holds a sign-in request as one optional due time: triggerAccountSignIn() sets it, then update()
 * compares it with the clock, clears it and settles signedIn_.
 */
#include "GamesService.h"

#include <utility>

#include "Config.h"
#include "Log.h"
#include "Time.h"

namespace zorv {

GamesService::GamesService(EventLog& log, const ConfigFile& config, std::function<double()> clock)
    : log_(log),
      clock_(std::move(clock)),
      signedIn_(config.flag(kSignedInKey)),
      signInFails_(config.flag(kSignInFailsKey)) {}

void GamesService::triggerAccountSignIn() {
    log_.write("platform", "games sign-in requested");
    // A repeated request is still logged above, but leaves the due time alone.
    if (signedIn_ || signInDue_) return;
    signInDue_ = clock_() + kSignInDelay;
}

void GamesService::triggerAccountAchievements() {
    if (!signedIn_) {
        log_.write("platform", "games achievements refused: signed out");
        return;
    }
    ++achievementsShown_;
    log_.write("platform", "games achievements shown");
}

void GamesService::update() {
    // Asked for at 5 s, the answer comes at the first update from about 6 s.
    if (!signInDue_ || clock_() + kTimeTolerance < *signInDue_) return;
    signInDue_.reset();
    signedIn_ = !signInFails_;
    log_.write("platform", signedIn_ ? "games signed in" : "games sign-in failed");
}

}  // namespace zorv
