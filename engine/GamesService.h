// The games service: a stand-in for the Android platform's games service
// (the player's games account, its sign-in and its achievements page), beside
// the social service (Social.h).
//
//   signed out --triggerAccountSignIn--> signing in --1 s--> signed in
//                                                  \--1 s, "gamesSignInFails"--> signed out
//
// The account is signed out at the launch unless the configuration key
// "gamesSignedIn" is true. A sign-in asked for is answered kSignInDelay
// seconds later on the absolute clock (Engine::getAbsoluteTimeInSeconds, so a
// paused or slowed game still gets the answer): it succeeds unless the
// configuration key "gamesSignInFails" is true. The answer comes at the
// engine's frame (its input step, with the other platform replies): update()
// delivers what has fallen due. A sign-in asked for while one waits keeps the
// first one's time; one asked for while signed in changes nothing. The
// account lives for the launch only (nothing goes into the save tree).
// Both configuration keys are flags: any value other than true or false is a
// DataError naming the file and the key, raised at construction.
//
// Log (channel "platform"): "games sign-in requested", then "games signed in"
// or "games sign-in failed"; "games achievements shown" when the
// achievements page opens (signed in), "games achievements refused: signed
// out" otherwise.
#pragma once

#include <functional>
#include <optional>

namespace zorv {

class EventLog;
class ConfigFile;

class GamesService {
public:
    static constexpr double kSignInDelay = 1;
    static constexpr const char* kSignedInKey = "gamesSignedIn";
    static constexpr const char* kSignInFailsKey = "gamesSignInFails";

    // clock: the absolute clock, in seconds.
    GamesService(EventLog& log, const ConfigFile& config, std::function<double()> clock);

    bool isAccountSignedIn() const { return signedIn_; }
    bool isSigningIn() const { return signInDue_.has_value(); }
    void triggerAccountSignIn();
    void triggerAccountAchievements();
    int achievementsShown() const { return achievementsShown_; }

    // Delivers a sign-in answer that has fallen due (the engine, each frame).
    void update();

private:
    EventLog& log_;
    std::function<double()> clock_;
    bool signedIn_;
    bool signInFails_;
    std::optional<double> signInDue_;
    int achievementsShown_ = 0;
};

}  // namespace zorv
