// The engine's social service, the text-field gadget and the input-script
// lines that drive them: replies in request order, a sign-in kept in the
// save tree by its user name only, secret fields kept out of the log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Social.h"
#include "engine/TempDir.h"

using namespace zorv;

namespace {

// Drives an engine built over a temporary data folder through sign-ins, posts and typed input,
// answering each social request by hand or from a script. The fixture writes one form scene;
// make() builds an engine, loads that scene and hooks callbacks that append one string per reply
// to results. Tests then compare results, the joined log text and the save tree with what they
// expect. The folder outlives each engine, so a second make() in one test starts from the save
// file and platform file that earlier steps left there.
const char* const kForm = R"({"entities": [
  {"name": "User", "kind": "gadget", "gadget": "textfield", "screenSpace": true},
  {"name": "Pass", "kind": "gadget", "gadget": "textfield", "screenSpace": true, "data": {"secret": true}},
  {"name": "Label", "kind": "text"}
]})";

// dir is declared before engine, so it is destroyed after it and the folder is still there while
// the engine shuts down.
struct SocialFixture : ::testing::Test {
    testutil::TempDir dir;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> results;

    SocialFixture() { dir.write("scenes/form.json", kForm); }
    // May be called several times in one test. Each call replaces the engine, so references taken
    // from the earlier one, such as a SocialService&, must be fetched again afterwards.
    Engine& make(const std::string& platform = "PC") {
        EngineOptions o;
        o.dataDir = dir.path().string();
        o.savePath = dir.file("save.json");
        o.platform = platform;
        engine = std::make_unique<Engine>(o);
        // The scene must be loaded before the callbacks are hooked, because a scene load empties
        // those slots and results would then stay empty.
        engine->loadScene("form");
        SocialService& s = engine->social();
        s.onRequestSucceeded = Fn<void()>([this] { results.push_back("ok"); });
        // The strings keep the order of the arguments: the service name, then the message, as in
        // "fail twitter over capacity".
        s.onRequestFailed = Fn<void(const std::string&, const std::string&)>(
            [this](const std::string& n, const std::string& m) { results.push_back("fail " + n + " " + m); });
        s.onConnectionFailed = Fn<void(const std::string&, const std::string&)>(
            [this](const std::string& n, const std::string& m) { results.push_back("connfail " + n + " " + m); });
        return *engine;
    }
    // Joins every formatted line into one string, so a single find() can show that a line is
    // present or that a password appears nowhere in the log.
    std::string log() const {
        std::string all;
        for (const auto& l : engine->log().lines()) all += EventLog::format(l) + "\n";
        return all;
    }
};

TEST_F(SocialFixture, DeviceTraitsComeFromTheProfiles) {
    struct Row {
        const char* platform;
        bool accountStore;
    };
    // Each row builds its own engine; SCOPED_TRACE adds the platform's name to a failure inside
    // the loop.
    for (const Row r : {Row{"PC", false}, Row{"Android", false}, Row{"iPad", true}, Row{"iPhone4", true}}) {
        SCOPED_TRACE(r.platform);
        make(r.platform);
        EXPECT_TRUE(engine->social().useTwitter());
        EXPECT_EQ(engine->social().useiOSAccounts(), r.accountStore);
    }
    // The file is read when an engine is made, so the change shows only after the next make(). It
    // overrides both built-in PC traits at once, false to true and true to false.
    dir.write("platforms.json", R"({"PC": {"twitter": false, "accountStore": true}})");
    make("PC");
    EXPECT_FALSE(engine->social().useTwitter());
    EXPECT_TRUE(engine->social().useiOSAccounts());
    // A number does not pass for a boolean here: 1 is refused instead of being read as true.
    dir.write("platforms.json", R"({"PC": {"twitter": 1}})");
    EXPECT_THROW(make("PC"), DataError);
}

TEST_F(SocialFixture, RepliesAnswerTheOldestRequestAndAnUnansweredOneStaysPending) {
    make();
    SocialService& s = engine->social();
    s.loginSocial("reader", "s3cret-pass");
    s.publishSocial("hello #Lyrecast");
    EXPECT_FALSE(s.isLoggedInSocial()) << "a login waits for its reply";
    EXPECT_EQ(s.pendingRequests(), 2u);
    // Two requests wait, the login first. This reply therefore goes to the login, which leaves the
    // user signed out, and the next one goes to the post.
    EXPECT_TRUE(s.replyConnectionFailed("-1012"));
    EXPECT_FALSE(s.isLoggedInSocial());
    EXPECT_TRUE(s.replyFailed("over capacity"));
    // Both requests are answered by now, so the reply finds an empty queue. It returns false, adds
    // nothing to results and leaves the "dropped" line checked below.
    EXPECT_FALSE(s.replySucceeded()) << "no request waits";
    EXPECT_EQ(results, (std::vector<std::string>{"connfail twitter -1012", "fail twitter over capacity"}));
    s.loginSocial("reader", "s3cret-pass");

    EXPECT_EQ(s.pendingRequests(), 1u);
    // Passing time alone must not settle a request; there is no timeout within this run.
    engine->runFor(60);
    EXPECT_EQ(s.pendingRequests(), 1u) << "nobody answered: still pending";
    EXPECT_TRUE(s.replySucceeded());
    EXPECT_TRUE(s.isLoggedInSocial());
    // The user name enters the save tree once the login has succeeded.
    EXPECT_EQ(engine->persistence().twitter().get("username").asString(), "reader");
    const std::string all = log();
    EXPECT_NE(all.find("platform social login reader"), std::string::npos);
    EXPECT_NE(all.find("platform social reply connfail to login reader: -1012"), std::string::npos);
    EXPECT_NE(all.find("platform social reply ok dropped: no request waits"), std::string::npos) << all;
    // Two logins carried the password, one failed and one successful, so this covers the log lines
    // of both outcomes.
    EXPECT_EQ(all.find("s3cret"), std::string::npos) << "the password reached the log";
}

TEST_F(SocialFixture, ASignInIsSavedByItsNameOnlyAndOutlastsARelaunch) {
    make();
    engine->social().loginSocial("reader", "s3cret-pass");
    engine->social().replySucceeded();
    engine->saveGame();
    EXPECT_TRUE(engine->log().contains("save", "saved"));
    // The raw text is kept as well as parsed, so the password search covers the whole file and not
    // just the twitter table.
    const std::string saved = testutil::TempDir::read(dir.file("save.json"));
    EXPECT_EQ(nlohmann::json::parse(saved)["twitter"]["username"], "reader") << saved;
    EXPECT_EQ(saved.find("s3cret"), std::string::npos);
    // The new engine uses the same savePath, which stands in for a relaunch: the sign-in it
    // reports comes from the file written above.
    make();
    EXPECT_TRUE(engine->social().isLoggedInSocial()) << "the relaunched game is still signed in";
    engine->social().logoutSocial();
    EXPECT_FALSE(engine->social().isLoggedInSocial());
    // Signing out removes the name from the save tree, leaving nil rather than an empty string.
    EXPECT_TRUE(engine->persistence().twitter().get("username").isNil());
}

TEST_F(SocialFixture, TheDeviceAccountsAndASceneSwitchThatEmptiesTheSlots) {
    make("iPad");
    SocialService& s = engine->social();
    // Indexes count from 0, so with these two accounts the active index 1 is "bob".
    s.setDeviceAccounts({"ann", "bob"}, 1);
    EXPECT_EQ(s.getiOSAccountCount(), 2);
    EXPECT_EQ(s.getActiveiOSAccountIndex(), 1);
    EXPECT_EQ(s.getiOSAccountAtIndex(0), "ann");
    // Reading past the end gives an empty string and does not throw.
    EXPECT_EQ(s.getiOSAccountAtIndex(5), "");
    s.setActiveiOSAccount(7);
    EXPECT_EQ(s.getActiveiOSAccountIndex(), 1) << "an index out of range changes nothing";
    // Left unanswered on purpose, so that one request is waiting while the scene changes.
    s.requestAccountsAccess();
    engine->loadScene("form");
    EXPECT_FALSE(s.onRequestSucceeded) << "the old scene's routines are dropped";
    // The request queue belongs to the service and survives the scene switch, unlike the
    // callbacks. The late reply is still accepted, but with the slots empty it reaches nobody and
    // results stays empty.
    EXPECT_EQ(s.pendingRequests(), 1u);
    EXPECT_TRUE(s.replySucceeded());
    EXPECT_TRUE(results.empty());
}

TEST_F(SocialFixture, TheInputScriptTypesIntoFieldsAndRepliesToRequests) {
    make();
    TextField& user = engine->scene()->getAs<TextField>("User");
    TextField& pass = engine->scene()->getAs<TextField>("Pass");
    int edits = 0, returns = 0;
    user.onCharacterEdit = Fn<void()>([&edits] { ++edits; });
    pass.onPressedReturn = Fn<void()>([&returns] { ++returns; });
    // The typed text runs to the end of its line, spaces included, so "the reader" is one entry.
    // The same holds for the failure message "rate limit exceeded".
    InputScript::parse("at 0.5 type User the reader\n"
                       "at 0.6 type Pass s3cret-pass\n"
                       "at 0.7 return Pass\n"
                       "at 0.8 social fail rate limit exceeded\n"
                       "at 0.9 social connfail -1009\n"
                       "at 1.0 social ok\n",
                       "form.txt")
        .schedule(*engine);
    // All three posts are queued before the clock runs, so the replies at 0.8, 0.9 and 1.0 each
    // find a request and answer them in this order.
    engine->social().publishSocial("one");
    engine->social().publishSocial("two");
    engine->social().publishSocial("three");
    // Runs past the last scripted time, 1.0, so every line has fired before the checks.
    engine->runFor(1.5);
    EXPECT_EQ(user.getText(), "the reader");
    // "the reader" has 3 + 1 + 6 = 10 characters, the space counting as an edit too.
    EXPECT_EQ(edits, 10) << "one edit a character";
    EXPECT_TRUE(user.hasFocus());
    EXPECT_EQ(pass.getText(), "s3cret-pass");
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(results, (std::vector<std::string>{"fail twitter rate limit exceeded", "connfail twitter -1009", "ok"}));
    const std::string all = log();
    EXPECT_NE(all.find("input type User \"the reader\""), std::string::npos);
    // For a field marked secret the log names the field but puts "(secret)" in place of its text.
    EXPECT_NE(all.find("input type Pass (secret)"), std::string::npos);
    EXPECT_EQ(all.find("s3cret"), std::string::npos) << "a secret field's text reached the log";
    // Hiding the field makes type() return false and leaves the text it already holds untouched.
    pass.hide();
    EXPECT_FALSE(pass.type("x")) << "a hidden field takes no typing";
    EXPECT_EQ(pass.getText(), "s3cret-pass");
}

TEST_F(SocialFixture, BadSocialAndTextLinesAreRefusedNamingTheLine) {
    // Each line lacks a required part or has an unknown reply word, so parse() itself refuses it
    // and no engine is needed.
    for (const char* line : {"at 1 social", "at 1 social maybe", "at 1 social fail", "at 1 social connfail",
                             "at 1 type User", "at 1 type", "at 1 return"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(InputScript::parse(std::string(line) + "\n", "s.txt"), DataError);
    }
    make();
    // This line is well formed, and parsing cannot know that Label is not a text field. The error
    // therefore comes out of runFor() when the line fires at 0.1, and still carries the script's
    // name and line number.
    InputScript::parse("at 0.1 type Label hello\n", "s.txt").schedule(*engine);
    try {
        engine->runFor(0.5);
        FAIL() << "typing into a label was taken";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("s.txt:1: entity 'Label'"), std::string::npos) << e.what();
    }
}

}  // namespace
