/*
 * Holds the fixed table of milestones and keeps the unlocked ids in the save's common branch.
 * Reads of the unlocked ids go through list(), which checks the saved entry and copies it, so the
 * percentage is worked out afresh from the save at each call and no copy in memory can fall behind
 * it.
 */
#include "game/runtime/ProgressAchievements.h"

#include <array>
#include <set>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// The fifteen gourds give 45, the three trigons 21, the four key entries 6 and the other nine 28,
// together 100. A changed percentage has to be balanced elsewhere in the table, and the array size
// must follow the number of rows.
constexpr std::array<ProgressAchievement, 31> kTable = {{
    {"START_THE_GAME", 1},
    {"OPEN_WALL_DOOR", 1},
    {"ACTIVATE_RAINBOW_BRIDGE", 3},
    {"GOT_MEGATOME", 4},
    {"BACK_TO_DEDARUVA", 3},
    {"BACK_TO_CABIN", 5},
    {"GOT_GOURD_mountainside", 3},
    {"GOT_GOURD_secret1_footofmountain", 3},
    {"GOT_GOURD_brisklywalking", 3},
    {"GOT_GOURD_waterfalls", 3},
    {"GOT_GOURD_mountainlakeshore", 3},
    {"GOT_GOURD_mountainmeadow", 3},
    {"GOT_GOURD_cabin", 3},
    {"GOT_GOURD_upslopewoods1", 3},
    {"GOT_GOURD_upslopewoods2", 3},
    {"GOT_GOURD_upslopewoods4", 3},
    {"GOT_GOURD_mountaintop", 3},
    {"GOT_GOURD_secret2_stoneshelter", 3},
    {"GOT_GOURD_hugetree", 3},
    {"GOT_GOURD_lakeshorebunnystraightaway", 3},
    {"GOT_GOURD_lakeshorelake", 3},
    {"GOT_BLUE_TRIGON", 7},
    {"GOT_PINK_TRIGON", 7},
    {"GOT_GOLD_TRIGON", 7},
    {"GOT_KEY_lakeshorelake", 1},
    {"GOT_KEY_secret3_hollowtree", 2},
    {"USED_KEY_upslopewoods1", 1},
    {"USED_KEY_upslopewoods3", 2},
    {"TRIGON_TRIFECTA_RESTORED", 3},
    {"KILLED_GHOUL", 7},
    {"KILLED_GHOUL_NO_CHEATS", 1},
}};

constexpr int sumOfTable() {
    int sum = 0;
    for (const auto& a : kTable) sum += a.percent;
    return sum;
}
// Checked while compiling, so a table that does not add up never builds.
static_assert(sumOfTable() == 100, "the progress percentages must add up to 100");

}  // namespace

std::span<const ProgressAchievement> progressAchievementTable() { return kTable; }

int progressPercent(const std::string& id) {
    // The id is a std::string, so this compares the text and not the pointers.
    for (const auto& a : kTable)
        if (id == a.id) return a.percent;
    return -1;
}

std::shared_ptr<ProgressAchievements> ProgressAchievements::of(Runtime& runtime) {
    Runtime* rt = &runtime;
    // The factory holds a pointer to the runtime, and the object made keeps a reference to it, so
    // the runtime must outlive both.
    return runtime.sceneObject<ProgressAchievements>([rt] { return std::make_shared<ProgressAchievements>(*rt); });
}

ProgressAchievements::ProgressAchievements(Runtime& runtime) : runtime_(runtime) {}

std::vector<std::string> ProgressAchievements::list() const {
    const zorv::Value saved = runtime_.engine().persistence().common().get("achievements");
    std::vector<std::string> out;
    if (saved.isNil()) return out;
    if (!saved.isTable())
        throw zorv::DataError(std::string("save entry common.achievements holds a ") + saved.kindName() +
                              ", not a list");
    const zorv::Table& t = saved.asTable();
    for (std::size_t i = 0; i < t.list.size(); ++i) {
        // A single wrong entry fails the whole read; the message counts entries from 1.
        if (!t.list[i].isString())
            throw zorv::DataError("save entry common.achievements[" + std::to_string(i + 1) + "] holds a " +
                                  t.list[i].kindName() + ", not an id");
        out.push_back(t.list[i].asString());
    }
    return out;
}

bool ProgressAchievements::unlock(const std::string& id) {
    if (progressPercent(id) < 0) {
        runtime_.log().log("NO SUCH ACHIEVEMENT:\t" + id);
        return false;
    }
    // Read before anything is logged or written, so a malformed list raises its error with the
    // save untouched.
    const std::vector<std::string> have = list();  // checks the saved list first
    // Logged before the search for duplicates, so unlocking an id again repeats the line but
    // returns false.
    runtime_.log().log("Achievement Unlocked:\t" + id);
    for (const auto& h : have)
        if (h == id) return false;
    zorv::Value common = runtime_.engine().persistence().common();
    zorv::Value saved = common.get("achievements");
    if (saved.isNil()) {
        saved = zorv::Value::table();
        // The new table is stored first and filled afterwards: the push below reaches the save
        // because the value and the entry share one table.
        common.set("achievements", saved);
    }
    saved.asTable().push(id);
    return true;
}

bool ProgressAchievements::isUnlocked(const std::string& id) const {
    for (const auto& h : list())
        if (h == id) return true;
    return false;
}

std::vector<std::string> ProgressAchievements::unlocked() const { return list(); }

int ProgressAchievements::getPercentage() const {
    std::set<std::string> seen;
    int sum = 0;
    for (const auto& id : list()) {
        // insert() reports false for an id already counted. A list of START_THE_GAME,
        // GOT_KEY_secret3_hollowtree and START_THE_GAME gives 1 + 2 = 3.
        if (!seen.insert(id).second) continue;
        const int p = progressPercent(id);
        // An unknown id yields -1, which would lower the sum if it were added.
        if (p > 0) sum += p;
    }
    return sum;
}

int ProgressAchievements::getLastSeenPercentage() {
    zorv::Value common = runtime_.engine().persistence().common();
    const zorv::Value v = common.get("titlePercentage");
    if (v.isNil()) {
        common.set("titlePercentage", 0);
        return 0;
    }
    if (!v.isNumber())
        throw zorv::DataError(std::string("save entry common.titlePercentage holds a ") + v.kindName() +
                              ", not a number");
    // The cast drops a fraction: 41.9 is read as 41.
    return static_cast<int>(v.asNumber());
}

void ProgressAchievements::setLastSeenPercentage(int percentage) {
    runtime_.engine().persistence().common().set("titlePercentage", percentage);
}

// Leaves an empty table rather than nil, and does not touch titlePercentage.
void ProgressAchievements::reset() { runtime_.engine().persistence().common().set("achievements", zorv::Value::table()); }

}  // namespace lyrecast
