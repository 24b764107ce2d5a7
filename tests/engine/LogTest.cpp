// Numbers in log lines are written whole, however long.
#include "Log.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Engine.h"
#include "Input.h"
#include "TestPaths.h"

namespace zorv {
namespace {

TEST(LogNumbers, FixedDecimalsAreNeverCut) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, 3, "0.000"},
        {1.5, 3, "1.500"},
        {-2.25, 1, "-2.2"},
        {1e30, 3, "1000000000000000019884624838656.000"},
        {-1e300, 0, "-1" + std::string(300, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.text.size() < 100) {
            EXPECT_EQ(fixedDecimals(c.value, c.decimals), c.text);
        } else {
            // printf's digits of 1e300 are not all zeros; the length and the start are what count.
            const std::string s = fixedDecimals(c.value, c.decimals);
            EXPECT_EQ(s.size(), c.text.size());
            EXPECT_EQ(s.substr(0, 2), "-1");
        }
    }
    // A line stamped at a time of 32 digits and more keeps all of them.
    const std::string line = EventLog::format({1e40, "scene", "load x"});
    EXPECT_EQ(line.size(), std::string("10000000000000000303786028427003666890752.000 scene load x").size()) << line;
    EXPECT_EQ(line.substr(line.size() - 17), ".000 scene load x");
}

TEST(LogSink, TheSinkGetsTheFormattedLinesWhetherLinesAreKeptOrNot) {
    // Times whose stamp fits the short form and one that does not.
    const double times[] = {0, 12.3456, -0.0004, 1e40};
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        std::ostringstream sink;
        EventLog log;
        std::size_t at = 0;
        log.setClock([&] { return times[at]; });
        log.setSink(&sink);
        log.setKeep(keep);
        std::string expected;
        for (at = 0; at < std::size(times); ++at) {
            const std::string text = "line " + std::to_string(at) + std::string(at * 20, 'x');
            log.write("sound", text);
            expected += EventLog::format({times[at], "sound", text}) + "\n";
        }
        EXPECT_EQ(sink.str(), expected);
        EXPECT_EQ(log.lines().size(), keep ? std::size(times) : 0u);
    }
}

TEST(LogNumbers, InputLinesKeepEveryDigit) {
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    Engine engine(o);
    engine.input().queueTilt(0, 1e300);
    engine.input().queueTilt(0, -12345678901234567.5);
    engine.frame();
    const std::vector<std::string> lines = engine.log().texts("input");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), std::string("tilt ").size() + 301) << lines[0];
    EXPECT_EQ(lines[1], "tilt -12345678901234568");
}

}  // namespace
}  // namespace zorv
