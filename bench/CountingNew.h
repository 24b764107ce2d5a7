// Heap allocations counted by the benchmark binary: it replaces the global
// operator new (every form) with one that counts each call, so a benchmark can
// report how many allocations one run of its loop body makes.
//   const auto before = bench::allocations();
//   ... work ...
//   const auto made = bench::allocations() - before;
#pragma once

#include <cstdint>

namespace bench {

// Calls of any operator new since the program started (this thread and others).
std::uint64_t allocations();

}  // namespace bench
