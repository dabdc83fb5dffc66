#pragma once

// The first step of hearing a note: the input, at whatever rate it is captured, band-limited and
// resampled to exactly the rate the pitch is analysed at, with rumble, the microphone's offset and
// mains hum (50 Hz and its harmonics, a badly earthed cable's) taken out. The fundamentals and
// first partials of every key lie below 4 kHz, and fewer samples are fewer multiplications. Every
// input rate gives the same analysed samples, up to the filter's rounding, so that the desktop's 48
// kHz and the page's 44.1 or 96 kHz hear the same notes: the rest of the detector counts its time
// in these samples.

#include <cstdint>
#include <vector>

namespace melvanda {

class BandLimiter {
  public:
    static constexpr unsigned Rate = 8000;  // analysed samples per second

    // `inputRate` is 8 to 192 kHz.
    explicit BandLimiter(unsigned inputRate);

    // Takes one input sample; true when an analysed sample is ready in `out`.
    bool push(float sample, float& out);

    // The input frame that analysed sample `n` (counted from 1) stands for.
    std::int64_t inputFrameOf(std::int64_t n) const;

  private:
    unsigned inputRate_;
    int halfWidth_;  // input samples either side of an output's position that the filter takes
    // The filter's shape over -Span..Span analysed samples, Steps points to one.
    std::vector<float> kernel_;
    // The last input samples, written twice so that the filter's span is one contiguous run.
    std::vector<float> history_;
    std::size_t historyAt_ = 0;
    std::int64_t received_ = 0;  // input samples taken
    // The next output's position in the input: whole samples, and the fraction in 1/Rate.
    std::int64_t whole_ = 0;
    std::int64_t fraction_ = 0;
    float highPassX_ = 0;
    float highPassY_ = 0;
    float highPassA_ = 0;
    // The hum as heard over the last moments, one mains period long.
    std::vector<float> hum_;
    std::size_t humAt_ = 0;
};

}  // namespace melvanda
