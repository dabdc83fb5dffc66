/*
 * Returns local wall-clock time as seconds since midnight: the whole seconds from localtime_r,
 * plus the sub-second remainder between now and its time_t.
 */
#include "services/clock.h"

#include <chrono>
#include <ctime>

namespace melvanda {

double SystemClock::secondsSinceMidnight() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto fraction = duration_cast<microseconds>(now - system_clock::from_time_t(t)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction / 1e6;
}

}  // namespace melvanda
