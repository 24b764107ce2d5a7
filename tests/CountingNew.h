// Heap allocations counted by the test and benchmark binaries: each replaces
// the global operator new (every form) with one that counts each call, so a
// test or a benchmark can tell how many allocations a piece of work makes.
//   const auto before = counting::allocations();
//   ... work ...
//   const auto made = counting::allocations() - before;
#pragma once

#include <cstdint>

namespace counting {

// Calls of any operator new since the program started (this thread and others).
std::uint64_t allocations();

}  // namespace counting
