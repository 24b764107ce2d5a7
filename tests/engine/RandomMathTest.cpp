/*
 * Checks the seeded random generator and the vector and colour arithmetic. The generator tests
 * start from fixed seeds and compare instances, bounds and queued values. The vector tests run
 * small tables and hand-worked sums, and no test shares state with another.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Math.h"
#include "Random.h"

using namespace zorv;

TEST(Random, SameSeedSameSequenceAcrossInstances) {
    Random a(42), b(42), c(43);
    std::vector<double> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.randFloat(-3, 7));
        sb.push_back(b.randFloat(-3, 7));
        sc.push_back(c.randFloat(-3, 7));
        // Drawing an int between the floats checks that two equal seeds stay in step when the
        // kinds are mixed.
        ASSERT_EQ(a.randInt(1, 6), b.randInt(1, 6));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // After 50 rounds of draws the same seed must bring back the very first value.
    a.reseed(42);
    EXPECT_EQ(a.randFloat(-3, 7), sa[0]);
}

TEST(Random, RandIntCoversBothBoundsInEitherOrder) {
    Random r(7);
    std::set<long long> seen, seenReversed;
    for (int i = 0; i < 400; ++i) {
        long long v = r.randInt(2, 5);
        long long w = r.randInt(5, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        ASSERT_GE(w, 2);
        ASSERT_LE(w, 5);
        seen.insert(v);
        seenReversed.insert(w);
    }
    EXPECT_EQ(seen, (std::set<long long>{2, 3, 4, 5}));
    EXPECT_EQ(seenReversed, seen);
    EXPECT_EQ(r.randInt(9, 9), 9);
    for (int i = 0; i < 100; ++i) {
        double f = r.randFloat(1, -1);
        ASSERT_GE(f, -1);
        ASSERT_LE(f, 1);
        double u = r.unit();
        ASSERT_GE(u, 0);
        ASSERT_LT(u, 1);
    }
}

TEST(Random, QueuedDrawsComeFirstAndInOrder) {
    Random r(1), fresh(1);
    r.queueFloat(0.25);
    r.queueFloat(0.75);
    // Ints wait apart from floats: 17 is queued last but drawn second, and 0.75 stays for unit().
    // It also lies outside 0 to 1 and must come back unclamped.
    r.queueInt(17);
    EXPECT_EQ(r.randFloat(0, 100), 0.25);  // as queued, not rescaled
    EXPECT_EQ(r.randInt(0, 1), 17);
    EXPECT_EQ(r.unit(), 0.75);
    // Queued draws do not consume the generated sequence.
    EXPECT_EQ(r.randFloat(0, 1), fresh.randFloat(0, 1));
}

TEST(Vector3, DegreesFollowTheCompass) {
    struct Case {
        Vector3 v;
        double deg;
    };
    const Case cases[] = {{{0, -1}, 0},  {{-1, 0}, 90}, {{0, 1}, 180}, {{1, 0}, 270},
                          {{-1, -1}, 45}, {{1, -1}, 315}, {{0, -5, 9}, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(c.v.degrees(), c.deg, 1e-9) << c.v.toString();
        Vector3 back = Vector3::fromDegrees(c.deg);
        // z is left out, so (0, -5, 9) becomes (0, -1), which fromDegrees(0) must match.
        Vector3 unit = Vector3(c.v.x, c.v.y).normalised();
        EXPECT_NEAR(back.x, unit.x, 1e-9) << c.deg;
        EXPECT_NEAR(back.y, unit.y, 1e-9) << c.deg;
    }
    // The true angle is so close below 360 that the nearest double is 360 itself, which the upper
    // bound excludes.
    double d = Vector3(1e-300, -1).degrees();  // a hair east of south wraps into [0, 360)
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 360);
}

TEST(Vector3, ArithmeticAndMagnitude) {
    Vector3 a(3, 4, 12), b(1, 1, 1);
    EXPECT_EQ(a + b, Vector3(4, 5, 13));
    EXPECT_EQ(a - b, Vector3(2, 3, 11));
    EXPECT_EQ(a * 2, Vector3(6, 8, 24));
    EXPECT_EQ(2 * a, a * 2);
    EXPECT_DOUBLE_EQ(a.magnitude(), 13);
    EXPECT_DOUBLE_EQ(a.magnitude2d(), 5);
    Colour c(300, -20, 128, 255);
    EXPECT_EQ(c.r, 300);  // kept as computed
    EXPECT_EQ(c.clamped(), Colour(255, 0, 128, 255));
}

TEST(Vector3, TextIsAsAStreamPrintsItsNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    // Streams print six significant digits by default, so -1234.5678 becomes -1234.57 and 1e7
    // becomes 1e+07.
    const Vector3 cases[] = {
        {0, 0, 0}, {1.5, -2, 1e7}, {-1234.5678, 98.25, 0.001}, {1.0 / 3, 2e-10, -0.0}, {inf, -inf, 123456789},
    };
    for (const Vector3& v : cases) {
        std::ostringstream os;
        os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
        EXPECT_EQ(v.toString(), os.str());
        std::string appended = "at ";
        v.appendTo(appended);
        EXPECT_EQ(appended, "at " + os.str());
    }
}
