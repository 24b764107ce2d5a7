// Gameplay statistics kept in the save: which scenes' gourds, trigons and
// stars were collected and in which colour, counters and flags, and the check
// that the device clock was not turned back.
//
// Save entries:
//   common.statdata     the statistics record (below), made on the first
//                       request of a game; fields missing from an older save
//                       get their defaults at the next request;
//   engine.timestamp    the device time (whole seconds) at the last request.
// statdata fields: gourds, newGourds, triangles, newTriangles, stars, newStars
// (tables of scene name to colour), megatomeActive, cheater, usedMoonGrotto
// (true or false), rabbitsKilled, mushroomsPicked, mushroomsEaten (counts).
// A field of the wrong kind in the save is a DataError naming the entry; the
// save is left as it was.
//
// Colours are "blue", "pink" and "gold"; any other is an AssertionFailure.
// Per colour there are 5 gourds, 1 trigon and 1 star; each scene holds at
// most one of each kind (the tables are keyed by scene name).
//
// Clock check: every getStats() checks at once; the first of a scene also
// starts, while the player is no cheater, a check every 5 seconds for as long
// as the scene lives, which later requests of the same scene share. A check finds
// cheating when the saved timestamp is more than 7200 seconds (a margin for
// daylight-saving shifts) later than the device time: it logs
// "<<<CHEATER!!!>>>", sets cheater (for good), unlocks the platform
// achievement "ACHIEVEMENT_CHEATING_CHEATER" and stops the periodic check.
// After the check, every request stores the device time in the timestamp.
#pragma once

#include <memory>
#include <string>

#include "engine/Value.h"

namespace lyrecast {

class Runtime;

class Statistics {
public:
    static constexpr int kGourdsPerColour = 5;
    static constexpr int kTrianglesPerColour = 1;
    static constexpr double kClockMargin = 7200;
    static constexpr double kCheckPeriod = 5;

    explicit Statistics(Runtime& runtime);

    void addGourd(const std::string& scene, const std::string& colour);
    bool isGourdCompleted(const std::string& scene) const;
    // Gourds of the colour (the newly collected ones included) / 5.
    double getGourdPercentage(const std::string& colour) const;
    // Gourds of the colour collected since the last resetNewGourds() / 5.
    double getNewGourdPercentage(const std::string& colour) const;
    // Merges the newly collected gourds into the collected ones, then empties them.
    void resetNewGourds();

    void addTriangle(const std::string& scene, const std::string& colour);
    bool isTriangleCompleted(const std::string& scene) const;
    double getTrianglePercentage(const std::string& colour) const;
    double getNewTrianglePercentage(const std::string& colour) const;
    void resetNewTriangle();
    // At least one trigon of each colour.
    bool allTrianglesComplete() const;

    void addStar(const std::string& scene, const std::string& colour);

    void addRabbitKilled();
    int getRabbitsKilled() const;
    void addMushroomPicked();
    int getMushroomsPicked() const;
    // The first eaten mushroom also unlocks the platform achievement
    // "ACHIEVEMENT_USE_MUSHROOM".
    void addMushroomEaten();
    int getMushroomsEaten() const;

    void setMegatomeActive();
    bool canOpenMegatome() const;
    void setUsedMoonGrotto();
    bool didUseMoonGrotto() const;
    bool isCheater() const;
    // The save holds the branch of "summittowercaves" with goldActive true.
    bool canTalkToGraves() const;

    // The record in the save (made or upgraded first).
    zorv::Value data() const;

private:
    double share(const char* table, const char* newTable, const std::string& colour, int perColour) const;
    void add(const char* table, const char* newTable, const std::string& scene, const std::string& colour);
    void merge(const char* table, const char* newTable);
    int count(const char* field) const;
    void increment(const char* field);

    Runtime& runtime_;
};

// The scene's statistics object over the save (one, shared by every request
// of the scene); the clock check runs (see above), then the device time is stored.
std::shared_ptr<Statistics> getStats(Runtime& runtime);

// The save's statistics record, made or upgraded in place (the DataError rules
// above). Used by getStats and by the statistics object itself.
zorv::Value statisticsRecord(Runtime& runtime);

}  // namespace lyrecast
