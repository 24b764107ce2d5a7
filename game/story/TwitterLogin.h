// The social sign-in panels: a small page that swipes down over the screen
// before a quote can be shared, and the title screen's settings page that
// shows and ends a sign-in.
//
// Two variants, picked by the device (SocialService::useiOSAccounts):
//   TwitterLoginAccounts   choose one of the Twitter accounts stored on the
//                          device: stage 0 asks for access (out of sight),
//                          1 the device store, 2 shown (chooser, or the
//                          no-accounts message); a choice succeeds, cancel
//                          (or a refused access) fails; then the panel closes.
//   TwitterLoginXAuth      a user name and password form: swiping in
//                          (controls unwired) -> open (editing; submit, or in
//                          settings mode while signed in, sign out) -> trying
//                          (a login runs; submit and sign out ignored) -> open
//                          again after a failure, or closing 2 s after a
//                          success. Cancel closes it at any time after the
//                          swipe-in.
// TwitterLogin(bSettings) builds the landscape member of the variant,
// TwitterLoginPortrait (TwitterLoginPortrait.h) the portrait twin; the twins
// differ only by the rows of their PanelLayout. A panel can be started again
// after it has closed.
//
// Each panel sets the engine's social result slots just before its request
// and clears them at its first result; closing detaches them only where they
// still hold the panel's own routines, so a share that the panel's onSuccess
// started keeps its own. A request left unanswered ends after
// kRequestTimeLimit seconds as its failure (device accounts at stage 0: as a
// cancel).
//
// The password never leaves the form: its field is a secret text field (its
// text is never logged), emptied at every start, stop and failure, never
// shown in a label nor saved; a sign-in is logged by the engine by its user
// name only.
//
// Scene content (packages "TwitterLogin" and "TwitterLoginPortrait", entity
// names with the prefix "TWITTER_" or "PTWITTER_"): the page "Group" and its
// part "SignInGroup"; the buttons "cancel" and "submit"; the label
// "topLabel"; the text fields "userTextField" and "passTextField" with the
// labels "userLabel" and "passLabel"; the chooser "left", "right" and
// "username". Each panel plays on the thread "TwitterThread" and swipes with
// the page transitions.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
class TextField;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

inline constexpr const char* kTwitterThread = "TwitterThread";
inline constexpr double kRequestTimeLimit = 15;
inline constexpr double kMessageSeconds = 4;
inline constexpr double kCloseAfterSuccess = 2;

// What sets a landscape panel apart from its portrait twin.
struct PanelLayout {
    const char* package;           // the package holding the panel's entities
    const char* prefix;            // of every entity name
    zorv::Vector3 signInGroupOffset;
    zorv::Vector3 nameOffsetChooser;
    zorv::Vector3 nameOffsetNoAccounts;
    bool swipeOutBeforeShown;      // device accounts: swipe out in stop at stage 0 too
    bool textHints;                // user name and password: the hints "username", "password"
    bool cancelOffset;             // user name and password: place the cancel button
};

extern const PanelLayout kLandscapePanel;

// What every panel offers its owner.
class TwitterPanel {
public:
    virtual ~TwitterPanel() = default;
    virtual void start() = 0;
    virtual void stop() = 0;

    bool isOpen = false;
    zorv::Slot<void()> onSuccess;  // an account was signed in or chosen
    zorv::Slot<void()> onFail;     // the attempt failed, or the chooser was cancelled
    zorv::Slot<void()> onDone;     // the panel has closed
};

class TwitterLoginAccounts : public TwitterPanel {
public:
    TwitterLoginAccounts(Runtime& rt, const PanelLayout& layout, bool settings = false);
    ~TwitterLoginAccounts() override;

    void start() override;
    void stop() override;
    void previousAccount();
    void nextAccount();
    void choose();
    void cancel();

    int userIndex = 0;
    std::string username;
    int stage = 0;

private:
    zorv::Entity& part(const char* name) const;
    void succeeded();
    void failed();
    void showAccounts();
    void showAccount();
    void detachResults();

    Runtime& rt_;
    const PanelLayout& layout_;
    zorv::CutsceneThread* thread_;
    zorv::Fn<void()> onSucceeded_;
    zorv::Fn<void(const std::string&, const std::string&)> onFailed_;
    zorv::Fn<void()> timeLimit_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class TwitterLoginXAuth : public TwitterPanel {
public:
    TwitterLoginXAuth(Runtime& rt, const PanelLayout& layout, bool settings = false);
    ~TwitterLoginXAuth() override;

    void start() override;
    void stop() override;
    void submit();
    void signOut();
    void cancel();

    bool trying = false;
    const std::string& defaultMessage() const { return defaultMessage_; }

private:
    zorv::Entity& part(const char* name) const;
    zorv::TextField& field(const char* name) const;
    void wireControls();
    void offerSignIn();
    void showMessage(const std::string& key);
    void succeeded();
    void failed(const std::string& logLine, const std::string& messageKey);
    void detachResults();

    Runtime& rt_;
    const PanelLayout& layout_;
    bool settings_;
    zorv::CutsceneThread* thread_;
    // Read once, when the package loads.
    std::string signedIn_, signedOut_, signInOnly_, signOutOnly_;
    std::string defaultMessage_;
    zorv::Fn<void()> onSucceeded_;
    zorv::Fn<void(const std::string&, const std::string&)> onFailed_, onConnectionFailed_;
    zorv::Fn<void()> messageOver_, closeLater_, timeLimit_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The panel of the device's variant, landscape.
std::shared_ptr<TwitterPanel> TwitterLogin(Runtime& rt, bool settings = false);
// The variant of the device, by layout.
std::shared_ptr<TwitterPanel> makeTwitterPanel(Runtime& rt, const PanelLayout& layout, bool settings);

// Registers the family of a layout: the package named as the layout's, with
// the constructors <package>, <package>Accounts and <package>XAuth, each
// given bool settings. The layout must live for the launch.
void registerPanelFamily(GameRegistry& registry, const PanelLayout& layout);

// Registers "TwitterLogin" (constructors TwitterLogin, TwitterLoginAccounts and
// TwitterLoginXAuth, each given bool settings).
void registerTwitterLogin(GameRegistry& registry);

}  // namespace lyrecast
