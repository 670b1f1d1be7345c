/*
 * Replaces the C allocation functions for the whole process, adds one to a shared counter for each
 * request and passes the request on to glibc. Readers take the count before and after a stretch of
 * code and subtract.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

// glibc's own allocator under its internal names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

// Constant-initialised, so it is ready for allocations made before any constructor runs. Relaxed
// order is enough for a plain tally.
std::atomic<long> allocations{0};

}  // namespace

// Defined in the executable, these take the place of the C library's for every library loaded.
extern "C" {

void* malloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
    // Every call counts, even one that resizes a block in place.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    // Counted inside memalign; counting here too would give two.
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}

void free(void* p) {
    __libc_free(p);
}

}  // extern "C"

long bench::allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}
