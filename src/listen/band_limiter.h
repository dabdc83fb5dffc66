#pragma once

// The first step of hearing a note: the input, at whatever rate it is captured, band-limited and
// brought down to the rate the pitch is analysed at, with rumble and the microphone's offset
// taken out. The fundamentals and first partials of every key lie below 4 kHz, and fewer samples
// are fewer multiplications.

#include <cstdint>
#include <vector>

namespace melvanda {

class BandLimiter {
  public:
    // `inputRate` is 8 to 192 kHz.
    explicit BandLimiter(unsigned inputRate);

    // Takes one input sample; true when an analysed sample is ready in `out`.
    bool push(float sample, float& out);

    // Analysed samples per second.
    double rate() const { return rate_; }
    // The input frame an analysed sample stands for (the filter's delay taken off).
    std::int64_t inputFrameOf(std::int64_t analysedSample) const;

  private:
    unsigned factor_;             // input samples per analysed sample
    double rate_;                 // analysed samples per second
    std::vector<float> fir_;      // the low-pass filter before decimation
    std::vector<float> history_;  // the last input samples, for the filter, twice over
    std::size_t historyAt_ = 0;
    unsigned phase_ = 0;  // input samples since the last analysed one
    float highPassX_ = 0;
    float highPassY_ = 0;
    float highPassA_ = 0;
};

}  // namespace melvanda
