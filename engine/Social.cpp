/*
 * Queues social requests and answers them oldest first. The request methods go through ask, which
 * logs a line and appends to pending_; the reply methods go through take, which removes the front
 * entry, and then log the outcome and call a result slot. Signing in is not tracked by a flag: the
 * name is read from and written to the save tree, while the queue, the accounts, the active index
 * and the published texts live in memory.
 */
#include "Social.h"

#include <utility>

#include "Log.h"
#include "Persistence.h"
#include "Platform.h"

namespace zorv {

SocialService::SocialService(EventLog& log, Persistence& persistence, const Platform& platform)
    : log_(log), persistence_(persistence), platform_(platform) {}

bool SocialService::useTwitter() const { return platform_.profile().twitter; }
bool SocialService::useiOSAccounts() const { return platform_.profile().accountStore; }

std::string SocialService::username() const {
    // Anything but a string under the key gives the empty name, which isLoggedInSocial takes as
    // signed out.
    const Value name = persistence_.twitter().get(kUsernameKey);
    return name.isString() ? name.asString() : std::string();
}

bool SocialService::isLoggedInSocial() const { return !username().empty(); }

void SocialService::loginSocial(const std::string& user, const std::string& /*password*/) {
    ask({Kind::Login, user}, "social login " + user);
}

void SocialService::logoutSocial() {
    persistence_.twitter().set(kUsernameKey, Value{});
    log_.write("platform", "social logout");
}

void SocialService::publishSocial(const std::string& text) {
    published_.push_back(text);
    ask({Kind::Publish, {}}, "social publish " + text);
}

void SocialService::requestAccountsAccess() { ask({Kind::AccountsAccess, {}}, "social accounts access asked"); }

void SocialService::saveXAuthAccountToiOSAccountStore() { ask({Kind::StoreAccount, {}}, "social store account asked"); }

std::string SocialService::getiOSAccountAtIndex(int index) const {
    // Tested before the cast below, which would turn a negative index into a huge one.
    if (index < 0 || index >= getiOSAccountCount()) return {};
    return accounts_[static_cast<std::size_t>(index)];
}

void SocialService::setActiveiOSAccount(int index) {
    if (index < 0 || index >= getiOSAccountCount()) return;
    active_ = index;
    log_.write("platform", "social active account " + std::to_string(index));
}

void SocialService::setDeviceAccounts(std::vector<std::string> names, int active) {
    accounts_ = std::move(names);
    // Checked against the list just moved in, so this must come second: with two names, active 1
    // is kept and active 2 becomes -1.
    active_ = active >= 0 && active < getiOSAccountCount() ? active : -1;
}

void SocialService::onSceneSwitch() {
    onRequestSucceeded.clear();
    onRequestFailed.clear();
    onConnectionFailed.clear();
}

std::string SocialService::describe(const Request& r) {
    switch (r.kind) {
        case Kind::Login: return "login " + r.user;
        case Kind::Publish: return "publish";
        case Kind::AccountsAccess: return "accounts access";
        case Kind::StoreAccount: return "store account";
    }
    return {};
}

void SocialService::ask(Request r, const std::string& line) {
    log_.write("platform", line);
    pending_.push_back(std::move(r));
}

bool SocialService::take(Request& out, const std::string& reply) {
    if (pending_.empty()) {
        log_.write("platform", "social reply " + reply + " dropped: no request waits");
        return false;
    }
    // Removed before the caller raises a slot, so a request started inside that slot queues behind
    // those still waiting.
    out = std::move(pending_.front());
    pending_.pop_front();
    return true;
}

bool SocialService::replySucceeded() {
    Request r;
    if (!take(r, "ok")) return false;
    log_.write("platform", "social reply ok to " + describe(r));
    // State changes before the slot is raised, so a handler of a successful login already sees the
    // new username.
    if (r.kind == Kind::Login) {
        persistence_.twitter().set(kUsernameKey, Value(r.user));
        lastLogin_ = r.user;
    } else if (r.kind == Kind::StoreAccount && !lastLogin_.empty()) {
        // Keeps a name from being stored twice. A relaunch empties lastLogin_, so this branch then
        // needs a fresh login first.
        bool known = false;
        for (const auto& a : accounts_) known = known || a == lastLogin_;
        if (!known) accounts_.push_back(lastLogin_);
    }
    onRequestSucceeded();
    return true;
}

// A failure touches no saved state: a refused login leaves the former username in place.
bool SocialService::replyFailure(const std::string& reply, const FailureSlot& slot, const std::string& message) {
    Request r;
    if (!take(r, reply)) return false;
    log_.write("platform", "social reply " + reply + " to " + describe(r) + ": " + message);
    slot(kNetwork, message);
    return true;
}

bool SocialService::replyFailed(const std::string& message) { return replyFailure("fail", onRequestFailed, message); }

bool SocialService::replyConnectionFailed(const std::string& code) {
    return replyFailure("connfail", onConnectionFailed, code);
}

}  // namespace zorv
