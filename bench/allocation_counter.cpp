#include "AllocationCounter.h"

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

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

std::atomic<long> allocations{0};
std::atomic<long> mainAllocations{0};
// The thread that starts the program (static initialisation runs on it) draws the frames.
const pthread_t mainThread = pthread_self();

std::atomic<bool> tracing{false};
thread_local bool inTrace = false;

void counted() {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (!pthread_equal(pthread_self(), mainThread)) return;
    mainAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tracing.load(std::memory_order_relaxed) && !inTrace) {
        // Where the allocation came from, on stderr (backtrace may allocate itself: not traced).
        inTrace = true;
        void* frames[32];
        const int n = backtrace(frames, 32);
        static const char kMark[] = "-- allocation\n";
        (void)!write(2, kMark, sizeof kMark - 1);
        backtrace_symbols_fd(frames, n, 2);
        inTrace = false;
    }
}

}  // namespace

// Defined in the executable, these take the place of the C library's for every library loaded.
extern "C" {

void* malloc(std::size_t size) {
    counted();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    counted();
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
    counted();
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    counted();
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

long bench::mainThreadAllocationCount() {
    return mainAllocations.load(std::memory_order_relaxed);
}

void bench::traceAllocations(bool on) {
    tracing.store(on, std::memory_order_relaxed);
}
