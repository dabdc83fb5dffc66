#pragma once

// The pitch of a stretch of sound: the McLeod pitch method (the normalised square difference
// function and its key maxima), with the checks that keep it from answering an octave or a
// twelfth away from the note. A note only a few dB above a noisy room's noise has the noise's
// correlations, learnt while the room was alone, taken out of its own first.

#include <cstddef>
#include <vector>

namespace melvanda {

class PitchEstimator {
  public:
    struct Estimate {
        // Fractional MIDI note; 0 when there is no pitch, -1 when too little of the note has
        // been heard yet to tell its octave.
        double note = 0;
        double clarity = 0;
    };

    // `rate`: analysed samples per second.
    explicit PitchEstimator(double rate);

    // The longest stretch looked at: two periods of the lowest pitch sought.
    std::size_t windowMax() const { return windowMax_; }
    // An estimate whose highest normalised correlation is below this is no pitch at all, in a
    // quiet room.
    static constexpr double MinClarity = 0.84;

    // The pitch of the `length` samples ending at `end` (all of them readable before it).
    // `early`: the note began moments ago, and its octave may still be open. `minClarity`: the
    // least clarity of a pitch, MinClarity or less in a noisy room. `roomNoise`: the power of the
    // room's noise now (mean square per sample) when the noise learnt is to be taken out, else 0.
    Estimate estimate(const float* end, std::size_t length, bool early,
                      double minClarity = MinClarity, double roomNoise = 0);

    // The last stretch estimated was a full window of the room's noise alone: its correlations
    // join what is learnt of the noise, with `weight` (0..1) against what was learnt before.
    void learnNoise(double weight);

  private:
    double rate_;
    std::size_t minLag_;
    std::size_t maxLag_;
    std::size_t windowMax_;
    std::vector<double> nsdf_;
    // The last stretch's correlation at each lag per sample of overlap (lag 0: its power), and
    // whether it was a full window; the room noise's, learnt from such stretches.
    std::vector<double> last_;
    bool lastFull_ = false;
    std::vector<double> noise_;
};

}  // namespace melvanda
