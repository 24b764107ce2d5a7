// One test a road of data/roads.json, named "road.<name>" (ctest -R
// road.cabinlesson runs one): it plays the road through the built runner and
// checks every expectation of its row. A table that cannot be read is one
// failing test, "road.table", with the fault.
//
// The main road's legs (data/mainroad.json) the same way, each alone from its
// prepared save ("mainroad.<name>"), and "mainroad.chain": every leg in order
// from a new game on one save, each leg checked, and at each leg's end the
// quest list, the trigons and the resume scene the next leg's prepared save
// starts from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Roads.h"
#include "TestPaths.h"
#include "tests/apps/RunnerRig.h"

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

class ChainPlay : public testing::Test {
public:
    explicit ChainPlay(std::vector<roads::Road> legs) : legs_(std::move(legs)) {}
    void TestBody() override {
        ASSERT_FALSE(legs_.empty()) << "the main road has no legs";
        EXPECT_TRUE(legs_.front().save.empty()) << "the first leg begins a new game, on no save";
        runnertest::RoadDir dir("lyrecast_mainroad_chain");
        for (std::size_t i = 0; i < legs_.size(); ++i) {
            const roads::Road& leg = legs_[i];
            const roads::RoadRun run = roads::playRoad(leg, LYRECAST_BINARY, LYRECAST_DATA_DIR, dir.save());
            const roads::Verdict verdict = roads::checkRoad(leg, run.log, run.save, run.exitCode);
            for (const std::string& failure : verdict.failures) ADD_FAILURE() << "leg " << leg.name << ": " << failure;
            if (!verdict.holds()) {
                std::cout << "the log of leg " << leg.name << " in the chain:\n" << run.log;
                return;
            }
            if (i + 1 == legs_.size()) break;
            const roads::Road& next = legs_[i + 1];
            ASSERT_TRUE(roads::startingSaveFault(next, LYRECAST_DATA_DIR).empty())
                << "leg " << next.name << "'s prepared save " << next.save << " is "
                << roads::startingSaveFault(next, LYRECAST_DATA_DIR);
            std::ifstream in(std::string(LYRECAST_DATA_DIR) + "/" + next.save);
            const nlohmann::json prepared = nlohmann::json::parse(in);
            EXPECT_EQ(roads::carriedState(run.save).dump(1), roads::carriedState(prepared).dump(1))
                << "leg " << leg.name << " ends where leg " << next.name << "'s prepared save (" << next.save
                << ") does not begin";
        }
    }

private:
    std::vector<roads::Road> legs_;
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
    try {
        const auto legs = roads::loadRoads(std::string(LYRECAST_DATA_DIR) + "/mainroad.json", LYRECAST_DATA_DIR,
                                           roads::SaveFile::CheckedWhenPlayed);
        for (const roads::Road& leg : legs) {
            testing::RegisterTest("mainroad", leg.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                  [leg]() -> testing::Test* { return new RoadPlay(leg); });
        }
        testing::RegisterTest("mainroad", "chain", nullptr, nullptr, __FILE__, __LINE__,
                              [legs]() -> testing::Test* { return new ChainPlay(legs); });
    } catch (const roads::RoadError& e) {
        const std::string what = e.what();
        testing::RegisterTest("mainroad", "table", nullptr, nullptr, __FILE__, __LINE__,
                              [what]() -> testing::Test* { return new TableFault(what); });
    }
    return true;
}();

}  // namespace
