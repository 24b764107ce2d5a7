// One test a road of data/roads.json, named "road.<name>" (ctest -R
// road.cabinlesson runs one): it plays the road through the built runner and
// checks every expectation of its row. A table that cannot be read is one
// failing test, "road.table", with the fault.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "Roads.h"
#include "TestPaths.h"

namespace {

class RoadPlay : public testing::Test {
public:
    explicit RoadPlay(roads::Road road) : road_(std::move(road)) {}
    void TestBody() override {
        const roads::RoadRun run = roads::playRoad(road_, LYRECAST_BINARY, LYRECAST_DATA_DIR);
        const roads::Verdict verdict = roads::checkRoad(road_, run.log, run.save, run.exitCode);
        for (const std::string& failure : verdict.failures) ADD_FAILURE() << "road " << road_.name << ": " << failure;
        if (!verdict.holds()) std::cout << "the log of road " << road_.name << ":\n" << run.log;
    }

private:
    roads::Road road_;
};

class TableFault : public testing::Test {
public:
    explicit TableFault(std::string what) : what_(std::move(what)) {}
    void TestBody() override { FAIL() << what_; }

private:
    std::string what_;
};

const bool registered = [] {
    try {
        for (const roads::Road& road : roads::loadRoads(std::string(LYRECAST_DATA_DIR) + "/roads.json", LYRECAST_DATA_DIR)) {
            testing::RegisterTest("road", road.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                  [road]() -> testing::Test* { return new RoadPlay(road); });
        }
    } catch (const roads::RoadError& e) {
        const std::string what = e.what();
        testing::RegisterTest("road", "table", nullptr, nullptr, __FILE__, __LINE__,
                              [what]() -> testing::Test* { return new TableFault(what); });
    }
    return true;
}();

}  // namespace
