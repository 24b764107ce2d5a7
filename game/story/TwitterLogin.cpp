/*
 * Drives two sign-in panels over scene entities found by the layout's name prefix;
 * makeTwitterPanel picks one by asking the social service. Opening a panel resets its entities and
 * state. A request puts the panel's stored routines into the engine's shared social slots and
 * starts a time limit, and the answer comes back through succeeded or failed. The chooser asks as
 * soon as it starts and swipes in afterwards, while the form swipes in first and asks on submit.
 * Both end in stop, which unhooks the buttons and reports onDone.
 */
#include "game/story/TwitterLogin.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Social.h"
#include "engine/Text.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to one source file. Panels keep a reference to the layout, not a copy.
const PanelLayout kLandscapePanel = {
    .package = "TwitterLogin",
    .prefix = "TWITTER_",
    .signInGroupOffset = {75, 0, -75},
    .nameOffsetChooser = {100, 325, -10},
    .nameOffsetNoAccounts = {50, 305, -10},
    .swipeOutBeforeShown = true,
    .textHints = true,
    .cancelOffset = true,
};

namespace {

// The panel's entity of that name part ("cancel" -> "TWITTER_cancel").
zorv::Entity& panelPart(Runtime& rt, const PanelLayout& layout, const char* name) {
    // The prefix becomes a std::string first, because two const char pointers cannot be joined
    // with +.
    return rt.scene().get(std::string(layout.prefix) + name);
}

std::string text(Runtime& rt, const char* key) { return rt.engine().locale().getString(key); }

// Stores the panel's result routines in the engine's slots.
void attach(zorv::SocialService& social, const zorv::Fn<void()>& ok,
            const zorv::Fn<void(const std::string&, const std::string&)>& failed,
            const zorv::Fn<void(const std::string&, const std::string&)>& connectionFailed) {
    social.onRequestSucceeded = ok;
    social.onRequestFailed = failed;
    social.onConnectionFailed = connectionFailed;
}

// Clears each of the engine's slots that still holds the panel's routine.
void detach(zorv::SocialService& social, const zorv::Fn<void()>& ok,
            const zorv::Fn<void(const std::string&, const std::string&)>& failed,
            const zorv::Fn<void(const std::string&, const std::string&)>& connectionFailed) {
    // The match is against the same Fn that attach stored, which is why the panels bind their
    // result routines once and keep them in members. Each slot is tested by itself, as another
    // user may have taken over only some of them.
    if (social.onRequestSucceeded.routine() == ok) social.onRequestSucceeded.clear();
    if (social.onRequestFailed.routine() == failed) social.onRequestFailed.clear();
    if (social.onConnectionFailed.routine() == connectionFailed) social.onConnectionFailed.clear();
}

// Loads the panel's packages and hangs its placed parts on the page: the
// sign-in part and the cancel button follow the page, the account name the
// sign-in part (each with the offset it has, until start sets its own).
void loadPanelPackages(Runtime& rt, const PanelLayout& layout) {
    rt.loadPackage(layout.package);
    rt.loadPackage(kPageTransitionsPackage);
    const std::string p = layout.prefix;
    // Each pair is a part and what it follows. In the landscape panel TWITTER_username follows
    // TWITTER_SignInGroup, which follows TWITTER_Group, so moving the page carries all three.
    const std::pair<const char*, const char*> followers[] = {
        {"SignInGroup", "Group"}, {"cancel", "Group"}, {"username", "SignInGroup"}};
    for (const auto& [part, page] : followers) {
        zorv::Entity& e = rt.scene().get(p + part);
        // A part that already follows something keeps that link and its offset.
        if (e.getFollow().empty()) e.setFollow(p + page, e.getFollowOffset());
    }
}

}  // namespace

// ---------------------------------------------------------------- device accounts

TwitterLoginAccounts::TwitterLoginAccounts(Runtime& rt, const PanelLayout& layout, bool /*settings*/)
    : rt_(rt), layout_(layout) {
    // Must come first: the part lookups need the package's entities in the scene.
    loadPanelPackages(rt, layout);
    thread_ = &rt.scene().cutscenes().createThread(kTwitterThread);
    onSucceeded_ = lifeline_.bind([this] { succeeded(); });
    // The accounts requests have no connection slot of their own: a
    // connection failure counts as a failure too.
    onFailed_ = lifeline_.bind<void(const std::string&, const std::string&)>(
        [this](const std::string&, const std::string&) { failed(); });
    // The limit covers only the wait for access. Once the chooser is up, stage is 2 and a late
    // firing does nothing.
    timeLimit_ = lifeline_.bind([this] {
        if (isOpen && stage == 0) cancel();
    });
}

TwitterLoginAccounts::~TwitterLoginAccounts() {
    // Destroying an open panel does not run stop, so there is no swipe and no onDone; only the
    // slots and the timer are released.
    detachResults();
    rt_.timer().clearTimer(timeLimit_);
}

zorv::Entity& TwitterLoginAccounts::part(const char* name) const { return panelPart(rt_, layout_, name); }

// onFailed_ is passed twice because start attaches it to both failure slots.
void TwitterLoginAccounts::detachResults() { detach(rt_.engine().social(), onSucceeded_, onFailed_, onFailed_); }

void TwitterLoginAccounts::start() {
    part("userLabel").setVisible(false);
    part("passLabel").setVisible(false);
    // The page waits at x = -400 while access is asked for; the swipe in comes later, from
    // showAccounts.
    part("Group").setPosition({-400, 0, 0});
    part("SignInGroup").setFollowOffset(layout_.signInGroupOffset);
    // Set before the request, since succeeded and failed ignore answers while the panel is closed.
    isOpen = true;
    part("cancel").onClickUp = lifeline_.bind([this] { cancel(); });
    stage = 0;
    for (const char* name : {"left", "right", "submit", "topLabel"}) part(name).setVisible(false);
    part("username").setText(text(rt_, "TWITTER_REQUESTING"));
    zorv::SocialService& social = rt_.engine().social();
    // Slots and time limit are in place before the request goes out, so even an answer given
    // during the call finds them.
    attach(social, onSucceeded_, onFailed_, onFailed_);
    rt_.timer().setTimeout(timeLimit_, kRequestTimeLimit);
    social.requestAccountsAccess();
}

void TwitterLoginAccounts::succeeded() {
    if (!isOpen) return;
    // The first answer runs from stage 0 through 1 to the chooser in one call, and showAccounts
    // leaves stage at 2. A further answer then matches neither test and changes nothing.
    if (stage == 0) {
        rt_.timer().clearTimer(timeLimit_);
        // Stage 1 would copy the credentials of a former user-name sign-in
        // into the device's store unasked; the copy is left out, and the
        // stage counts as passed as it does whatever its result.
        stage = 1;
    }
    if (stage == 1) showAccounts();
}

void TwitterLoginAccounts::failed() {
    if (!isOpen) return;
    // Only a failure at stage 0 closes the panel, through cancel and so with onFail. Later ones
    // are handled like any other answer.
    if (stage == 0)
        cancel();
    else
        succeeded();
}

void TwitterLoginAccounts::showAccounts() {
    zorv::SocialService& social = rt_.engine().social();
    zorv::Entity& name = part("username");
    // Without accounts the arrows and the submit button stay hidden and unwired, which leaves
    // cancel as the way out.
    if (social.getiOSAccountCount() > 0) {
        for (const char* n : {"left", "right", "username"}) part(n).setVisible(true);
        zorv::Entity& top = part("topLabel");
        top.setVisible(true);
        top.setText(text(rt_, "TWITTER_SELECT_MSG"));
        part("left").onClickUp = lifeline_.bind([this] { previousAccount(); });
        part("right").onClickUp = lifeline_.bind([this] { nextAccount(); });
        const int active = social.getActiveiOSAccountIndex();
        // A negative index means no active account and starts the chooser at the first one: -1
        // becomes 0, while 2 stays 2.
        userIndex = active < 0 ? 0 : active;
        name.setFollowOffset(layout_.nameOffsetChooser);
        showAccount();
        zorv::Entity& submit = part("submit");
        submit.setVisible(true);
        submit.setText(text(rt_, "TWITTER_SELECT_BUTTON"));
        submit.onClickUp = lifeline_.bind([this] { choose(); });
    } else {
        name.setFollowOffset(layout_.nameOffsetNoAccounts);
        name.setText(text(rt_, "TWITTER_NO_ACCOUNTS"));
    }
    PageTransition(rt_, "", part("Group").name(), "SwipeDown", thread_);
    // stop reads this to know that the page has been swiped in and has to be swiped out.
    stage = 2;
}

void TwitterLoginAccounts::showAccount() {
    // Reads the name at userIndex, so callers settle the index first.
    username = rt_.engine().social().getiOSAccountAtIndex(userIndex);
    part("username").setText(username);
}

void TwitterLoginAccounts::previousAccount() {
    const int count = rt_.engine().social().getiOSAccountCount();
    // With no accounts left, stepping back from 0 would give index -1.
    if (count <= 0) return;
    // Wraps at the front: with 3 accounts, 0 goes to 2 and 2 goes to 1.
    userIndex = userIndex <= 0 ? count - 1 : userIndex - 1;
    showAccount();
}

void TwitterLoginAccounts::nextAccount() {
    const int count = rt_.engine().social().getiOSAccountCount();
    if (count <= 0) return;
    // Wraps at the end: with 3 accounts, 2 goes to 0. The >= also brings an index beyond a
    // shrunken list back to 0.
    userIndex = userIndex >= count - 1 ? 0 : userIndex + 1;
    showAccount();
}

void TwitterLoginAccounts::choose() {
    if (!isOpen) return;
    // The choice is made active before onSuccess, so the owner's routine already works with the
    // chosen account.
    rt_.engine().social().setActiveiOSAccount(userIndex);
    safeCall(onSuccess);
    stop();
}

void TwitterLoginAccounts::cancel() {
    if (!isOpen) return;
    // Reached from the button, the time limit and a refused access alike. The owner hears onFail
    // first, then onDone from stop.
    safeCall(onFail);
    stop();
}

void TwitterLoginAccounts::stop() {
    if (!isOpen) return;
    // Cleared before any callback, so a stop called from within onDone returns at once.
    isOpen = false;
    rt_.timer().clearTimer(timeLimit_);
    detachResults();
    for (const char* n : {"cancel", "left", "right", "submit"}) part(n).onClickUp.clear();
    // At stage 0 the page was never swiped in. The landscape layout plays the swipe out even then;
    // the portrait one skips it.
    if (stage != 0 || layout_.swipeOutBeforeShown) PageTransition(rt_, part("Group").name(), "", "SwipeUp");
    safeCall(onDone);
    // Ready for the other variant once the panel's own play has ended.
    auto restore = [this] {
        part("userLabel").setVisible(true);
        part("passLabel").setVisible(true);
        for (const char* n : {"left", "right", "username"}) part(n).setVisible(false);
    };
    // thread_ carries only the swipe in, as the swipe out above is not given it. If the panel
    // closes while still coming in, the labels are put back when that play ends.
    if (!thread_->isPlaying()) {
        restore();
        return;
    }
    thread_->onDead = lifeline_.bind([this, restore] {
        // Clears itself so that it runs for this play only.
        thread_->onDead.clear();
        restore();
    });
}

// ---------------------------------------------------------------- user name and password

TwitterLoginXAuth::TwitterLoginXAuth(Runtime& rt, const PanelLayout& layout, bool settings)
    : rt_(rt), layout_(layout), settings_(settings) {
    loadPanelPackages(rt, layout);
    thread_ = &rt.scene().cutscenes().createThread(kTwitterThread);
    signedIn_ = text(rt, "TWITTER_SIGNED_IN");
    signedOut_ = text(rt, "TWITTER_SIGNED_OUT");
    signInOnly_ = text(rt, "TWITTER_SIGN_IN_ONLY");
    signOutOnly_ = text(rt, "TWITTER_SIGN_OUT_ONLY");
    // Both fields must be text fields; they show once the panel has swiped in.
    field("userTextField").hide();
    field("passTextField").hide();
    onSucceeded_ = lifeline_.bind([this] { succeeded(); });
    onFailed_ = lifeline_.bind<void(const std::string&, const std::string&)>(
        [this](const std::string&, const std::string& message) {
            failed("twitter login failed! " + message, "TWITTER_WRONG_LOGIN");
        });
    onConnectionFailed_ = lifeline_.bind<void(const std::string&, const std::string&)>(
        [this](const std::string&, const std::string& code) {
            // The code "-1012" is reported as a wrong login; every other code shows the connection
            // message.
            failed("twitter connection failed! " + code, code == "-1012" ? "TWITTER_WRONG_LOGIN" : "TWITTER_CONNECT_FAIL");
        });
    // Reads defaultMessage_ when the timer fires, not when the message was shown, so a change made
    // in between takes effect.
    messageOver_ = lifeline_.bind([this] { part("topLabel").setText(defaultMessage_); });
    closeLater_ = lifeline_.bind([this] { stop(); });
    timeLimit_ = lifeline_.bind([this] {
        if (trying) failed("twitter connection failed! no answer", "TWITTER_CONNECT_FAIL");
    });
}

TwitterLoginXAuth::~TwitterLoginXAuth() {
    detachResults();
    for (const auto& f : {messageOver_, closeLater_, timeLimit_}) rt_.timer().clearTimer(f);
}

zorv::Entity& TwitterLoginXAuth::part(const char* name) const { return panelPart(rt_, layout_, name); }

zorv::TextField& TwitterLoginXAuth::field(const char* name) const {
    return rt_.scene().getAs<zorv::TextField>(std::string(layout_.prefix) + name);
}

void TwitterLoginXAuth::detachResults() {
    detach(rt_.engine().social(), onSucceeded_, onFailed_, onConnectionFailed_);
}

void TwitterLoginXAuth::start() {
    zorv::TextField& user = field("userTextField");
    zorv::TextField& pass = field("passTextField");
    if (layout_.textHints) {
        pass.setTextHint("password");
        user.setTextHint("username");
    }
    // The button moves down by the platform's height adjustment: a value of 20 gives the offset
    // {48, -20, -5}.
    if (layout_.cancelOffset)
        part("cancel").setFollowOffset({48, -static_cast<double>(rt_.engine().platform().heightAdjust()), -5});
    isOpen = true;
    zorv::SocialService& social = rt_.engine().social();
    // Read once, so the button's label and the routine wired after the swipe agree.
    const bool signedIn = social.isLoggedInSocial();
    zorv::Entity& submit = part("submit");
    // Only the settings page offers sign-out. Elsewhere a signed-in player still gets the sign-in
    // form.
    if (settings_ && signedIn) {
        defaultMessage_ = signedIn_;
        submit.setText(signOutOnly_);
        const std::string name = social.username();
        if (!name.empty()) user.setText(name);
    } else {
        defaultMessage_ = settings_ ? signedOut_ : text(rt_, "TWITTER_BROADCAST");
        submit.setText(signInOnly_);
    }
    pass.setText("");
    // stop leaves this timer running, so one from the previous opening may still be pending.
    rt_.timer().clearTimer(messageOver_);
    part("topLabel").setText(defaultMessage_);
    PageTransition(rt_, "", part("Group").name(), "SwipeDown", thread_);
    // Controls are wired only when the swipe in has ended. The isOpen test covers a panel that was
    // stopped during it.
    thread_->onDead = lifeline_.bind([this, signOutMode = settings_ && signedIn] {
        thread_->onDead.clear();
        if (!isOpen) return;
        wireControls();
        // Must follow wireControls, which has just bound the button to submit.
        if (signOutMode) part("submit").onClickUp = lifeline_.bind([this] { signOut(); });
    });
}

void TwitterLoginXAuth::wireControls() {
    zorv::TextField& user = field("userTextField");
    zorv::TextField& pass = field("passTextField");
    part("cancel").onClickUp = lifeline_.bind([this] { cancel(); });
    part("submit").onClickUp = lifeline_.bind([this] { submit(); });
    const zorv::Fn<void()> edit([this] { offerSignIn(); });
    user.onCharacterEdit = edit;
    pass.onCharacterEdit = edit;
    user.onPressedReturn = lifeline_.bind([this] { field("passTextField").gainFocus(); });
    pass.onPressedReturn = lifeline_.bind([this] { submit(); });
    // Shown last, so the player cannot type into a field whose routines are not yet set.
    user.show();
    pass.show();
}

// A player who edits is offered to sign in with what was typed.
void TwitterLoginXAuth::offerSignIn() {
    zorv::Entity& submit = part("submit");
    submit.setText(signInOnly_);
    // Replaces signOut, so a single edit ends the sign-out offer until the next start. The this->
    // is needed because the local entity hides the method's name.
    submit.onClickUp = lifeline_.bind([this] { this->submit(); });
}

void TwitterLoginXAuth::showMessage(const std::string& key) {
    part("topLabel").setText(text(rt_, key.c_str()));
    rt_.timer().setTimeout(messageOver_, kMessageSeconds);
}

void TwitterLoginXAuth::submit() {
    if (trying || !isOpen) return;
    const std::string password = field("passTextField").getText();
    const std::string user = field("userTextField").getText();
    // Either field being empty stops here, before trying is set, so the player can submit again at
    // once.
    if (user.empty() || password.empty()) {
        showMessage("TWITTER_FILL_OUT");
        return;
    }
    trying = true;
    // Otherwise an earlier message running out would overwrite the signing-in text.
    rt_.timer().clearTimer(messageOver_);
    part("topLabel").setText(text(rt_, "TWITTER_SIGNING_IN"));
    zorv::SocialService& social = rt_.engine().social();
    attach(social, onSucceeded_, onFailed_, onConnectionFailed_);
    rt_.timer().setTimeout(timeLimit_, kRequestTimeLimit);
    social.loginSocial(user, password);
}

void TwitterLoginXAuth::succeeded() {
    // Released before onSuccess, so a request the owner starts there can take the slots.
    detachResults();
    trying = false;
    rt_.timer().clearTimer(timeLimit_);
    safeCall(onSuccess);
    showMessage("TWITTER_SUCCESS");
    if (settings_) defaultMessage_ = signedIn_;
    // Saved after every sign-in, so the signed-in account is in the save
    // whether or not one was signed in before.
    rt_.engine().saveGame();
    // Closing after 2 seconds comes before the message's 4 run out, so the panel leaves with the
    // success text still on it.
    rt_.timer().setTimeout(closeLater_, kCloseAfterSuccess);
}

void TwitterLoginXAuth::failed(const std::string& logLine, const std::string& messageKey) {
    detachResults();
    trying = false;
    rt_.timer().clearTimer(timeLimit_);
    // The user name stays, so only the password has to be typed again.
    field("passTextField").setText("");
    rt_.engine().log().log(logLine);
    showMessage(messageKey);
    if (settings_) defaultMessage_ = signedOut_;
    // The form remains open after a failure; onDone comes only from stop.
    safeCall(onFail);
}

void TwitterLoginXAuth::signOut() {
    if (trying || !isOpen) return;
    field("userTextField").setText("");
    field("passTextField").setText("");
    // Turns the button back into sign-in, as setText may not count as an edit.
    offerSignIn();
    defaultMessage_ = signedOut_;
    detachResults();
    showMessage("TWITTER_SIGNED_OUT");
    zorv::Engine& engine = rt_.engine();
    engine.social().logoutSocial();
    // Saved after the logout, so the save holds the signed-out state.
    engine.saveGame();
}

// Cancelling leaves no sign-in behind: a late answer to the login reaches
// nobody, and a reopened panel can submit again.
void TwitterLoginXAuth::cancel() {
    // Unlike the chooser's cancel, this does not call onFail; the owner hears only onDone.
    detachResults();
    trying = false;
    rt_.timer().clearTimer(timeLimit_);
    stop();
}

void TwitterLoginXAuth::stop() {
    if (!isOpen) return;
    isOpen = false;
    // If the player cancels within the 2 seconds after a success, the old timer must not close a
    // panel that has been reopened.
    rt_.timer().clearTimer(closeLater_);
    part("cancel").onClickUp.clear();
    part("submit").onClickUp.clear();
    for (const char* name : {"userTextField", "passTextField"}) {
        zorv::TextField& f = field(name);
        f.hideKeyboard();
        f.hide();
    }
    field("passTextField").setText("");
    PageTransition(rt_, part("Group").name(), "", "SwipeUp");
    // Called once the swipe out has been started, without waiting for its end.
    safeCall(onDone);
}

// ---------------------------------------------------------------- factory

std::shared_ptr<TwitterPanel> makeTwitterPanel(Runtime& rt, const PanelLayout& layout, bool settings) {
    if (rt.engine().social().useiOSAccounts()) return std::make_shared<TwitterLoginAccounts>(rt, layout, settings);
    return std::make_shared<TwitterLoginXAuth>(rt, layout, settings);
}

std::shared_ptr<TwitterPanel> TwitterLogin(Runtime& rt, bool settings) {
    return makeTwitterPanel(rt, kLandscapePanel, settings);
}

void registerPanelFamily(GameRegistry& registry, const PanelLayout& layout) {
    const std::string family = layout.package;
    // The layout is captured by reference and read each time a panel is built.
    registry.addConstructor<TwitterPanel, bool>(family, family, [&layout](Runtime& rt, bool settings) {
        return makeTwitterPanel(rt, layout, settings);
    });
    // This constructor and the next skip the device check and build their variant directly.
    registry.addConstructor<TwitterPanel, bool>(family, family + "Accounts", [&layout](Runtime& rt, bool settings) {
        return std::make_shared<TwitterLoginAccounts>(rt, layout, settings);
    });
    registry.addConstructor<TwitterPanel, bool>(family, family + "XAuth", [&layout](Runtime& rt, bool settings) {
        return std::make_shared<TwitterLoginXAuth>(rt, layout, settings);
    });
}

void registerTwitterLogin(GameRegistry& registry) { registerPanelFamily(registry, kLandscapePanel); }

}  // namespace lyrecast
