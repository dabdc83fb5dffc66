#pragma once

// The pitch of a stretch of sound: the McLeod pitch method (the normalised square difference
// function and its key maxima), with the checks that keep it from answering an octave or a
// twelfth away from the note.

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
    // least clarity of a pitch, MinClarity or less in a noisy room.
    Estimate estimate(const float* end, std::size_t length, bool early,
                      double minClarity = MinClarity);

  private:
    double rate_;
    std::size_t minLag_;
    std::size_t maxLag_;
    std::size_t windowMax_;
    std::vector<double> nsdf_;
};

}  // namespace melvanda
