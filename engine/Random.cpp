/*
 * Mixes a 64-bit state into reals and whole numbers; a queued value is handed out first and leaves
 * both the state and the draw count untouched.
 */
#include "Random.h"

#include <cmath>
#include <utility>

namespace zorv {

void Random::reseed(std::uint64_t seed) {
    state_ = seed;
    draws_ = 0;
    floats_.clear();
    ints_.clear();
}

std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    ++draws_;
    return z ^ (z >> 31);
}

double Random::unit() {
    if (!floats_.empty()) {
        double v = floats_.front();
        floats_.pop_front();
        return v;
    }
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and 1 is never
    // reached.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::randFloat(double low, double high) {
    if (!floats_.empty()) {
        double v = floats_.front();
        floats_.pop_front();
        return v;
    }
    if (low > high) std::swap(low, high);
    return low + (high - low) * unit();
}

long long Random::randInt(long long low, long long high) {
    if (!ints_.empty()) {
        long long v = ints_.front();
        ints_.pop_front();
        return v;
    }
    if (low > high) std::swap(low, high);
    // For 3 to 7 the span is 5, and the remainder 0 to 4 lands on 3 to 7.
    auto span = static_cast<std::uint64_t>(high - low) + 1;
    if (span == 0) return static_cast<long long>(next());  // the full 64-bit range
    return low + static_cast<long long>(next() % span);
}

}  // namespace zorv
