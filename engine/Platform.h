// The platform: its name, the traits of the device (from data/platforms.json
// when present, built-in profiles otherwise; every profile has the social
// service, the iPad and iPhone profiles also the device's account store), and recorders for what the real
// platform would show: achievements, the store-review prompt, alert boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Log.h"

namespace zorv {

class DataIndex;

struct DeviceProfile {
    std::string name;
    int screenWidth = 1024;    // the graphics driver's screen size
    int screenHeight = 768;
    int deviceWidth = 1024;    // the device's own pixel size
    int deviceHeight = 768;
    int widthAdjust = 0;       // letterbox adjustments of the graphics driver
    int heightAdjust = 0;
    int scaleFactor = 1;
    bool touch = true;         // false: a mouse stands in for the finger
    int hands = 2;             // hands holding the device
    bool twitter = true;       // the platform's social service (SocialService::useTwitter)
    bool accountStore = false; // a store of Twitter accounts on the device (useiOSAccounts)
    bool dynamicIsland = false; // a cut-out at the screen's top edge (none of the built-in profiles)
};

class Platform {
public:
    // The name must be one of platformNames() (DataError otherwise). With an
    // index, the profile comes from data/platforms.json when the file exists
    // (a broken file or a malformed profile: DataError naming it).
    Platform(std::string name, EventLog& log, const DataIndex* index = nullptr);

    static const std::vector<std::string>& platformNames();
    // The built-in profile of a platform name (DataError for an unknown name).
    static DeviceProfile builtInProfile(const std::string& name);

    const std::string& platformName() const { return profile_.name; }
    const DeviceProfile& profile() const { return profile_; }
    int screenWidth() const { return profile_.screenWidth; }
    int screenHeight() const { return profile_.screenHeight; }
    int deviceWidth() const { return profile_.deviceWidth; }
    int deviceHeight() const { return profile_.deviceHeight; }
    int widthAdjust() const { return profile_.widthAdjust; }
    int heightAdjust() const { return profile_.heightAdjust; }
    int scaleFactor() const { return profile_.scaleFactor; }
    bool isTouch() const { return profile_.touch; }
    int hands() const { return profile_.hands; }
    bool hasTwitter() const { return profile_.twitter; }
    bool hasAccountStore() const { return profile_.accountStore; }
    bool hasDynamicIsland() const { return profile_.dynamicIsland; }

    // The device's calendar time in whole seconds: the system clock, unless
    // pinned with setDeviceTime (tests, repeatable runs).
    std::int64_t deviceTime() const;
    void setDeviceTime(std::int64_t seconds) { pinnedTime_ = seconds; }

    // Unlocks a platform achievement: logged on "achievement" as
    // "unlocked <id>" the first time only. Returns whether it was new.
    bool unlockAchievement(const std::string& id);
    bool isAchievementUnlocked(const std::string& id) const { return achievementSet_.count(id) != 0; }
    const std::vector<std::string>& unlockedAchievements() const { return achievements_; }

    // The store-review prompt: logged on "platform" as "store review prompt".
    void requestStoreReview();
    int storeReviewRequests() const { return storeReviews_; }

    // An alert box: logged on "platform" as "alert <title>: <message>".
    struct Alert {
        std::string title;
        std::string message;
    };
    void showAlert(const std::string& title, const std::string& message);
    const std::vector<Alert>& alerts() const { return alerts_; }

private:
    EventLog& log_;
    DeviceProfile profile_;
    std::optional<std::int64_t> pinnedTime_;
    std::vector<std::string> achievements_;
    std::set<std::string> achievementSet_;
    int storeReviews_ = 0;
    std::vector<Alert> alerts_;
};

}  // namespace zorv
