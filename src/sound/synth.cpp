#include "sound/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace melvanda {

SoundClip synthesizePianoTone(int midiKey, OutputFormat format) {
    const double f0 = frequencyOfMidiKey(midiKey);
    const double rate = format.rate;
    const auto frames = static_cast<std::size_t>(
        std::lround((KeySoundSeconds - KeySoundSilenceSeconds) * format.rate));
    // Stiff strings: partial n sits at n * f0 * sqrt(1 + B n^2). B grows towards the treble;
    // the fundamental moves by B/2, well under a cent.
    const double inharmonicity = 0.00008 * std::exp2((midiKey - 36) / 24.0);
    const double highest = std::min(rate * 0.45, 9000.0);
    // Lower notes last longer and sound darker.
    const double sustain = 1.4 * std::exp2(-(midiKey - 36) / 30.0);
    const double attack = 0.003 * rate;

    std::vector<double> tone(frames, 0.0);
    for (int n = 1; n <= 40; ++n) {
        const double f = n * f0 * std::sqrt(1.0 + inharmonicity * n * n);
        if (f >= highest) {
            break;
        }
        // Struck near one eighth of the string: partials near multiples of 8 are weak.
        const double strike = 0.35 + 0.65 * std::fabs(std::sin(std::numbers::pi * n / 8.0));
        const double brightness = std::exp(-f / (1800.0 + 8.0 * f0));
        const double amplitude = strike * brightness / std::pow(n, 0.9);
        const double fast = 1.0 / (0.06 + 0.25 / n);                   // the prompt sound's decay
        const double slow = 1.0 / (sustain / (1.0 + 0.35 * (n - 1)));  // the aftersound's
        // Rotating phasors and running exponentials: no transcendental call per sample.
        const double w = 2.0 * std::numbers::pi * f / rate;
        // Two strings a fraction of a cent apart give the slow beating of a unison.
        const double w2 = w * std::exp2(0.6 / 1200.0);
        const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(w2), s2 = std::sin(w2);
        double x1 = 1.0, y1 = 0.0;
        double x2 = std::cos(0.3 * n), y2 = std::sin(0.3 * n);
        const double fastStep = std::exp(-fast / rate), slowStep = std::exp(-slow / rate);
        double fastEnv = 0.6 * amplitude * 0.5, slowEnv = 0.4 * amplitude * 0.5;
        for (std::size_t i = 0; i < frames; ++i) {
            tone[i] += (fastEnv + slowEnv) * (y1 + y2);
            const double nx1 = x1 * c1 - y1 * s1;
            y1 = x1 * s1 + y1 * c1;
            x1 = nx1;
            const double nx2 = x2 * c2 - y2 * s2;
            y2 = x2 * s2 + y2 * c2;
            x2 = nx2;
            fastEnv *= fastStep;
            slowEnv *= slowStep;
        }
    }
    SoundClip clip{format.rate, format.channels, {}};
    clip.samples.resize(frames * format.channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double ramp =
            static_cast<double>(i) < attack
                ? 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / attack)
                : 1.0;
        std::fill_n(clip.samples.begin() + static_cast<std::ptrdiff_t>(i * format.channels),
                    format.channels, static_cast<float>(tone[i] * ramp));
    }
    shapeKeySound(clip, false);
    return clip;
}

}  // namespace melvanda
