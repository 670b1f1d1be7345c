#pragma once
// Counts every heap allocation in the benchmark binary, SDL's and the other libraries' own
// included: malloc and its relatives are replaced for the whole process (operator new goes
// through malloc), so a benchmark can report how many allocations its measured loop made
// (the per-frame path must make none).
namespace bench {

long allocationCount();
// Only those made on the thread that runs the frames (not the audio or other workers).
long mainThreadAllocationCount();
// While on, each allocation on that thread prints its call stack to stderr (finding them).
void traceAllocations(bool on);

}  // namespace bench
