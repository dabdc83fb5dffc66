#include "listen/pitch_estimator.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

namespace {

// The pitch is sought over a wider range than the panel's keys, so that a note just outside it
// is recognised as what it is instead of being taken for one of its harmonics or undertones
// inside the range.
constexpr double LowestSought = 30;   // 46 Hz
constexpr double HighestSought = 96;  // 2093 Hz

// The McLeod pitch method's key maxima: the first that reaches this share of the highest is
// the period. Lower values let the second partial pass for the note (an octave too high).
constexpr double KeyMaximumShare = 0.9;
// ... or a key maximum at half its lag that reaches HalfLagShare of it, or at a third of it that
// reaches ThirdLagShare; early in a note, one that reaches OpenOctaveShare leaves the octave open
// (see estimate()).
constexpr double HalfLagShare = 0.9;
constexpr double ThirdLagShare = 0.8;
constexpr double OpenOctaveShare = 0.35;
// The noise taken out of a stretch leaves at least this share of its power: the note's own, a few
// dB below the noise at most (further, what is left is mostly the error of what was learnt).
constexpr double LeastSignalShare = 1.0 / 3;

double hzOf(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double noteOf(double hz) {
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

}  // namespace

PitchEstimator::PitchEstimator(double rate) : rate_(rate) {
    minLag_ = std::max<std::size_t>(2, static_cast<std::size_t>(rate_ / hzOf(HighestSought)));
    maxLag_ = static_cast<std::size_t>(std::ceil(rate_ / hzOf(LowestSought)));
    windowMax_ = 2 * maxLag_;
    nsdf_.assign(maxLag_ + 2, 0.0);
    last_.assign(maxLag_ + 2, 0.0);
    noise_.assign(maxLag_ + 2, 0.0);
}

void PitchEstimator::learnNoise(double weight) {
    if (!lastFull_) {
        return;
    }
    for (std::size_t lag = 0; lag < noise_.size(); ++lag) {
        noise_[lag] += weight * (last_[lag] - noise_[lag]);
    }
}

PitchEstimator::Estimate PitchEstimator::estimate(const float* end, std::size_t length, bool early,
                                                  double minClarity, double roomNoise) {
    const float* x = end - length;
    lastFull_ = false;
    // The normalised square difference function, from lag 1 for its first zero crossing.
    const std::size_t minOverlap = minLag_ * 2;
    if (length < minOverlap + minLag_) {
        return {-1, 0};
    }
    const std::size_t lastLag = std::min(maxLag_, length - minOverlap);
    double m = 0;
    for (std::size_t j = 0; j < length; ++j) {
        m += 2.0 * double(x[j]) * x[j];
    }
    if (m <= 0) {
        return {0, 0};
    }
    // The noise learnt, as much of it as the room still holds (a hum unplugged leaves none).
    const double noiseShare = noise_[0] > 0 ? std::min(1.0, roomNoise / noise_[0]) : 0.0;
    last_[0] = m / (2.0 * double(length));
    for (std::size_t lag = 1; lag <= lastLag; ++lag) {
        m -= double(x[length - lag]) * x[length - lag] + double(x[lag - 1]) * x[lag - 1];
        float r = 0.0f;
        const std::size_t overlap = length - lag;
        for (std::size_t j = 0; j < overlap; ++j) {
            r += x[j] * x[j + lag];
        }
        last_[lag] = double(r) / double(overlap);
        const double noise = noiseShare * double(overlap);
        const double power = std::max(m - 2.0 * noise * noise_[0], LeastSignalShare * m);
        nsdf_[lag] = m > 1e-12 ? 2.0 * (double(r) - noise * noise_[lag]) / power : 0.0;
    }
    lastFull_ = length >= windowMax_ && lastLag == maxLag_;
    // Key maxima: the highest point of each positive stretch after the first zero crossing.
    struct Peak {
        std::size_t lag;
        double value;
    };
    Peak peaks[64];
    std::size_t count = 0;
    std::size_t lag = 1;
    while (lag <= lastLag && nsdf_[lag] > 0) {
        ++lag;
    }
    double highest = 0;
    while (lag <= lastLag && count < 64) {
        while (lag <= lastLag && nsdf_[lag] <= 0) {
            ++lag;
        }
        Peak best{0, 0};
        while (lag <= lastLag && nsdf_[lag] > 0) {
            if (nsdf_[lag] > best.value) {
                best = {lag, nsdf_[lag]};
            }
            ++lag;
        }
        // A stretch cut off by the end of the lags has not shown its top.
        if (best.lag != 0 && lag <= lastLag && best.lag >= minLag_) {
            // The top of the parabola through the peak and its neighbours, not the sampled
            // value: a high note's period falls between two lags, and a reedy sound's sharp
            // waveform (strong odd partials) loses much of its correlation a fraction of a lag
            // off, while twice its period lands nearer a whole lag and would pass for the note.
            const double left = nsdf_[best.lag - 1];
            const double right = nsdf_[best.lag + 1];
            const double curve = left - 2 * best.value + right;
            if (curve < 0) {
                best.value =
                    std::min(1.0, best.value - 0.125 * (left - right) * (left - right) / curve);
            }
            peaks[count++] = best;
            highest = std::max(highest, best.value);
        }
    }
    if (count == 0 || highest < minClarity) {
        return {0, highest};
    }
    const Peak* chosen = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (peaks[i].value >= KeyMaximumShare * highest) {
            chosen = &peaks[i];
            break;
        }
    }
    // A peak at half the lag nearly as high is the note itself, not the second partial of one
    // an octave lower; at a third of the lag, not the third partial of one a twelfth lower (a
    // guitar's string plucked where its fundamental is weak, just after the pluck). Early in a
    // note one that is neither that nor negligible leaves the octave open: the attack of a flute
    // can have a strong partial at one and a half times the note, whose common period with the
    // note is twice the note's, and a plucked string whose fundamental is weak can show its
    // second partial more clearly at first. Either settles within some tens of milliseconds.
    for (bool moved = true; moved && chosen->lag >= 2 * minLag_;) {
        moved = false;
        for (const std::pair<double, double>& step :
             {std::pair{2.0, HalfLagShare}, {3.0, ThirdLagShare}}) {
            const double divisor = step.first, enough = step.second;
            for (std::size_t i = 0; i < count && peaks[i].lag < chosen->lag; ++i) {
                const double ratio = double(chosen->lag) / double(peaks[i].lag);
                if (std::fabs(ratio - divisor) < 0.1 * divisor) {
                    const double share = peaks[i].value / chosen->value;
                    // A third of the lag is the period only if two thirds of it is one too.
                    const auto atTwice = [&] {
                        for (std::size_t j = i + 1; j < count && peaks[j].lag < chosen->lag; ++j) {
                            const double r = double(peaks[j].lag) / double(peaks[i].lag);
                            if (std::fabs(r - 2) < 0.2) {
                                return peaks[j].value / chosen->value >= enough;
                            }
                        }
                        return false;
                    };
                    if (share >= enough && (divisor == 2 || atTwice())) {
                        chosen = &peaks[i];
                        moved = true;
                    } else if (early && divisor == 2 && share >= OpenOctaveShare) {
                        return {-1, chosen->value};
                    }
                    break;
                }
            }
            if (moved) {
                break;
            }
        }
    }
    // The lags must reach past twice the period, with a period of overlap there, before an
    // undertone (the note an octave lower, whose second partial this may be) is ruled out.
    const std::size_t check = std::min(maxLag_, chosen->lag * 21 / 10);
    if (check > lastLag || length - check < chosen->lag) {
        return {-1, chosen->value};
    }
    // The top of the parabola through the peak and its neighbours.
    const double left = nsdf_[chosen->lag - 1];
    const double mid = nsdf_[chosen->lag];
    const double right = nsdf_[chosen->lag + 1];
    const double denominator = left - 2 * mid + right;
    const double shift = denominator < 0 ? 0.5 * (left - right) / denominator : 0.0;
    const double period = double(chosen->lag) + std::clamp(shift, -0.5, 0.5);
    if (chosen->value < minClarity) {
        return {0, chosen->value};
    }
    return {noteOf(rate_ / period), chosen->value};
}

}  // namespace melvanda
