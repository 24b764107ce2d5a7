// The story overlay and the sign-in panels end to end, over the fixture
// scene "fixturestory": its start shows the three pages of FIXTURE_STORY
// (portrait "dedaruva"; then two pages of "rezuze", the last ending in a
// hashtag). The opening takes 0.7 s, a page's more button is fully shown
// 0.8 s after the page, the panel swipes in within 0.9 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "engine/Text.h"
#include "game/adventure/CollectTriangleScreen.h"
#include "game/runtime/Callbacks.h"
#include "game/story/LogbookDatabase.h"
#include "game/story/TwitterLogin.h"
#include "game/story/TwitterLoginPortrait.h"
#include "game/story/StoryRig.h"

using namespace lyrecast;

namespace {

// Drives the story overlay and the sign-in panels with taps, typed text and timed runs, then reads
// the outcome from entities, the log, the sounds and the social service. The test framework builds
// a new fixture for each test, so data folder, registry and counter start fresh. A launch replaces
// the engine, which lets one test loop over cases in the same folder. The helpers use the running
// engine, so a launch or an engine of the test's own must come first. Sharing goes by two taps,
// then either posts at once for a signed-in player or opens a panel whose requests the test
// answers itself.
struct StoryShare : ::testing::Test, storytest::StoryRig {
    int done = 0;

    // The opening's 0.7 s and the more button's 0.8 s end at 1.5 s, so 1.6 s leaves 0.1 s, or
    // three frames at 30 a second. Each launch brings a new story, so onDone is set again here,
    // while the counter carries on across repeated calls.
    void open(const std::string& platform = "PC") {
        launch(platform);
        story().onDone = zorv::Fn<void()>([this] { ++done; });
        run(1.6);  // the first page, its more button and its share button fully shown
    }
    std::string shown() const { return entity("ST_textbox").getText(); }
    // Expected labels are looked up by key in the running engine's locale, so these checks follow
    // the text data rather than a copied wording.
    std::string text(const std::string& key) const { return engine->locale().getString(key); }
    std::string label() const { return entity("TWITTER_topLabel").getText(); }
    // Writes the user name straight into the stored data, with no panel and no request, so the
    // next share posts the page at once.
    void signedIn(const std::string& user = "reader") {
        engine->persistence().twitter().set(zorv::SocialService::kUsernameKey, user);
    }
    // The 0.9 s outlasts the 0.8 s the next more button needs, so calls can follow one another
    // directly. On the last page the same tap closes the story instead.
    void nextPage() {
        tap("ST_more");
        run(0.9);
    }
    // Raises the share button, then presses it.
    void share() {
        // The first tap lifts the button and the 0.6 s lets it arrive. The second tap is the share
        // itself, and the 1.0 s after it outlasts a panel's 0.9 s swipe.
        tap("ST_tweet");
        run(0.6);
        tap("ST_tweet");
        run(1.0);
    }
    // Return in the password field submits the form, so the user name has to be typed first.
    void signIn(const std::string& user, const std::string& password) {
        field("TWITTER_userTextField").type(user);
        field("TWITTER_passTextField").type(password);
        field("TWITTER_passTextField").pressReturn();
    }
    // Dereferences without a check, so it may be used only after a share press has opened a panel.
    TwitterPanel& panel() const { return *story().signInPanel(); }
};

TEST_F(StoryShare, TheMoreButtonCountsOnlyWhenFullyShown) {
    launch();
    // 1.3 s is 0.6 s after the opening, short of the 0.8 s the button needs, so its alpha is still
    // below 1.
    run(1.3);  // the first page is up, its more button still fading in
    EXPECT_EQ(shown(), "THE FROST CAME EARLY THIS YEAR.");
    EXPECT_LT(entity("ST_more").getAlpha(), 1);
    tap("ST_more");
    run(0.9);
    EXPECT_EQ(shown(), "THE FROST CAME EARLY THIS YEAR.") << "a release during the fade-in does nothing";
    // By now the button has had its full fade-in, so the same tap that was ignored before turns
    // the page.
    tap("ST_more");
    run(0.9);
    EXPECT_EQ(shown(), "I HEARD THE WELL AGAIN LAST NIGHT.");
    EXPECT_EQ(entity("ST_subject").getAnimation(), "rezuze") << "a new portrait slid in";
    EXPECT_DOUBLE_EQ(entity("ST_moreTriangle").getRotation(), -90) << "pages remain: the next-page arrow";
}

TEST_F(StoryShare, TheLastReleaseClosesAndOnDoneFollowsTheClosingBackgroundOncePerStory) {
    open();
    nextPage();
    const std::vector<std::string> before = scene().cutscenes().thread("StoryTeller_1")->playing();
    nextPage();
    // Both pages show "rezuze", so the portrait's thread must have nothing to play after the turn.
    EXPECT_TRUE(scene().cutscenes().thread("StoryTeller_1")->playing().empty())
        << "two pages sharing a portrait play no portrait action";
    EXPECT_EQ(entity("ST_subject").getAnimation(), "rezuze");
    EXPECT_DOUBLE_EQ(entity("ST_moreTriangle").getRotation(), 0) << "the last page shows the down arrow";
    tap("ST_more");
    EXPECT_TRUE(logged("storystop"));
    EXPECT_EQ(scene().cutscenes().thread("StoryTeller_3")->playing(), std::vector<std::string>{"ST_slideOutBg"});
    // Brackets the closing time: at 0.4 s after the last release the story still counts as active,
    // and at 0.6 s it has ended and raised onDone.
    run(0.4);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(story().active);
    run(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(story().active);
    EXPECT_TRUE(logged("storydone"));
    EXPECT_TRUE(engine->audio().playingEvents("QOV/other/misc/NPCdialogloop").empty());
    // The story has already closed, so this stop must leave the counter at 1.
    story().stop();
    run(1.0);
    EXPECT_EQ(done, 1) << "a second stop raises onDone no second time";
    story().start();
    run(1.6);
    EXPECT_EQ(shown(), "THE FROST CAME EARLY THIS YEAR.") << "a second start shows the dialog from its first page";
}

// An owner's stop at any moment of a story: nothing of the overlay stays on
// screen, onDone follows once, and the story started again (once closed, or
// at once) opens as the first time and turns its first page at the first
// release of its more button.
TEST_F(StoryShare, AnOwnersStopMidStoryLeavesNothingOnScreenAndARestartTakesItsFirstRelease) {
    // One moment to stop the story at, and how it is started again afterwards.
    struct Case {
        const char* when;
        double at;          // seconds after the start
        bool turnFirst;     // a release of the more button 1.6 s in, before the stop
        bool restartAtOnce;  // started again right after the stop
    };
    const Case cases[] = {
        {"during the opening", 0.3, false, false},
        {"on the first page, its more button fully shown", 1.6, false, false},
        {"on the first page, its more button still to come", 1.0, false, false},
        {"while the second page comes in", 1.8, true, false},
        {"on the first page, started again at once", 1.6, false, true},
        {"while the second page comes in, started again at once", 1.8, true, true},
    };
    // Each of these must be at alpha 0 once a stopped story has closed; a part left visible would
    // be named by the failing check.
    const char* overlay[] = {"ST_textbox", "ST_subject", "ST_subjectGlow", "ST_textbg",
                             "ST_more",    "ST_moreTriangle", "ST_tweet"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        launch();
        story().onDone = zorv::Fn<void()>([this] { ++done; });
        // The counter belongs to the fixture and not to the engine, so what an earlier case raised
        // must be cleared here.
        done = 0;
        if (c.turnFirst) {
            run(1.6);
            tap("ST_more");
            // The case's time counts from the start, and 1.6 s have passed already: a stop at 1.8
            // s falls 0.2 s after the tap, while the second page is still coming in.
            run(c.at - 1.6);
        } else {
            run(c.at);
        }
        story().stop();
        // A story restarted at once has had no time to close, so the checks on a closed story
        // apply only to the other cases.
        if (!c.restartAtOnce) {
            run(2);
            EXPECT_EQ(done, 1);
            EXPECT_FALSE(story().active);
            for (const char* name : overlay) EXPECT_EQ(entity(name).getAlpha(), 0) << name;
        }

        story().start();
        // The same wait as after a first launch: a restart may take no longer to show its page and
        // its more button.
        run(1.6);
        EXPECT_EQ(shown(), "THE FROST CAME EARLY THIS YEAR.");
        EXPECT_EQ(entity("ST_textbox").getAlpha(), 1);
        EXPECT_EQ(entity("ST_LBracket").getPosition().x, -560) << "the brackets stand open";
        // A tap during the fade-in is ignored, so without a fully shown button the page check
        // below would fail for another reason.
        ASSERT_EQ(entity("ST_more").getAlpha(), 1);
        tap("ST_more");
        run(0.9);
        EXPECT_EQ(shown(), "I HEARD THE WELL AGAIN LAST NIGHT.") << "the first release turns the page";
    }
}

// Starts again without a stop between. Exactly one loop may be left playing, neither two on top of
// each other nor none.
TEST_F(StoryShare, AStartWhileAStoryRunsStopsTheFirstDialogLoop) {
    open();
    story().start();
    EXPECT_EQ(engine->audio().playingEvents("QOV/other/misc/NPCdialogloop").size(), 1u);
}

TEST_F(StoryShare, ShownTextIsUpperCasedAndCutAtTheHashTagWhileTheQuoteKeepsBoth) {
    open();
    nextPage();
    nextPage();
    // The shown text ends right before the "#", so the space in front of it stays.
    EXPECT_EQ(shown(), "IT SANG LIKE THE RIVER. ");
    EXPECT_TRUE(logged("It sang like the river. #wellsong")) << "the page's own text goes to the log";
    // With a name stored before the press, the share goes straight to a post and opens no panel.
    signedIn();
    share();
    ASSERT_EQ(social().published().size(), 1u);
    // The post is built from the page's own text, in its own case and with its hashtag, then a
    // space and the game's hashtag.
    EXPECT_EQ(social().published()[0], "It sang like the river. #wellsong " + text("HASHTAG_LYRECAST"));
    EXPECT_TRUE(logged("TWEET: It sang like the river. #wellsong #Lyrecast"));
    EXPECT_EQ(entity("ST_tweet").getText(), text("TWITTER_TWEETING"));
    EXPECT_FALSE(entity("ST_more").onClickUp) << "the page cannot change under a running share";
}

// Signed out, a share press opens the user-name-and-password panel; each
// row is one attempt and what the panel shows for it.
TEST_F(StoryShare, SigningInThroughThePanelShowsEachOutcome) {
    // None stands for an attempt that sends no request, so there is nothing to answer.
    enum class Reply { None, Ok, Fail, ConnFail };
    struct Case {
        const char* name;
        const char* password;
        Reply reply;
        const char* message;  // the failure's message or error code
        const char* shows;    // locale key in the top label
        const char* logLine;
    };
    // The same kind of connection failure gives two labels: code -1012 counts as a wrong login,
    // while -1009 reads as a failed connection. The log line carries the code in both cases.
    const Case cases[] = {
        {"empty field", "", Reply::None, "", "TWITTER_FILL_OUT", ""},
        {"failed request", "pw1", Reply::Fail, "bad credentials", "TWITTER_WRONG_LOGIN",
         "twitter login failed! bad credentials"},
        {"connection -1012", "pw2", Reply::ConnFail, "-1012", "TWITTER_WRONG_LOGIN", "twitter connection failed! -1012"},
        {"another code", "pw3", Reply::ConnFail, "-1009", "TWITTER_CONNECT_FAIL", "twitter connection failed! -1009"},
        {"success", "pw4", Reply::Ok, "", "TWITTER_SUCCESS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        share();
        ASSERT_TRUE(story().signInPanel());
        EXPECT_TRUE(panel().isOpen);
        EXPECT_TRUE(story().twitterAnimating);
        EXPECT_EQ(label(), text("TWITTER_BROADCAST"));
        int failures = 0;
        // Replaces the panel's failure hook with a counter, set before the attempt so that even an
        // immediate failure would be counted.
        panel().onFail = zorv::Fn<void()>([&failures] { ++failures; });
        signIn("reader", c.password);
        if (c.reply == Reply::None) {
            // An empty password is caught before anything is sent, which is also why this case
            // counts no failure below.
            EXPECT_EQ(social().pendingRequests(), 0u);
        }
        if (c.reply == Reply::Ok) social().replySucceeded();
        if (c.reply == Reply::Fail) social().replyFailed(c.message);
        if (c.reply == Reply::ConnFail) social().replyConnectionFailed(c.message);
        EXPECT_EQ(label(), text(c.shows));
        if (*c.logLine) {
            EXPECT_TRUE(logged(c.logLine));
        }
        // A success keeps the password in its field until the panel closes; the check after the
        // 2.1 s run expects it emptied.
        EXPECT_EQ(field("TWITTER_passTextField").getText(), c.reply == Reply::Ok ? "pw4" : "")
            << "a failure empties the password";
        if (c.reply == Reply::Ok) {
            ASSERT_EQ(social().published().size(), 1u) << "the sign-in's success posts the page";
            EXPECT_TRUE(engine->log().contains("save", "saved (in memory)"));
            EXPECT_TRUE(panel().isOpen);
            run(2.1);
            EXPECT_FALSE(panel().isOpen) << "closed 2 s after the success";
            EXPECT_EQ(field("TWITTER_passTextField").getText(), "");
            // The sign-in has been answered already, so this reply answers the post that the
            // sign-in set off.
            social().replySucceeded();
            EXPECT_TRUE(logged("success!"));
        } else {
            EXPECT_TRUE(social().published().empty());
            EXPECT_TRUE(panel().isOpen) << "the panel stays open for another try";
            EXPECT_EQ(failures, c.reply == Reply::None ? 0 : 1);
            // A little over the 4 s a message stays, so the label must be back at its default.
            run(4.1);
            EXPECT_EQ(label(), text("TWITTER_BROADCAST")) << "the message gives way to the default after 4 s";
        }
        // Searching for an empty string matches every line at position 0, so the case without a
        // password looks for a control character instead.
        for (const auto& line : engine->log().lines())
            EXPECT_EQ(line.text.find(c.password[0] ? c.password : "\x01"), std::string::npos)
                << "the password reached the log: " << line.text;
    }
}

TEST_F(StoryShare, CancellingAPanelThatSignsInDetachesItAndAReopenedPanelCanSubmit) {
    open();
    share();
    signIn("reader", "pw");
    // A cast to a reference throws if the panel is of another kind, so the test cannot go on with
    // the wrong one.
    auto& xauth = dynamic_cast<TwitterLoginXAuth&>(panel());
    EXPECT_TRUE(xauth.trying);
    tap("TWITTER_cancel");
    EXPECT_FALSE(xauth.isOpen);
    EXPECT_FALSE(xauth.trying);
    EXPECT_FALSE(story().twitterAnimating) << "the raised button takes presses again";
    run(1.0);
    share();
    signIn("reader", "pw");
    // Cancelling does not withdraw the first request, so it still waits beside the new one: 1 + 1
    // = 2.
    EXPECT_EQ(social().pendingRequests(), 2u) << "the reopened panel submitted";
    social().replySucceeded();  // the answer to the cancelled attempt reaches the new panel's slots
    // One answer for two waiting requests must give a single post.
    EXPECT_EQ(social().published().size(), 1u);
}

TEST_F(StoryShare, AnUnansweredPostShowsTheFailureButStaysPendingAndALateSuccessShows) {
    open();
    signedIn();
    share();
    ASSERT_EQ(social().published().size(), 1u);
    // The share helper has already run 1.0 s after its press, so the failure is checked 11.1 s
    // after the post went out.
    run(10.1);
    EXPECT_EQ(entity("ST_tweet").getText(), text("TWITTER_FAILED"));
    EXPECT_TRUE(story().sharePending());
    // The label goes back to its normal wording even though the post is still unanswered, so the
    // label alone does not tell whether a share is pending.
    run(2.5);
    EXPECT_EQ(entity("ST_tweet").getText(), text("TWITTER_TWEET"));
    share();
    EXPECT_EQ(social().published().size(), 1u) << "no second post while the first one waits";
    // Answers the first post long after its failure was shown; the button must still change to the
    // success text.
    social().replySucceeded();
    EXPECT_TRUE(logged("success!"));
    EXPECT_EQ(entity("ST_tweet").getText(), text("TWITTER_SUCCESS"));
    run(2.5);
    EXPECT_DOUBLE_EQ(entity("ST_tweet").getAlpha(), 0) << "a shared page cannot be shared twice";
}

TEST_F(StoryShare, WithoutSocialFeaturesTheShareButtonStaysInvisibleAndDead) {
    // Must be written before the launch, which builds the engine on this folder.
    writeProfiles(R"({"PC": {"twitter": false}})");
    open();
    EXPECT_TRUE(logged("useTwitter = false"));
    EXPECT_DOUBLE_EQ(entity("ST_tweet").getAlpha(), 0);
    // The button is still an entity with a place on screen, so the tap is a real press there.
    // Neither its sound nor a panel may follow.
    tap("ST_tweet");
    run(1.0);
    EXPECT_TRUE(engine->audio().playingEvents("QOV/UI/tweetThisButtonAppears").empty());
    EXPECT_FALSE(story().signInPanel());
}

// On a device with an account store the share press opens the chooser.
TEST_F(StoryShare, TheDeviceAccountsChooser) {
    // The accounts the device offers, the index of the active one counted from 0 (-1 when there is
    // none), and whether access is granted.
    struct Case {
        const char* name;
        std::vector<std::string> accounts;
        int active;
        bool access;  // the player allows access
    };
    const Case cases[] = {
        {"three accounts, the second active", {"ann", "bob", "cy"}, 1, true},
        {"no account", {}, -1, true},
        {"access refused", {"ann"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("iPad");
        // Set before the share, so the accounts are in place when the chooser asks for access.
        social().setDeviceAccounts(c.accounts, c.active);
        share();
        auto& chooser = dynamic_cast<TwitterLoginAccounts&>(panel());
        EXPECT_EQ(chooser.stage, 0);
        EXPECT_TRUE(engine->log().contains("platform", "social accounts access asked"));
        int failures = 0, closed = 0;
        chooser.onFail = zorv::Fn<void()>([&failures] { ++failures; });
        // The new function is joined to the hook already there instead of replacing it, because
        // the story's own part of it has to run for the overlay to take presses again.
        chooser.onDone = hookFunction(chooser.onDone, zorv::Fn<void()>([&closed] { ++closed; }));
        if (!c.access) {
            // Refused at stage 0, while the chooser still waits for its answer, so it counts one
            // failure and one closing and posts nothing.
            social().replyFailed("denied");
            EXPECT_FALSE(chooser.isOpen) << "closed as cancelled without being seen";
            EXPECT_EQ(failures, 1);
            EXPECT_EQ(closed, 1);
            EXPECT_FALSE(story().twitterAnimating);
            EXPECT_TRUE(social().published().empty());
            continue;
        }
        social().replySucceeded();
        run(1.0);
        EXPECT_EQ(chooser.stage, 2);
        // With nothing to choose, the name's place carries the notice and the submit button is
        // hidden, so the case ends here.
        if (c.accounts.empty()) {
            EXPECT_EQ(entity("TWITTER_username").getText(), text("TWITTER_NO_ACCOUNTS"));
            EXPECT_FALSE(entity("TWITTER_submit").isVisible());
            EXPECT_EQ(entity("TWITTER_username").getFollowOffset(), zorv::Vector3(50, 305, -10));
            continue;
        }
        EXPECT_EQ(entity("TWITTER_username").getText(), "bob");
        // Starting at index 1 ("bob"), the first press goes to 0 ("ann") and the second wraps
        // round to 2 ("cy"), the index the log shows after the submit.
        tap("TWITTER_left");
        tap("TWITTER_left");
        EXPECT_EQ(entity("TWITTER_username").getText(), "cy");
        EXPECT_EQ(entity("TWITTER_submit").getText(), text("TWITTER_SELECT_BUTTON"));
        tap("TWITTER_submit");
        EXPECT_TRUE(engine->log().contains("platform", "social active account 2"));
        EXPECT_FALSE(chooser.isOpen);
        EXPECT_EQ(social().published().size(), 1u) << "the choice posts the page";
    }
}

TEST_F(StoryShare, AnUnansweredRequestEndsEachPanelAfterItsTimeLimit) {
    open("iPad");
    share();
    // This reference belongs to the first engine's story and must not be used after the second
    // open, which replaces that engine.
    TwitterPanel& chooser = panel();
    run(kRequestTimeLimit + 0.5);
    EXPECT_FALSE(chooser.isOpen) << "the hidden chooser at stage 0 ends as a cancel";
    EXPECT_FALSE(story().twitterAnimating);

    open("PC");
    share();
    signIn("reader", "pw");
    // Unlike the hidden chooser, this panel is already on screen, so a timed-out attempt leaves it
    // open with a message for another try.
    run(kRequestTimeLimit + 0.5);
    auto& xauth = dynamic_cast<TwitterLoginXAuth&>(panel());
    EXPECT_FALSE(xauth.trying);
    EXPECT_EQ(label(), text("TWITTER_CONNECT_FAIL"));
    EXPECT_TRUE(xauth.isOpen);
}

TEST_F(StoryShare, InSettingsModeASignedInPlayerSignsOutAndTypingOffersASignIn) {
    launch();
    // The name has to be stored before the panel starts, as the panel fills its field and picks
    // its button text from it.
    signedIn("reader");
    auto settings = rt().loadObject<TwitterPanel>("TwitterLogin", true);
    settings->start();
    run(1.0);
    EXPECT_EQ(label(), text("TWITTER_SIGNED_IN"));
    EXPECT_EQ(field("TWITTER_userTextField").getText(), "reader");
    EXPECT_EQ(entity("TWITTER_submit").getText(), text("TWITTER_SIGN_OUT_ONLY"));
    // One typed letter makes the field differ from the stored name, and the button changes from
    // signing out to signing in.
    field("TWITTER_userTextField").type("x");
    EXPECT_EQ(entity("TWITTER_submit").getText(), text("TWITTER_SIGN_IN_ONLY"));
    // Stopping and starting again drops the typed letter, so the submit below signs out instead of
    // trying a sign-in.
    settings->stop();
    run(1.0);
    settings->start();
    run(1.0);
    tap("TWITTER_submit");  // signs out
    EXPECT_FALSE(social().isLoggedInSocial());
    EXPECT_EQ(label(), text("TWITTER_SIGNED_OUT"));
    EXPECT_TRUE(engine->log().contains("save", "saved (in memory)"));
    EXPECT_EQ(entity("TWITTER_submit").getText(), text("TWITTER_SIGN_IN_ONLY"));
}

TEST_F(StoryShare, ThePortraitChooserSwipesOutOnlyOnceItHasSwipedIn) {
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        launch("iPad");
        // Made directly by its factory, with no story around it, so only the panel's own closing
        // is looked at.
        auto panel = portrait ? TwitterLoginPortrait(rt()) : TwitterLogin(rt());
        panel->start();
        EXPECT_EQ(entity(portrait ? "PTWITTER_SignInGroup" : "TWITTER_SignInGroup").getFollowOffset(),
                  portrait ? zorv::Vector3(0, 140, -75) : zorv::Vector3(75, 0, -75));
        // No frame has run since the start, so the refusal arrives before the chooser has swiped
        // in.
        social().replyFailed("denied");
        EXPECT_FALSE(panel->isOpen);
        // The thread may not exist at all, which counts as not playing. After the refusal the
        // landscape panel still plays on it, and the portrait one must not.
        zorv::CutsceneThread* shared = scene().cutscenes().thread("PageTransitionThread");
        EXPECT_EQ(shared != nullptr && shared->isPlaying(), !portrait);
    }
}

// The interfaces of the lower layers get the real objects: a screen's story
// maker makes overlays, and the pick-ups' logbook writes notified entries.
TEST_F(StoryShare, TheScreensStoryMakerAndThePickupsLogbookAreTheRealOnes) {
    launch();
    auto screen = rt().loadObject<CollectTriangleScreen>(CollectTriangleScreen::kPackage, std::string("FIXTURE_STORY"),
                                                        zorv::Colour(255, 0, 0, 255), storytellerMaker(rt()));
    screen->start();
    // Long enough for the screen to reach the point where it makes its story through the maker it
    // was given.
    run(8.0);
    ASSERT_TRUE(screen->story());
    // The screen holds its story by an interface, so the cast proves that the maker built the real
    // overlay.
    auto* overlay = dynamic_cast<Storyteller*>(screen->story().get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->noBg);
    EXPECT_TRUE(overlay->active);

    Logbook logbook(*engine);
    // Writing through the interface shows that the pick-ups' side reaches the real logbook.
    LogbookWriter& writer = logbook;
    writer.addLogBookEntry("ARCHETYPE", "ARCHETYPE_MUSHROOMINTRO");
    const zorv::Value book = getLogbook(*engine).get("ARCHETYPE");
    EXPECT_EQ(book.get("entries").get(5).asString(), "ARCHETYPE_MUSHROOMINTRO");
    // An entry written this way raises the notice count, unlike the story's own entries in the
    // next test.
    EXPECT_EQ(book.get("newNotifications").asNumber(), 2);
}

// Runs the same story with the flag off, with it on, and with it on in two stages where nothing
// may be written. Only the second case may leave an entry.
TEST_F(StoryShare, OnlyAnOpenMegatomeWritesTheStoryIntoTheHerosBook) {
    struct Case {
        bool megatome;
        const char* scene;
        bool written;
    };
    for (const Case c : {Case{false, "fixturestory", false}, Case{true, "fixturestory", true},
                         Case{true, "credits", false}, Case{true, "archetype", false}}) {
        SCOPED_TRACE(std::string(c.scene) + (c.megatome ? " with the megatome" : " without the megatome"));
        if (std::string(c.scene) != "fixturestory") {
            // The fixture's scene data is copied over the stage's file in the test's own folder.
            // Without overwriting, the copy would fail on a file that is already there.
            std::filesystem::copy_file(dir.file("scenes/fixturestory.json"), dir.file(std::string("scenes/") + c.scene + ".json"),
                                       std::filesystem::copy_options::overwrite_existing);
            // The fixture's data under the stage's name: the stage's own start stays out.
            registry.replaceScene(c.scene, [](lyrecast::Runtime&) {});
        }
        // Starts in the fixture scene first, so the flag is stored and the old notice count read
        // before the scene under test loads in the same engine.
        launch("PC", "fixturestory");
        engine->persistence().common().asTable().child("statdata").set("megatomeActive", c.megatome);
        const double before = getLogbook(*engine).get("REZUZE").get("newNotifications").asNumber();
        engine->loadScene(c.scene);
        // Built by hand on the current runtime, because a stage whose start was replaced makes no
        // story of its own.
        auto story = std::make_shared<Storyteller>(rt(), "FIXTURE_STORY");
        story->start();
        const zorv::Value book = getLogbook(*engine).get("REZUZE");
        bool holds = false;
        // Looks through the whole list rather than at one position, since the book may hold other
        // entries.
        for (const auto& e : book.get("entries").asTable().list) holds = holds || e == zorv::Value("FIXTURE_STORY__2");
        EXPECT_EQ(holds, c.written);
        EXPECT_EQ(book.get("newNotifications").asNumber(), before) << "the story's own book is written without notice";
    }
}

TEST_F(StoryShare, InJapaneseTheLayoutMovesAndTheQuoteCarriesThePictureLink) {
    // The Japanese text is a copy of the English one, so the expected quote stays in English and
    // only the layout and the link can differ.
    dir.write("text/ja.json", testutil::TempDir::read(dir.file("text/en.json")));
    dir.write("config.json", R"({"pictureLinkBase": "https://example.org/pics/"})");
    // Builds its own engine because the launch helper sets no config path and loads the scene at
    // once, while the language must be set before the scene loads.
    zorv::EngineOptions o;
    o.dataDir = dir.path().string();
    o.configPath = dir.file("config.json");
    engine = std::make_unique<zorv::Engine>(o);
    engine->locale().setLanguage("ja");
    engine->setScriptFactory(makeScriptFactory(registry));
    engine->loadScene("fixturestory");
    run(1.6);
    EXPECT_EQ(entity("ST_textbox").getPosition(), zorv::Vector3(100, 240, -5));
    EXPECT_EQ(entity("ST_tweet").getAnchor(), zorv::Vector3(0.92, 0.55, 0));
    EXPECT_DOUBLE_EQ(entity("ST_tweet").getFontScale(), 0.9);
    signedIn();
    share();
    ASSERT_EQ(social().published().size(), 1u);
    // The quote ends with the configured base followed by the picture's name, here "st1".
    EXPECT_EQ(social().published()[0], "The frost came early this year. #Lyrecast https://example.org/pics/st1");
}

TEST_F(StoryShare, AnOwnerHoldsTheMoreButtonBackAndRaisesTheShareButton) {
    launch();
    // Set before any time runs, so it is in place when the first page comes up and holds back that
    // page's button too.
    story().onNextPage = zorv::Fn<void()>([this] { story().noMore = true; });
    // Past the 1.5 s at which the button would be fully shown, so an alpha of 0 means held back
    // and not merely late.
    run(2.0);
    EXPECT_DOUBLE_EQ(entity("ST_more").getAlpha(), 0) << "noMore keeps the button hidden";
    // The flag is cleared before the button is asked for, as it is what keeps the button hidden.
    story().noMore = false;
    story().showMoreButton();
    run(0.4);
    EXPECT_DOUBLE_EQ(entity("ST_more").getAlpha(), 1);
    story().slideInTweetButton();
    // Checked before any time passes: the sound starts with the call itself, while the button
    // needs the following run to reach its raised place.
    EXPECT_FALSE(engine->audio().playingEvents("QOV/UI/tweetThisButtonAppears").empty());
    run(0.4);
    EXPECT_DOUBLE_EQ(entity("ST_tweet").getPosition().y, 0) << "raised";
}

}  // namespace
