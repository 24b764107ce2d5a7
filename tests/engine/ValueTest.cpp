#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Errors.h"
#include "Json.h"
#include "Value.h"

using namespace zorv;

namespace {

Value roundTrip(const Value& v) { return valueFromJson(nlohmann::json::parse(valueToJson(v).dump())); }

Value sample() {
    Value t = Value::table();
    t.asTable().list = {Value(1), Value("two")};
    Value inner = Value::table();
    inner.set("deep", true);
    inner.asTable().list = {Value(0.1)};
    t.asTable().push(inner);
    t.set("name", "meadow");
    t.set("count", 3);
    return t;
}

}  // namespace

TEST(Value, TablesAreSharedByReferenceAndDeepCopyIsIndependent) {
    Value a = Value::table();
    Value b = a;
    b.set("x", 1);
    EXPECT_EQ(a.get("x").asNumber(), 1);
    EXPECT_EQ(a, b);

    Value c = a.deepCopy();
    c.set("x", 2);
    EXPECT_EQ(a.get("x").asNumber(), 1);
    EXPECT_NE(a, c);
    EXPECT_FALSE(Value::deepEqual(a, c));

    // Tables nested in a table are shared too.
    Value child = Value::table();
    a.set("child", child);
    a.get("child").set("y", "z");
    EXPECT_EQ(child.get("y").asString(), "z");
}

TEST(Value, DeepEqualComparesContentAndKind) {
    EXPECT_TRUE(Value::deepEqual(sample(), sample()));
    EXPECT_NE(sample(), sample());  // two tables are two identities

    Value other = sample();
    other.get(3).set("deep", false);
    EXPECT_FALSE(Value::deepEqual(sample(), other));

    Value longer = sample();
    longer.asTable().list.push_back(Value());
    EXPECT_FALSE(Value::deepEqual(sample(), longer));

    EXPECT_FALSE(Value::deepEqual(Value(1), Value("1")));
    EXPECT_FALSE(Value::deepEqual(Value(0), Value(false)));
    EXPECT_FALSE(Value::deepEqual(Value(), Value(false)));
    EXPECT_TRUE(Value::deepEqual(Value(), Value()));
}

TEST(Value, NilRemovesFieldsAndTruthFollowsLua) {
    Value t = Value::table();
    t.set("a", 1);
    t.set("a", Value{});
    EXPECT_FALSE(t.asTable().has("a"));
    EXPECT_FALSE(Value().truthy());
    EXPECT_FALSE(Value(false).truthy());
    EXPECT_TRUE(Value(0).truthy());
    EXPECT_TRUE(Value("").truthy());
    EXPECT_THROW(Value(3).set("k", 1), GameError);
    EXPECT_THROW((void)Value("x").asNumber(), GameError);
}

TEST(ValueJson, RoundTripsAreExact) {
    const double numbers[] = {0.0, -0.0, 1.0, -1.5, 0.1, 1.0 / 3.0, 123456789.123456789, 1e-300, 1e300,
                              9007199254740993.0, std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    for (double n : numbers) {
        Value back = roundTrip(Value(n));
        ASSERT_TRUE(back.isNumber()) << n;
        EXPECT_EQ(back.asNumber(), n);
        EXPECT_EQ(std::signbit(back.asNumber()), std::signbit(n)) << n;
    }

    Value mixed = sample();
    EXPECT_TRUE(Value::deepEqual(roundTrip(mixed), mixed));

    // List-only, field-only, empty, nil inside a list, text with UTF-8 and quotes.
    Value list = Value::table();
    list.asTable().list.push_back(Value());
    list.asTable().push("\"quoted\" \xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(Value::deepEqual(roundTrip(list), list));
    EXPECT_TRUE(valueToJson(list).is_array());
    Value empty = Value::table();
    EXPECT_TRUE(Value::deepEqual(roundTrip(empty), empty));

    // Fields that look like the mixed-table encoding still come back as fields.
    Value tricky = Value::table();
    tricky.set("@list", "not a list");
    tricky.set("@fields", Value::table());
    EXPECT_TRUE(Value::deepEqual(roundTrip(tricky), tricky));
    Value onlyList = Value::table();
    onlyList.set("@list", Value::table());
    EXPECT_TRUE(Value::deepEqual(roundTrip(onlyList), onlyList));
}

TEST(ValueJson, RefusesWhatJsonCannotHoldNamingTheEntry) {
    Value t = Value::table();
    t.set("stats", Value::table());
    t.get("stats").set("ratio", std::nan(""));
    try {
        valueToJson(t, "common");
        FAIL() << "a NaN was written";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("common.stats.ratio"), std::string::npos) << e.what();
    }
    Value inf = Value::table();
    inf.asTable().list.push_back(Value(std::numeric_limits<double>::infinity()));
    EXPECT_THROW(valueToJson(inf), DataError);
    Value bad = Value::table();
    bad.set("text", std::string("\xFF\xFE"));
    EXPECT_THROW(valueToJson(bad), DataError);

    // A table holding itself is refused, naming where; the same table twice is fine.
    Value loop = Value::table();
    loop.set("inner", Value::table());
    loop.get("inner").set("back", loop);
    try {
        valueToJson(loop, "common");
        FAIL() << "a cycle was written";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("common.inner.back"), std::string::npos) << e.what();
    }
    loop.get("inner").set("back", Value{});  // break the cycle so the tables are freed
    Value shared = Value::table();
    Value twice = Value::table();
    twice.set("a", shared);
    twice.set("b", shared);
    EXPECT_TRUE(Value::deepEqual(roundTrip(twice), twice));
}

// The copy has the shape of the original: a table the original reaches by
// two roads is one table in the copy, and none of the copy's tables is one of
// the original's, whether anything outside holds them or not.
TEST(Value, ADeepCopyKeepsATableReachedTwiceAsOneTable) {
    struct Case {
        const char* what;
        bool heldOutside;  // a value outside the graph holds the shared table too
        bool inList;       // the second road runs through the list part
    };
    for (const Case& c : {Case{"two fields", false, false}, Case{"two fields, held outside", true, false},
                          Case{"a field and the list", false, true}, Case{"a field and the list, held outside", true, true}}) {
        Value root = Value::table();
        {
            Value shared = Value::table();
            shared.set("n", 1);
            root.set("a", shared);
            if (c.inList)
                root.asTable().push(shared);
            else
                root.set("b", shared);
        }
        const Value outside = c.heldOutside ? root.get("a") : Value();
        const Value copy = root.deepCopy();
        const Value first = copy.get("a");
        const Value second = c.inList ? copy.get(1) : copy.get("b");
        EXPECT_EQ(first.tablePtr(), second.tablePtr()) << c.what;
        EXPECT_NE(first.tablePtr(), root.get("a").tablePtr()) << c.what;
        first.set("n", 2);
        EXPECT_EQ(second.get("n").asNumber(), 2) << c.what;
        EXPECT_EQ(root.get("a").get("n").asNumber(), 1) << c.what;
    }
    // A table held once is still a table of its own in the copy.
    Value single = Value::table();
    single.set("child", Value::table());
    const Value copy = single.deepCopy();
    EXPECT_NE(copy.get("child").tablePtr(), single.get("child").tablePtr());
    EXPECT_TRUE(Value::deepEqual(copy, single));
}

// A table that holds itself must not send the text form, the deep copy or the
// deep comparison into endless recursion.
TEST(Value, SelfHoldingTablesAreWalkedOnce) {
    Value loop = Value::table();
    loop.set("name", "loop");
    loop.set("self", loop);
    EXPECT_EQ(loop.toString(), "{name=loop, self={...}}");

    Value copy = loop.deepCopy();
    EXPECT_NE(copy.tablePtr(), loop.tablePtr());
    EXPECT_EQ(copy.get("self").tablePtr(), copy.tablePtr()) << "the copy keeps the shape: it holds itself";
    EXPECT_TRUE(Value::deepEqual(copy, loop));
    copy.get("self").set("name", "other");
    EXPECT_FALSE(Value::deepEqual(copy, loop));

    // Break the cycles so the tables are freed.
    loop.set("self", Value{});
    copy.set("self", Value{});
}
