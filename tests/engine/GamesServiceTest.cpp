// The engine's games service: signed out unless the configuration says so, a
// sign-in answered a second later on the absolute clock (also while the game
// is paused or slowed), a failing sign-in by configuration, and the
// achievements page shown only to a signed-in player.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine.h"
#include "Errors.h"
#include "GamesService.h"
#include "Log.h"
#include "TempDir.h"
#include "Time.h"

namespace zorv {
namespace {

class Games : public ::testing::Test {
protected:
    Games() { dir.write("scenes/menu.json", R"({"entities": []})"); }
    std::unique_ptr<Engine> make(const std::string& config = "") {
        EngineOptions o;
        o.dataDir = dir.path().string();
        o.fps = 10;
        o.platform = "Android";
        if (!config.empty()) o.configPath = dir.write("config.json", config);
        auto e = std::make_unique<Engine>(o);
        e->loadScene("menu");
        return e;
    }
    // The game time of the first platform line with that text (-1 when none).
    static double timeOf(Engine& e, const std::string& text) {
        for (const auto& l : e.log().lines())
            if (l.channel == "platform" && l.text == text) return l.time;
        return -1;
    }
    testutil::TempDir dir;
};

struct SignInCase {
    const char* config;
    bool signedInAtLaunch;
    const char* answer;  // the line a sign-in asked for at 0.5 s gets at 1.5 s
    bool signedInAfter;
};

TEST_F(Games, TheAccountStartsAndEndsAsTheConfigurationSays) {
    const SignInCase cases[] = {
        {"", false, "games signed in", true},
        {R"({"gamesSignedIn": false})", false, "games signed in", true},
        {R"({"gamesSignInFails": true})", false, "games sign-in failed", false},
        {R"({"gamesSignedIn": true})", true, nullptr, true},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.config);
        auto e = make(c.config);
        GamesService& g = e->games();
        EXPECT_EQ(g.isAccountSignedIn(), c.signedInAtLaunch);
        e->runFor(0.5);
        g.triggerAccountSignIn();
        EXPECT_TRUE(e->log().contains("platform", "games sign-in requested"));
        e->runFor(0.9);
        EXPECT_EQ(g.isAccountSignedIn(), c.signedInAtLaunch);  // not a moment early
        e->runFor(0.2);
        EXPECT_EQ(g.isAccountSignedIn(), c.signedInAfter);
        EXPECT_FALSE(g.isSigningIn());
        if (c.answer) {
            EXPECT_NEAR(timeOf(*e, c.answer), 1.5, 1e-9);
        } else {
            EXPECT_EQ(timeOf(*e, "games signed in"), -1);  // already signed in: nothing to answer
        }
    }
}

TEST_F(Games, TheAnswerGoesByTheAbsoluteClockWhateverTheGameClockDoes) {
    auto e = make();
    e->setLuaGamePaused(true);
    e->time().setTimeScale(0);
    e->games().triggerAccountSignIn();
    e->games().triggerAccountSignIn();  // a second ask keeps the first one's time
    for (int i = 0; i < 9; ++i) e->frame();
    EXPECT_FALSE(e->games().isAccountSignedIn());
    e->frame();
    EXPECT_TRUE(e->games().isAccountSignedIn());
    EXPECT_EQ(e->log().texts("platform").size(), 3u);  // two asks, one answer
}

TEST_F(Games, TheAchievementsPageOpensOnlyForASignedInPlayer) {
    auto e = make();
    e->games().triggerAccountAchievements();
    EXPECT_TRUE(e->log().contains("platform", "games achievements refused: signed out"));
    EXPECT_EQ(e->games().achievementsShown(), 0);
    auto in = make(R"({"gamesSignedIn": true})");
    in->games().triggerAccountAchievements();
    EXPECT_TRUE(in->log().contains("platform", "games achievements shown"));
    EXPECT_EQ(in->games().achievementsShown(), 1);
}

TEST_F(Games, AConfigurationKeyThatIsNoFlagIsRefusedNamingIt) {
    try {
        make(R"({"gamesSignedIn": "yes"})");
        FAIL() << "no error";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find("gamesSignedIn"), std::string::npos);
    }
}

}  // namespace
}  // namespace zorv
