#pragma once
// Counts every `operator new` in the benchmark binary, so a benchmark can report how many
// allocations its measured loop made (the per-frame path must make none).
namespace bench {

long allocationCount();

}  // namespace bench
