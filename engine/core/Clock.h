#pragma once
// The wall clock in milliseconds since the Unix epoch. Tests put in their own source so
// time-dependent code (stroke timing, wrap-around of the millisecond counter) is exact.
#include <cstdint>
#include <functional>

namespace ct {

std::int64_t nowMillis();

// Replaces the clock; an empty function goes back to the real wall clock.
void setClockSource(std::function<std::int64_t()> source);

}  // namespace ct
