#pragma once
// Instruction counts where wall-clock time is too noisy (a shared machine): run the binary
// under `valgrind --tool=callgrind --collect-atstart=no` and only the measured calls are
// counted; at exit the binary prints how many there were, so instructions per call are the
// total divided by that. Outside valgrind these cost nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAVE_CALLGRIND 1
#endif

namespace bench {

// Counts the code between measureBegin() and measureEnd(); `part`, when the environment's
// BENCH_MEASURE names one, restricts counting to the calls of that part.
void measureBegin(const char* part = nullptr);
void measureEnd();

}  // namespace bench
