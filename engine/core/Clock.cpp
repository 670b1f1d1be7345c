/*
 * Reads the system clock in milliseconds unless setClockSource has stored a function; while one is
 * stored, nowMillis returns what that function gives and leaves the system clock alone.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace ct {
namespace {

std::function<std::int64_t()>& source() {
    static std::function<std::int64_t()> injected;
    return injected;
}

}  // namespace

std::int64_t nowMillis() {
    if (const auto& injected = source()) return injected();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void setClockSource(std::function<std::int64_t()> injected) {
    source() = std::move(injected);
}

}  // namespace ct
