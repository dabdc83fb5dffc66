#include "listen/band_limiter.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

namespace {

constexpr double Pi = 3.14159265358979323846;
// The low-pass's cutoff, as a share of the analysis rate: just below its Nyquist frequency.
constexpr double Cutoff = 0.42;
// The filter reaches this many analysed samples (1 ms) either side: a short delay, and still
// some 60 dB down past 4 kHz.
constexpr int Span = 8;
// Points of the filter's shape per analysed sample; between them it is taken as straight.
constexpr int Steps = 256;
// Rumble below this carries no note.
constexpr double HighPassHz = 40;
// Mains hum repeats every period of the mains (20 ms): its average over the last MainsMemory
// periods (a third of a second) is the hum, and taken out. A note repeats at its own period,
// which no key shares with the mains exactly, and averages away; a note within a few Hz of a
// harmonic of 50 Hz (G2, D3) loses a quarter of that partial at most.
constexpr unsigned MainsHz = 50;
constexpr double MainsMemory = 16;

}  // namespace

BandLimiter::BandLimiter(unsigned inputRate) : inputRate_(inputRate) {
    // A windowed sinc (Blackman's window), in analysed samples.
    kernel_.resize(2 * Span * Steps + 2);
    for (std::size_t i = 0; i < kernel_.size(); ++i) {
        const double u = double(i) / Steps - Span;
        const double sinc = u == 0 ? 1 : std::sin(2 * Pi * Cutoff * u) / (2 * Pi * Cutoff * u);
        const double w = std::fabs(u) >= Span ? 0
                                              : 0.42 + 0.5 * std::cos(Pi * u / Span) +
                                                    0.08 * std::cos(2 * Pi * u / Span);
        kernel_[i] = static_cast<float>(sinc * w);
    }
    halfWidth_ = static_cast<int>(std::ceil(double(Span) * inputRate_ / Rate));
    history_.assign(2 * (2 * halfWidth_ + 2), 0.0f);
    highPassA_ = static_cast<float>(1.0 - 2 * Pi * HighPassHz / Rate);
    hum_.assign(Rate / MainsHz, 0.0f);
    // The first output stands for input frame 0 and waits for the filter's span after it.
    whole_ = 0;
}

bool BandLimiter::push(float s, float& out) {
    const std::size_t size = history_.size() / 2;
    history_[historyAt_] = s;
    history_[historyAt_ + size] = s;
    historyAt_ = historyAt_ + 1 == size ? 0 : historyAt_ + 1;
    ++received_;
    // The output at input position whole_ + fraction_ / Rate needs the samples up to
    // whole_ + halfWidth_ + 1.
    if (received_ < whole_ + halfWidth_ + 2) {
        return false;
    }
    // The oldest sample kept is input frame received_ - size, at historyAt_.
    const float* x = history_.data() + historyAt_;
    const std::int64_t oldest = received_ - static_cast<std::int64_t>(size);
    const double at = double(whole_) + double(fraction_) / Rate;
    const double scale = double(Rate) / inputRate_;  // analysed samples per input sample
    double sum = 0, weights = 0;
    for (std::int64_t k = whole_ - halfWidth_; k <= whole_ + halfWidth_ + 1; ++k) {
        const double u = (double(k) - at) * scale;
        if (u <= -Span || u >= Span || k < oldest) {
            continue;
        }
        const double position = (u + Span) * Steps;
        const auto i = static_cast<std::size_t>(position);
        const double f = position - double(i);
        const double h = kernel_[i] + f * (kernel_[i + 1] - kernel_[i]);
        sum += h * x[k - oldest];
        weights += h;
    }
    const auto y = static_cast<float>(weights > 0 ? sum / weights : 0.0);
    fraction_ += inputRate_;
    whole_ += fraction_ / Rate;
    fraction_ %= Rate;
    // A DC blocker, then the hum.
    const float blocked = y - highPassX_ + highPassA_ * highPassY_;
    highPassX_ = y;
    highPassY_ = blocked;
    float& hum = hum_[humAt_];
    hum += static_cast<float>((blocked - hum) / MainsMemory);
    humAt_ = humAt_ + 1 == hum_.size() ? 0 : humAt_ + 1;
    out = blocked - hum;
    return true;
}

std::int64_t BandLimiter::inputFrameOf(std::int64_t n) const {
    return std::max<std::int64_t>(0, (n - 1) * inputRate_ / Rate);
}

}  // namespace melvanda
