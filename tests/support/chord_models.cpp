#include "support/chord_models.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace melvanda::test {

namespace {

constexpr double Pi = std::numbers::pi;

double hzOf(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// One piano note: two or three strings whose partials stretch sharp with the string's stiffness
// B, shaped by where the hammer strikes (a node every 1/position partials) and by its felt (a
// low-pass that opens with velocity), each partial dying the faster the higher it is, first
// quickly and then slowly (the strings' two polarisations).
void pianoNote(std::vector<float>& out, std::size_t at, int midi, double velocity, unsigned rate,
               std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double f0 = hzOf(midi);
    const double b = std::clamp(0.0002 * std::pow(2.0, (midi - 60) / 12.0), 0.00005, 0.003);
    const double strike = 1.0 / (7.0 + 2.0 * unit(random));
    const double felt = 600 + 3000 * velocity;
    const double decay = 2.5 * std::pow(2.0, -(midi - 48) / 24.0);
    const int strings = midi < 40 ? 2 : 3;
    const double nyquist = 0.45 * rate;
    for (int s = 0; s < strings; ++s) {
        const double detune = std::pow(2.0, (unit(random) - 0.5) * 2.0 / 1200);
        for (int k = 1;; ++k) {
            const double f = k * f0 * std::sqrt(1 + b * k * k) * detune;
            if (f > std::min(nyquist, 10000.0)) {
                break;
            }
            const double amplitude = std::abs(std::sin(Pi * k * strike)) / std::pow(k, 0.7) /
                                     (1 + (f / felt) * (f / felt)) / strings;
            const double tau = decay / (1 + f / 1500);
            const double phase = 2 * Pi * unit(random);
            const double w = 2 * Pi * f / rate;
            for (std::size_t i = 0; at + i < out.size(); ++i) {
                const double t = static_cast<double>(i) / rate;
                const double envelope =
                    (0.7 * std::exp(-t / (0.3 * tau)) + 0.3 * std::exp(-t / tau)) *
                    std::min(1.0, t / 0.001);
                if (envelope < 1e-4 && t > 0.01) {
                    break;
                }
                out[at + i] += static_cast<float>(velocity * amplitude * envelope *
                                                  std::sin(w * static_cast<double>(i) + phase));
            }
        }
    }
    // The hammer's thump: a few milliseconds of dull noise.
    double low = 0;
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (std::size_t i = 0; i < rate / 50 && at + i < out.size(); ++i) {
        low += 0.2 * (gauss(random) - low);
        out[at + i] += static_cast<float>(0.05 * velocity * low *
                                          std::exp(-static_cast<double>(i) / (0.003 * rate)));
    }
}

// One plucked string: a delay line a period long with a loss filter (Karplus-Strong), tuned by
// an all-pass for the fraction of a sample, excited by a burst plucked at a place along the
// string (which silences every partial with a node there).
void guitarString(std::vector<float>& out, std::size_t at, int midi, double velocity, unsigned rate,
                  std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double period = rate / hzOf(midi);
    // The averaging loss filter delays half a sample, the all-pass the rest of the fraction.
    const auto length = static_cast<std::size_t>(std::floor(period - 0.5 - 0.1));
    const double fraction = period - 0.5 - static_cast<double>(length);
    const double allpass = (1 - fraction) / (1 + fraction);
    const double seconds = 1.5 + 2.0 * unit(random);
    const double loss = std::pow(0.001, 1.0 / (seconds * hzOf(midi)));
    std::vector<double> line(length);
    std::vector<double> burst(length);
    double low = 0;
    const double brightness = 0.3 + 0.5 * velocity;
    for (double& x : burst) {
        low += brightness * ((2 * unit(random) - 1) - low);
        x = low;
    }
    const auto pluck = static_cast<std::size_t>(std::lround((0.12 + 0.12 * unit(random)) * length));
    for (std::size_t i = 0; i < length; ++i) {
        line[i] = velocity * (burst[i] - (i >= pluck ? burst[i - pluck] : 0.0));
    }
    double previous = 0, apIn = 0, apOut = 0;
    std::size_t p = 0;
    for (std::size_t i = 0; at + i < out.size(); ++i) {
        const double x = line[p];
        const double averaged = loss * 0.5 * (x + previous);
        previous = x;
        const double y = allpass * (averaged - apOut) + apIn;
        apIn = averaged;
        apOut = y;
        line[p] = y;
        p = p + 1 == length ? 0 : p + 1;
        out[at + i] += static_cast<float>(0.5 * x);
    }
}

// A guitar body: a few resonances added to the strings' sound.
void body(std::vector<float>& out, std::size_t from, unsigned rate) {
    struct Mode {
        double hz, q, gain;
    };
    std::vector<float> dry(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    for (const Mode& m : {Mode{105, 12, 0.6}, Mode{210, 15, 0.4}, Mode{420, 10, 0.25}}) {
        const double w = 2 * Pi * m.hz / rate;
        const double r = std::exp(-w / (2 * m.q));
        const double a1 = 2 * r * std::cos(w), a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (std::size_t i = 0; i < dry.size(); ++i) {
            const double y = (1 - r) * dry[i] + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            out[from + i] += static_cast<float>(m.gain * y);
        }
    }
}

}  // namespace

void playModelChord(Recording& recording, ChordModel model, const std::vector<int>& notes,
                    double seconds, double strumMs, std::uint32_t seed, double gap) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const unsigned rate = recording.rate;
    const std::size_t start =
        recording.samples.size() + static_cast<std::size_t>(std::lround(gap * rate));
    std::vector<float> chord(static_cast<std::size_t>(std::lround(seconds * rate)), 0.0f);
    std::vector<int> sorted = notes;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double velocity = 0.55 + 0.45 * unit(random);
        const auto offset = static_cast<std::size_t>(std::lround(i * strumMs * rate / 1000));
        if (model == ChordModel::Piano) {
            pianoNote(chord, offset, sorted[i], velocity, rate, random);
        } else {
            guitarString(chord, offset, sorted[i], velocity, rate, random);
        }
    }
    if (model == ChordModel::Guitar) {
        body(chord, 0, rate);
    }
    float peak = 0;
    for (float s : chord) {
        peak = std::max(peak, std::fabs(s));
    }
    recording.samples.resize(start, 0.0f);
    for (float s : chord) {
        recording.samples.push_back(peak > 0 ? 0.5f * s / peak : 0.0f);
    }
    const auto onset = static_cast<std::int64_t>(start);
    recording.notes.push_back(PlayedNote{sorted.empty() ? 0 : sorted.front(), onset, onset});
}

}  // namespace melvanda::test
