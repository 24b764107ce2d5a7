// The social service: a stand-in for the platform's Twitter service and, on
// devices with an account store, the device's stored Twitter accounts.
//
// Whether the device has the service at all (useTwitter) and an account store
// (useiOSAccounts) are traits of the device profile (Platform.h).
//
// Requests. loginSocial, publishSocial, requestAccountsAccess and
// saveXAuthAccountToiOSAccountStore are requests: each waits for its reply and
// then raises one of the three result slots. The replies are given by a test
// (replySucceeded, replyFailed, replyConnectionFailed) or by an input-script
// line "at T social ok | fail MESSAGE | connfail CODE". A reply answers the
// oldest request still waiting; a request nobody answers stays pending for
// ever (the callers keep their own time limits). A reply with no request
// waiting is logged and dropped.
//
// Result slots. onRequestSucceeded(), onRequestFailed(network, message) and
// onConnectionFailed(network, message), network "twitter". They serve one
// request at a time: whoever starts a request sets the slots it needs just
// before it and clears them at its first result. The service calls what the
// slots hold when the reply comes; it clears them only at a scene switch.
//
// Signing in. A successful login writes the user name to the key "username"
// of the save tree's "twitter" branch; the service is signed in exactly while
// that key holds a name, so a relaunch of a saved game stays signed in.
// logoutSocial signs out at once and removes the key. The password given to
// loginSocial is never kept, logged nor saved: the fake service has no use for
// it once the call returns.
//
// Log (channel "platform"): "social login <user>", "social logout",
// "social publish <text>", "social accounts access asked",
// "social store account asked", "social active account <index>", and for each
// reply "social reply ok to <request>", "social reply fail to <request>:
// <message>", "social reply connfail to <request>: <code>" (requests named
// "login <user>", "publish", "accounts access", "store account").
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Callback.h"

namespace zorv {

class EventLog;
class Persistence;
class Platform;

class SocialService {
public:
    static constexpr const char* kNetwork = "twitter";
    static constexpr const char* kBranch = "twitter";
    static constexpr const char* kUsernameKey = "username";

    SocialService(EventLog& log, Persistence& persistence, const Platform& platform);

    // Device traits.
    bool useTwitter() const;
    bool useiOSAccounts() const;

    bool isLoggedInSocial() const;
    // The signed-in account's name (empty when signed out).
    std::string username() const;
    void loginSocial(const std::string& user, const std::string& password);
    void logoutSocial();
    void publishSocial(const std::string& text);
    void requestAccountsAccess();
    void saveXAuthAccountToiOSAccountStore();

    // The device's stored accounts, counted from 0.
    int getiOSAccountCount() const { return static_cast<int>(accounts_.size()); }
    int getActiveiOSAccountIndex() const { return active_; }  // negative: none
    // The account's name; empty for an index out of range.
    std::string getiOSAccountAtIndex(int index) const;
    // Makes the account active (logged); an index out of range changes nothing.
    void setActiveiOSAccount(int index);
    // The accounts stored on the device (tests, the runner), with the active one.
    void setDeviceAccounts(std::vector<std::string> names, int active = -1);

    // Replies to the oldest waiting request; false when none waits.
    bool replySucceeded();
    bool replyFailed(const std::string& message);
    bool replyConnectionFailed(const std::string& code);

    std::size_t pendingRequests() const { return pending_.size(); }
    // The published texts, oldest first (whatever the replies were).
    const std::vector<std::string>& published() const { return published_; }

    // The engine calls this when a scene is left: the three result slots
    // (which belong to the old scene's code) are emptied; requests still
    // waiting stay waiting.
    void onSceneSwitch();

    Slot<void()> onRequestSucceeded;
    using FailureSlot = Slot<void(const std::string& network, const std::string& message)>;
    FailureSlot onRequestFailed;
    FailureSlot onConnectionFailed;

private:
    enum class Kind { Login, Publish, AccountsAccess, StoreAccount };
    struct Request {
        Kind kind;
        std::string user;  // Login
    };
    static std::string describe(const Request& r);
    void ask(Request r, const std::string& line);
    bool take(Request& out, const std::string& reply);
    bool replyFailure(const std::string& reply, const FailureSlot& slot, const std::string& message);

    EventLog& log_;
    Persistence& persistence_;
    const Platform& platform_;
    std::deque<Request> pending_;
    std::vector<std::string> accounts_;
    int active_ = -1;
    std::string lastLogin_;  // the user of the last successful login (for the account store)
    std::vector<std::string> published_;
};

}  // namespace zorv
