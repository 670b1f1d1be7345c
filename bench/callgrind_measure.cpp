/*
 * Switches callgrind's collecting on and off around measured calls and tallies them, printing the
 * tally when the program exits normally under valgrind.
 */
#include "Callgrind.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long measured = 0;
bool counting = false;

struct Report {
    ~Report() {
#ifdef BENCH_HAVE_CALLGRIND
        if (RUNNING_ON_VALGRIND) std::fprintf(stderr, "bench: %ld measured calls\n", measured);
#endif
    }
} report;

}  // namespace

void bench::measureBegin(const char* part) {
    const char* wanted = std::getenv("BENCH_MEASURE");
    if (part && wanted && std::strcmp(part, wanted) != 0) return;
    ++measured;
    counting = true;
#ifdef BENCH_HAVE_CALLGRIND
    // A toggle, not a switch-on: each begin needs its end before the next begin.
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

void bench::measureEnd() {
    // After a begin that was filtered out, toggling here would start collecting.
    if (!counting) return;
    counting = false;
#ifdef BENCH_HAVE_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
}
