#include "services/random.h"

#include <chrono>

namespace melvanda {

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
