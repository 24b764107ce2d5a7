/*
 * Keeps gameplay statistics in the save itself rather than in members: access to the record goes
 * through statisticsRecord, which validates the stored table and fills in defaults before handing
 * it out. The values it returns act as handles to the saved tables, so setting a field on them
 * changes the save directly. getStats is the entry point and works in a fixed order: validate,
 * compare the clock with the old timestamp, overwrite the timestamp, return the scene's shared
 * Statistics. Since Statistics caches nothing, it and the periodic clock check see each other's
 * changes through the record.
 */
#include "game/runtime/Statistics.h"

#include <array>
#include <map>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

// These three lists drive both the kind checks and the defaults in statisticsRecord. A field read
// elsewhere with asTable, asBool or asNumber must be listed here, or nothing guarantees its kind.
// The strings are also the keys in the save, so renaming one leaves the old data unread.
constexpr std::array<const char*, 6> kTables = {"gourds", "newGourds", "triangles", "newTriangles", "stars",
                                                "newStars"};
constexpr std::array<const char*, 3> kFlags = {"megatomeActive", "cheater", "usedMoonGrotto"};
constexpr std::array<const char*, 3> kCounters = {"rabbitsKilled", "mushroomsPicked", "mushroomsEaten"};

void checkColour(const std::string& colour, const char* op) {
    zorv::check(colour == "blue" || colour == "pink" || colour == "gold",
                std::string(op) + ": \"" + colour + "\" is not a colour (blue, pink or gold)");
}

[[noreturn]] void badEntry(const std::string& field, const zorv::Value& v, const char* expected) {
    throw zorv::DataError("save entry common.statdata." + field + " holds a " + v.kindName() + ", not " + expected);
}

// The scene's one periodic clock check, made by the first statistics request;
// every request also checks at once (check()).
class ClockCheck {
public:
    explicit ClockCheck(Runtime& runtime) : runtime_(runtime) {
        if (!cheater()) runtime_.timer().setTimer(tick_, Statistics::kCheckPeriod);
    }
    // The timer routine captures this, so it has to be cleared before the object goes; for the
    // same reason the class cannot be copied.
    ~ClockCheck() { runtime_.timer().clearTimer(tick_); }
    ClockCheck(const ClockCheck&) = delete;
    ClockCheck& operator=(const ClockCheck&) = delete;

    void check() {
        const zorv::Value record = statisticsRecord(runtime_);
        // A player already marked returns here, so the log line and the achievement are not
        // repeated at each request.
        if (record.get("cheater").asBool()) return;
        const zorv::Value stamp = runtime_.engine().persistence().engineBranch().get("timestamp");
        // Before the first request has stored a timestamp there is nothing to compare with, and
        // the check passes.
        if (!stamp.isNumber()) return;
        const double now = static_cast<double>(runtime_.engine().platform().deviceTime());
        // With a saved stamp of 10000, a device time of 2800 gives 7200 and still passes; 2799
        // gives 7201 and marks the player.
        if (stamp.asNumber() - now <= Statistics::kClockMargin) return;
        runtime_.log().log("<<<CHEATER!!!>>>");
        record.set("cheater", true);
        runtime_.engine().platform().unlockAchievement("ACHIEVEMENT_CHEATING_CHEATER");
        runtime_.timer().clearTimer(tick_);
    }

private:
    bool cheater() const { return statisticsRecord(runtime_).get("cheater").asBool(); }

    Runtime& runtime_;
    TimerRoutine tick_{[this] { check(); }};
};

}  // namespace

zorv::Value statisticsRecord(Runtime& runtime) {
    zorv::Value common = runtime.engine().persistence().common();
    zorv::Value record = common.get("statdata");
    if (record.isNil()) {
        record = zorv::Value::table();
        // The new table is put into the save while still empty; the loops below then fill it
        // through the same handle.
        common.set("statdata", record);
    } else if (!record.isTable()) {
        throw zorv::DataError(std::string("save entry common.statdata holds a ") + record.kindName() +
                              ", not a table");
    }
    // Check every field before filling any, so a bad save is left as it was.
    for (const char* f : kTables) {
        const zorv::Value v = record.get(f);
        if (!v.isNil() && !v.isTable()) badEntry(f, v, "a table");
        if (v.isTable()) {
            // Only the kind is checked here: a saved string other than the three colours is
            // accepted and simply counts towards none of them. A bad entry is named by its full
            // path, such as common.statdata.gourds.cave.
            for (const auto& [scene, colour] : v.asTable().fields)
                if (!colour.isString()) badEntry(std::string(f) + "." + scene, colour, "a colour");
        }
    }
    for (const char* f : kFlags) {
        const zorv::Value v = record.get(f);
        if (!v.isNil() && !v.isBool()) badEntry(f, v, "true or false");
    }
    for (const char* f : kCounters) {
        const zorv::Value v = record.get(f);
        if (!v.isNil() && !v.isNumber()) badEntry(f, v, "a number");
    }
    for (const char* f : kTables)
        if (record.get(f).isNil()) record.set(f, zorv::Value::table());
    for (const char* f : kFlags)
        if (record.get(f).isNil()) record.set(f, false);
    for (const char* f : kCounters)
        if (record.get(f).isNil()) record.set(f, 0);
    return record;
}

std::shared_ptr<Statistics> getStats(Runtime& runtime) {
    // A bad record throws here, before a clock check is created or the timestamp is replaced.
    statisticsRecord(runtime);
    Runtime* rt = &runtime;
    runtime.sceneObject<ClockCheck>([rt] { return std::make_shared<ClockCheck>(*rt); })->check();
    // Must follow the check above: storing the time first would make the saved stamp equal to the
    // clock, and a clock turned back between requests would go unnoticed.
    runtime.engine().persistence().engineBranch().set(
        "timestamp", static_cast<double>(runtime.engine().platform().deviceTime()));
    // Statistics holds nothing but the runtime: the scene's requests share one.
    return runtime.sceneObject<Statistics>([rt] { return std::make_shared<Statistics>(*rt); });
}

Statistics::Statistics(Runtime& runtime) : runtime_(runtime) {}

zorv::Value Statistics::data() const { return statisticsRecord(runtime_); }

// Writes to both tables, so the main table already holds what the new one lists. Adding a scene
// again replaces its colour instead of counting twice.
void Statistics::add(const char* table, const char* newTable, const std::string& scene, const std::string& colour) {
    zorv::check(!scene.empty(), "a collectible needs the name of its scene");
    const zorv::Value d = data();
    d.get(table).set(scene, colour);
    d.get(newTable).set(scene, colour);
}

// Gathers colours by scene first, so a scene in both tables counts once and the new table's colour
// wins. With gourds {a: blue} and newGourds {a: pink, b: blue}, blue is 1 of 5, or 0.2. A null
// table counts the new ones alone. The result is not capped at 1.
double Statistics::share(const char* table, const char* newTable, const std::string& colour, int perColour) const {
    const zorv::Value d = data();
    std::map<std::string, std::string> byScene;
    if (table) {
        for (const auto& [scene, c] : d.get(table).asTable().fields) byScene[scene] = c.asString();
    }
    for (const auto& [scene, c] : d.get(newTable).asTable().fields) byScene[scene] = c.asString();
    int n = 0;
    for (const auto& [scene, c] : byScene)
        if (c == colour) ++n;
    return static_cast<double>(n) / perColour;
}

// For entries made by add the copy changes nothing, and the visible effect is that the new table
// empties, which brings the "new" percentages back to 0.
void Statistics::merge(const char* table, const char* newTable) {
    const zorv::Value d = data();
    zorv::Table& all = d.get(table).asTable();
    zorv::Table& fresh = d.get(newTable).asTable();
    for (const auto& [scene, c] : fresh.fields) all.set(scene, c);
    fresh.fields.clear();
}

int Statistics::count(const char* field) const { return static_cast<int>(data().get(field).asNumber()); }
void Statistics::increment(const char* field) {
    const zorv::Value d = data();
    d.set(field, d.get(field).asNumber() + 1);
}

void Statistics::addGourd(const std::string& scene, const std::string& colour) {
    checkColour(colour, "addGourd");
    add("gourds", "newGourds", scene, colour);
}
bool Statistics::isGourdCompleted(const std::string& scene) const {
    return !data().get("gourds").get(scene).isNil() || !data().get("newGourds").get(scene).isNil();
}
double Statistics::getGourdPercentage(const std::string& colour) const {
    return share("gourds", "newGourds", colour, kGourdsPerColour);
}
double Statistics::getNewGourdPercentage(const std::string& colour) const {
    return share(nullptr, "newGourds", colour, kGourdsPerColour);
}
void Statistics::resetNewGourds() { merge("gourds", "newGourds"); }

void Statistics::addTriangle(const std::string& scene, const std::string& colour) {
    checkColour(colour, "addTriangle");
    add("triangles", "newTriangles", scene, colour);
}
bool Statistics::isTriangleCompleted(const std::string& scene) const {
    return !data().get("triangles").get(scene).isNil() || !data().get("newTriangles").get(scene).isNil();
}
double Statistics::getTrianglePercentage(const std::string& colour) const {
    return share("triangles", "newTriangles", colour, kTrianglesPerColour);
}
double Statistics::getNewTrianglePercentage(const std::string& colour) const {
    return share(nullptr, "newTriangles", colour, kTrianglesPerColour);
}
void Statistics::resetNewTriangle() { merge("triangles", "newTriangles"); }
bool Statistics::allTrianglesComplete() const {
    for (const char* c : {"blue", "pink", "gold"})
        if (getTrianglePercentage(c) <= 0) return false;
    return true;
}

void Statistics::addStar(const std::string& scene, const std::string& colour) {
    checkColour(colour, "addStar");
    add("stars", "newStars", scene, colour);
}

void Statistics::addRabbitKilled() { increment("rabbitsKilled"); }
int Statistics::getRabbitsKilled() const { return count("rabbitsKilled"); }
void Statistics::addMushroomPicked() { increment("mushroomsPicked"); }
int Statistics::getMushroomsPicked() const { return count("mushroomsPicked"); }
void Statistics::addMushroomEaten() {
    // The count is read before it is incremented; afterwards it would be at least 1 and the
    // achievement would never unlock.
    if (count("mushroomsEaten") == 0) runtime_.engine().platform().unlockAchievement("ACHIEVEMENT_USE_MUSHROOM");
    increment("mushroomsEaten");
}
int Statistics::getMushroomsEaten() const { return count("mushroomsEaten"); }

void Statistics::setMegatomeActive() { data().set("megatomeActive", true); }
bool Statistics::canOpenMegatome() const { return data().get("megatomeActive").asBool(); }
void Statistics::setUsedMoonGrotto() { data().set("usedMoonGrotto", true); }
bool Statistics::didUseMoonGrotto() const { return data().get("usedMoonGrotto").asBool(); }
bool Statistics::isCheater() const { return data().get("cheater").asBool(); }
// Reads another scene's save branch, not the statistics record, so statisticsRecord has not
// checked this value. The isBool test makes an absent or differently typed entry count as false.
bool Statistics::canTalkToGraves() const {
    const zorv::Value branch = runtime_.engine().persistence().sceneBranch("summittowercaves");
    const zorv::Value gold = branch.get("goldActive");
    return gold.isBool() && gold.asBool();
}

}  // namespace lyrecast
