#include "listen/level_meter.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

namespace {

// Below this level (dB of full scale, over one hop) nothing counts as a strike: room noise.
constexpr double FloorDb = -66;
// A noisy room's own level is the quietest of the last moments, forgotten at this pace (dB a
// second) so that a room that grows noisier is followed; a note has died away into it within
// QuietAboveDb of it.
constexpr double NoiseRiseDbPerSecond = 3;
constexpr double QuietAboveDb = 6;
// A note is struck where the level rises by this much within RiseHops hops ...
constexpr double OnsetRiseDb = 7;
constexpr std::size_t RiseHops = 6;
// ... and ends above everything of the moments before: the beating of a chorus of strings, or of
// the strings of one piano key, dips and rises again without a strike.
constexpr double OnsetAboveDb = 6;
constexpr int LevelHistory = 16;
// A strike is followed by its own rise over a few hops: no second onset within this.
constexpr double RefractorySeconds = 0.05;
// The level that tells syllables and strikes is taken over this many hops (20 ms).
constexpr std::size_t SmoothHops = 5;
// A struck or plucked string peaks within StrikePeakSeconds of its onset and then only falls, by
// StrikeFallDb or more, never rising StrikeRippleDb above its lowest since.
constexpr double StrikePeakSeconds = 0.06;
constexpr double StrikeFallDb = 2;
constexpr double StrikeRippleDb = 1.5;
// The room's noise alone: the smoothed level within NoiseFloorNearDb of its quietest, and no
// hop of the history more than NoiseFloorHopDb above it (a single hop's level scatters some
// dB about the noise's mean; a note's tail or a click stands out further).
constexpr double NoiseFloorNearDb = 2;
constexpr double NoiseFloorHopDb = 6;
// The quietest smoothed level lies about 1 dB below the noise's mean.
constexpr double SmoothedNoiseBelowDb = 1.1;

}  // namespace

LevelMeter::LevelMeter(double rate, std::size_t hop)
    : rate_(rate), hop_(hop), levels_(LevelHistory, -200.0) {}

double LevelMeter::ago(std::size_t hops) const {
    const std::size_t n = levels_.size();
    return levels_[(at_ + 2 * n - 1 - hops) % n];
}

bool LevelMeter::endHop(std::int64_t now) {
    const double level = 10.0 * std::log10(energy_ / double(hop_) + 1e-20);
    energy_ = 0;
    levels_[at_] = level;
    at_ = (at_ + 1) % levels_.size();
    // From the first hop on: begun below any room, it would take a minute to rise to a noisy
    // one's level, and until then no note would die away into the room's noise.
    noise_ = heard_ ? quietestLately(noise_, level) : level;
    heard_ = true;
    const bool onset = onsetNow(now);
    if (onset) {
        peakSinceOnset_ = level;
    }
    peakSinceOnset_ = std::max(peakSinceOnset_, level);
    // A sound died away into the room's noise is over, struck or not: a soft note that rises
    // from a noisy room too little to count as a strike is measured against its own peak.
    if (!onset && quiet()) {
        peakSinceOnset_ = level;
    }
    followStrike(onset, now);
    return onset;
}

bool LevelMeter::onsetNow(std::int64_t now) {
    const double level = ago(0);
    double lowest = level;
    std::size_t lowestAgo = 0;
    for (std::size_t hops = 1; hops <= RiseHops; ++hops) {
        if (ago(hops) < lowest) {
            lowest = ago(hops);
            lowestAgo = hops;
        }
    }
    double before = -200;
    for (std::size_t hops = RiseHops / 2; hops < levels_.size(); ++hops) {
        before = std::max(before, ago(hops));
    }
    const auto refractory = static_cast<std::int64_t>(RefractorySeconds * rate_);
    if (level < FloorDb || level - lowest < OnsetRiseDb || level - before < OnsetAboveDb ||
        (onset_ >= 0 && now - onset_ < refractory)) {
        return false;
    }
    // The note began in the hop after the quietest one.
    onset_ = now - static_cast<std::int64_t>(lowestAgo * hop_);
    return true;
}

void LevelMeter::followStrike(bool onset, std::int64_t now) {
    double power = 0;
    for (std::size_t hops = 0; hops < SmoothHops; ++hops) {
        power += std::pow(10.0, ago(hops) / 10);
    }
    const double level = 10 * std::log10(power / SmoothHops + 1e-20);
    smoothed_ = level;
    // From the first full span on, followed as noise_ is.
    hops_ = std::min(hops_ + 1, levels_.size());
    smoothedNoise_ = hops_ <= SmoothHops ? level : quietestLately(smoothedNoise_, level);
    if (onset) {
        strikePeak_ = strikeLow_ = level;
        strikePeakAt_ = now;
        strikeRose_ = false;
    } else if (level >= strikePeak_ && strikeLow_ == strikePeak_) {
        strikePeak_ = strikeLow_ = level;  // still the attack
        strikePeakAt_ = now;
    } else {
        strikeLow_ = std::min(strikeLow_, level);
        strikeRose_ = strikeRose_ || level > strikeLow_ + StrikeRippleDb;
    }
}

bool LevelMeter::quiet() const {
    return level() < std::max(FloorDb, noise_ + QuietAboveDb);
}

double LevelMeter::quietestLately(double quietest, double level) const {
    return std::min(level, quietest + NoiseRiseDbPerSecond * double(hop_) / rate_);
}

double LevelMeter::noisePower() const {
    return std::pow(10.0, (smoothedNoise_ + SmoothedNoiseBelowDb) / 10);
}

bool LevelMeter::atNoiseFloor() const {
    if (hops_ < levels_.size() || smoothed_ > smoothedNoise_ + NoiseFloorNearDb) {
        return false;
    }
    for (std::size_t hops = 0; hops < levels_.size(); ++hops) {
        if (ago(hops) > smoothedNoise_ + NoiseFloorHopDb) {
            return false;
        }
    }
    return true;
}

bool LevelMeter::fellLikeAString() const {
    return !strikeRose_ && double(strikePeakAt_ - onset_) <= StrikePeakSeconds * rate_ &&
           strikePeak_ - strikeLow_ >= StrikeFallDb;
}

}  // namespace melvanda
