/*
 * Replaces the global operator new and delete so that heap requests can be counted. The plain and
 * the aligned forms each go through one helper, which raises a shared counter once per call, even
 * when the request then fails or is retried.
 */
#include "CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made by other files' static constructors are counted too.
// Relaxed order is enough, as no other data depends on the count.
std::atomic<std::uint64_t> gAllocations{0};

void* allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        // The handler may free memory for another try; one that cannot must throw, end the program
        // or uninstall itself, or the loop goes on.
        handler();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + a - 1) / a * a;
    for (;;) {
        // Size 20 at alignment 16 rounds to 32; size 0 rounds to 0 and takes one whole alignment
        // unit instead.
        if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

namespace counting {
std::uint64_t allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace counting

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }

// Memory from malloc and aligned_alloc alike is released with free, so every form can ignore size
// and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
