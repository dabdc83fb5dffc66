#pragma once

// The level of the sound hop by hop, and what it tells: where a note is struck (a rise), how it
// has fallen since, and whether it fell like a struck or plucked string (a peak right after the
// strike, then only falling).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace melvanda {

class LevelMeter {
  public:
    // `rate`: analysed samples per second; `hop`: analysed samples per hop.
    LevelMeter(double rate, std::size_t hop);

    void add(float sample) { energy_ += double(sample) * sample; }
    // Ends the hop that ends at analysed sample `now`: its level is taken, and true when a note
    // is struck in it.
    bool endHop(std::int64_t now);

    // The level of the hop `hops` before the last (dB of full scale).
    double ago(std::size_t hops) const;
    double level() const { return ago(0); }
    // The level over the last few hops, in which a low voice's separate glottal pulses even out.
    double smoothed() const { return smoothed_; }
    // The analysed sample at which the last strike began; -1 before any.
    std::int64_t onset() const { return onset_; }
    double peakSinceOnset() const { return peakSinceOnset_; }
    // The room's own noise: the quietest level lately (dB of full scale).
    double noise() const { return noise_; }
    // The room noise's power (mean square per analysed sample): the quietest level taken over
    // SmoothHops hops lately, which lies nearer the noise's mean than the quietest single hop.
    double noisePower() const;
    // Whether the last LevelHistory hops (longer than the pitch's window) held the room's noise
    // alone.
    bool atNoiseFloor() const;
    // Whether the sound is down to the room's own noise: the level near the quietest of the last
    // seconds, or below the level of silence.
    bool quiet() const;
    // Whether the sound since the last strike peaked within moments of it and has since only
    // fallen, by a few dB or more.
    bool fellLikeAString() const;

  private:
    bool onsetNow(std::int64_t now);
    void followStrike(bool onset, std::int64_t now);
    // The quietest level lately, given the last one and this hop's: the room's noise, forgotten
    // slowly so that a room that grows noisier is followed.
    double quietestLately(double quietest, double level) const;

    double rate_;
    std::size_t hop_;
    double energy_ = 0;
    std::vector<double> levels_;
    std::size_t at_ = 0;  // where the next hop's level goes
    std::int64_t onset_ = -1;
    double noise_ = 0;    // the room's noise: the quietest level lately, rising slowly
    bool heard_ = false;  // a hop has ended
    double peakSinceOnset_ = -200;
    double smoothed_ = -200;
    double smoothedNoise_ = -200;  // the quietest smoothed level lately, as noise_
    std::size_t hops_ = 0;         // hops ended, up to LevelHistory
    double strikePeak_ = -200;
    double strikeLow_ = -200;
    std::int64_t strikePeakAt_ = 0;
    bool strikeRose_ = true;
};

}  // namespace melvanda
