/*
 * Reads the local wall clock as seconds since midnight, and draws uniform doubles from a 64-bit
 * Mersenne Twister seeded with the high-resolution clock's tick count.
 */
#include "system/clock.h"

#include <chrono>
#include <ctime>

namespace melvanda {

double SystemClock::secondsSinceMidnight() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The gap between now and the whole second t, in microseconds, is added back, so 14:03:07.25
    // gives 50587.25.
    const auto fraction = duration_cast<microseconds>(now - system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction / 1e6;
}

ClockSeededRandom::ClockSeededRandom() {
    reseed();
}

double ClockSeededRandom::next() {
    // 53 random bits give every double in [0, 1) that the grid of 2^-53 holds, never 1.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

void ClockSeededRandom::reseed() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    engine_.seed(static_cast<std::uint64_t>(ticks));
}

}  // namespace melvanda
