#include "listen/band_limiter.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr unsigned AnalysisRate = 8000;
// Rumble below this carries no note.
constexpr double HighPassHz = 40;

}  // namespace

BandLimiter::BandLimiter(unsigned inputRate) {
    factor_ = std::max(1u, inputRate / AnalysisRate);
    rate_ = double(inputRate) / factor_;
    // A windowed-sinc low-pass just below the analysis rate's Nyquist frequency.
    const std::size_t taps = factor_ == 1 ? 1 : 16 * factor_ + 1;
    fir_.resize(taps);
    if (taps == 1) {
        fir_[0] = 1.0f;
    } else {
        const double cutoff = 0.42 / factor_;  // of the input rate
        double sum = 0;
        std::vector<double> h(taps);
        for (std::size_t i = 0; i < taps; ++i) {
            const double m = double(i) - double(taps - 1) / 2;
            const double sinc = m == 0 ? 2 * cutoff : std::sin(2 * Pi * cutoff * m) / (Pi * m);
            const double w = 0.42 - 0.5 * std::cos(2 * Pi * i / (taps - 1)) +
                             0.08 * std::cos(4 * Pi * i / (taps - 1));
            h[i] = sinc * w;
            sum += h[i];
        }
        for (std::size_t i = 0; i < taps; ++i) {
            fir_[i] = static_cast<float>(h[i] / sum);
        }
    }
    history_.assign(2 * taps, 0.0f);
    highPassA_ = static_cast<float>(1.0 - 2 * Pi * HighPassHz / rate_);
}

bool BandLimiter::push(float s, float& out) {
    const std::size_t taps = fir_.size();
    history_[historyAt_] = s;
    history_[historyAt_ + taps] = s;
    historyAt_ = historyAt_ + 1 == taps ? 0 : historyAt_ + 1;
    if (++phase_ < factor_) {
        return false;
    }
    phase_ = 0;
    // The oldest sample is at historyAt_; the filter is symmetric, so its order is moot.
    const float* x = history_.data() + historyAt_;
    float y = 0.0f;
    for (std::size_t i = 0; i < taps; ++i) {
        y += fir_[i] * x[i];
    }
    // A DC blocker.
    out = y - highPassX_ + highPassA_ * highPassY_;
    highPassX_ = y;
    highPassY_ = out;
    return true;
}

std::int64_t BandLimiter::inputFrameOf(std::int64_t analysedSample) const {
    const auto delay = static_cast<std::int64_t>(fir_.size() - 1) / 2;
    return std::max<std::int64_t>(0, analysedSample * factor_ + factor_ - 1 - delay);
}

}  // namespace melvanda
