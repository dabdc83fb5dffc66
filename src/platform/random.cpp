/*
 * Supplies random numbers, either from a 64-bit Mersenne Twister seeded from the high-resolution
 * clock or, in tests, by playing back a script in a loop.
 */
#include "platform/random.h"

#include <chrono>
#include <stdexcept>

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

double ScriptedRandom::next() {
    // drawn counts every call, including calls on an empty script, so the million-draw guard also
    // catches a caller stuck on 0.0.
    if (++drawn > 1'000'000) {
        throw std::logic_error("ScriptedRandom: a million numbers drawn; the script never lets "
                               "its caller finish");
    }
    if (script_.empty()) {
        return 0.0;
    }
    // The script wraps around: {0.2, 0.7} yields 0.2, 0.7, 0.2, and so on.
    if (position_ >= script_.size()) {
        position_ = 0;
    }
    return script_[position_++];
}

void ScriptedRandom::setScript(std::vector<double> script) {
    script_ = std::move(script);
    position_ = 0;
    drawn = 0;
}

}  // namespace melvanda
