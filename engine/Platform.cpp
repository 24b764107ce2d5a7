/*
 * Settles what device the game believes it runs on and records what it asks of the platform. The
 * constructor starts from a built-in profile, lays the fields of an optional JSON file over it and
 * checks the result, so it ends with a usable profile or throws. After that, achievements, review
 * prompts and alerts are kept in memory and written to the log.
 */
#include "Platform.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

#include "DataIndex.h"
#include "Errors.h"
#include "Json.h"

namespace zorv {

namespace {

const char* const kProfilesFile = "platforms.json";

void applyField(DeviceProfile& p, const std::string& key, const nlohmann::json& v,
                const std::function<DataError(const std::string&)>& fault) {
    // The key is matched to the address of the member it sets, first among the booleans, then
    // among the integers. A key found in neither is an error, so a misspelt field does not pass
    // unnoticed, and "name" cannot be changed from the file.
    bool* flag = key == "touch"          ? &p.touch
                 : key == "twitter"      ? &p.twitter
                 : key == "accountStore" ? &p.accountStore
                 : key == "dynamicIsland" ? &p.dynamicIsland
                                         : nullptr;
    if (flag) {
        if (!v.is_boolean()) throw fault("\"" + key + "\" must be true or false");
        *flag = v.get<bool>();
        return;
    }
    int* field = key == "screenWidth"    ? &p.screenWidth
                 : key == "screenHeight" ? &p.screenHeight
                 : key == "deviceWidth"  ? &p.deviceWidth
                 : key == "deviceHeight" ? &p.deviceHeight
                 : key == "widthAdjust"  ? &p.widthAdjust
                 : key == "heightAdjust" ? &p.heightAdjust
                 : key == "scaleFactor"  ? &p.scaleFactor
                 : key == "hands"        ? &p.hands
                                         : nullptr;
    if (!field) throw fault("unknown field \"" + key + "\"");
    // The bounds make the later cast to int lossless. With a 32-bit int, 3000000000 is refused
    // instead of wrapping to a negative size.
    const auto n = wholeNumberIn(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!n)
        throw fault("\"" + key + "\" must be a whole number from " + std::to_string(std::numeric_limits<int>::min()) +
                    " to " + std::to_string(std::numeric_limits<int>::max()));
    *field = static_cast<int>(*n);
}

}  // namespace

const std::vector<std::string>& Platform::platformNames() {
    // Used to check the file's keys and to list the known names in an error. builtInProfile()
    // chooses by its own comparisons, so a new platform has to be added in both places.
    static const std::vector<std::string> names{"PC", "Android", "iPad", "iPad2", "iPhone4", "iPhone3GS"};
    return names;
}

DeviceProfile Platform::builtInProfile(const std::string& name) {
    //               name        screen     device     adjust  scale touch hands
    auto make = [](const char* n, int sw, int sh, int dw, int dh, int wa, int ha, int sf, bool t, int h) {
        DeviceProfile p;
        p.name = n;
        p.screenWidth = sw;
        p.screenHeight = sh;
        p.deviceWidth = dw;
        p.deviceHeight = dh;
        p.widthAdjust = wa;
        p.heightAdjust = ha;
        p.scaleFactor = sf;
        p.touch = t;
        p.hands = h;
        // rfind with position 0 can match only at the start, which makes this a prefix test: true
        // for "iPad2", false for "PC".
        p.accountStore = std::string(n).rfind("iP", 0) == 0;  // the iPad and iPhone profiles
        return p;
    };
    if (name == "PC") return make("PC", 1024, 768, 1280, 960, 0, 0, 1, false, 0);
    if (name == "Android") return make("Android", 1024, 768, 800, 480, -64, 0, 1, true, 2);
    if (name == "iPad") return make("iPad", 1024, 768, 1024, 768, 0, 0, 1, true, 2);
    if (name == "iPad2") return make("iPad2", 1024, 768, 1024, 768, 0, 0, 1, true, 2);
    if (name == "iPhone4") return make("iPhone4", 1024, 768, 960, 640, -32, -48, 2, true, 2);
    if (name == "iPhone3GS") return make("iPhone3GS", 1024, 768, 480, 320, -32, -48, 1, true, 2);
    std::string known;
    for (const auto& n : platformNames()) known += (known.empty() ? "" : ", ") + n;
    throw DataError("unknown platform '" + name + "' (known: " + known + ")");
}

Platform::Platform(std::string name, EventLog& log, const DataIndex* index)
    : log_(log), profile_(builtInProfile(name)) {
    // The built-in profile is already in place here, so an unknown platform name throws before any
    // file is read, and without an index or the file the built-in values stand.
    if (!index || !index->hasFile(kProfilesFile)) return;
    std::string path = index->filePath(kProfilesFile);
    nlohmann::json doc = readJsonFile(path);
    auto fail = [&](const std::string& what) { return DataError("platform profiles '" + path + "': " + what); };
    if (!doc.is_object()) throw fail("expected an object of profiles by platform name");
    // Every profile's name and type are checked, even for platforms not in use. The fields are
    // checked only for the chosen one, so a bad field under "iPad" is not reported while running
    // as "PC".
    for (const auto& [key, v] : doc.items()) {
        const auto& names = platformNames();
        if (std::find(names.begin(), names.end(), key) == names.end()) throw fail("unknown platform '" + key + "'");
        if (!v.is_object()) throw fail("profile '" + key + "' must be an object");
    }
    if (!doc.contains(profile_.name)) return;
    std::function<DataError(const std::string&)> fault = [&](const std::string& what) {
        return fail("profile '" + profile_.name + "': " + what);
    };
    // Fields the file leaves out keep their built-in values: a "PC" profile with only deviceWidth
    // 1920 still has deviceHeight 960.
    for (const auto& [key, v] : doc[profile_.name].items()) applyField(profile_, key, v, fault);
    // Checked once all fields are in, as the final values mix both sources. The adjustments are
    // not tested because they may be negative, as in the Android profile's -64.
    if (profile_.screenWidth <= 0 || profile_.screenHeight <= 0 || profile_.deviceWidth <= 0 ||
        profile_.deviceHeight <= 0 || profile_.scaleFactor <= 0 || profile_.hands < 0)
        throw fault("sizes and the scale factor must be positive, hands not negative");
}

std::int64_t Platform::deviceTime() const {
    // A pinned time replaces the system clock, so results that depend on the time can be repeated.
    if (pinnedTime_) return *pinnedTime_;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Platform::unlockAchievement(const std::string& id) {
    // The set detects repeats while the list keeps the order of unlocking. Unlocking the same id
    // again returns false and adds no log entry.
    if (!achievementSet_.insert(id).second) return false;
    achievements_.push_back(id);
    log_.write("achievement", "unlocked " + id);
    return true;
}

void Platform::requestStoreReview() {
    ++storeReviews_;
    log_.write("platform", "store review prompt");
}

void Platform::showAlert(const std::string& title, const std::string& message) {
    // Repeats are kept, unlike achievements: the same alert shown twice makes two entries.
    alerts_.push_back({title, message});
    log_.write("platform", "alert " + title + ": " + message);
}

}  // namespace zorv
