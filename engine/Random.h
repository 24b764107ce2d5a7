// The engine's seeded random source. Every random draw of the game comes from
// here, so a run is repeatable from its seed. Tests may queue exact draws.
#pragma once

#include <cstdint>
#include <deque>

namespace zorv {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed);

    // A real between the bounds, given in either order.
    double randFloat(double low, double high);
    // A whole number between the bounds, both included, given in either order.
    long long randInt(long long low, long long high);
    // A real in [0, 1).
    double unit();

    // Queued draws are returned, in order, before any generated draw: a queued
    // real answers randFloat/unit as it stands (not rescaled); a queued whole
    // number answers randInt.
    void queueFloat(double v) { floats_.push_back(v); }
    void queueInt(long long v) { ints_.push_back(v); }

    std::uint64_t draws() const { return draws_; }

private:
    std::uint64_t next();  // splitmix64: the same sequence on every platform

    std::uint64_t state_ = 0;
    std::uint64_t draws_ = 0;
    std::deque<double> floats_;
    std::deque<long long> ints_;
};

}  // namespace zorv
