// The instruments and conditions of the microphone's held-out measure: which source belongs to
// which set and family, a player for GUS patches, the instruments modelled from their physics, and
// the rooms, microphones, noise, hum and clipping a pupil's notes go through.
#include "support/listen_sources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

namespace melvanda::test {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Equal temperament with note 69 at 440 Hz; fractional notes give the bends and vibrato below.
// Note 60 gives about 261.6 Hz and note 57 gives 220 Hz.
double hzOf(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A second-order section (the audio cookbook's forms), run in place.
struct Biquad {
    // Coefficients already divided by a0; the defaults pass the input through unchanged.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs, so each stream of samples needs its own Biquad.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Normalises by a0 so that operator() can leave it out.
    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad q;
        q.b0 = b0 / a0, q.b1 = b1 / a0, q.b2 = b2 / a0, q.a1 = a1 / a0, q.a2 = a2 / a0;
        return q;
    }
    static Biquad lowPass(double hz, double q, double rate) {
        // w is the frequency in radians per sample, and `a` sets the bandwidth from q; a q of 0.7
        // gives a nearly flat passband.
        const double w = 2 * Pi * hz / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
    }
    static Biquad highPass(double hz, double q, double rate) {
        const double w = 2 * Pi * hz / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
    }
    // Unity gain at `hz`, `bandwidth` wide at -3 dB.
    static Biquad bandPass(double hz, double bandwidth, double rate) {
        const double w = 2 * Pi * hz / rate, c = std::cos(w);
        // Here q is hz / bandwidth: 700 Hz at 90 Hz wide gives q ≈ 7.8.
        const double a = std::sin(w) / (2 * hz / bandwidth);
        return make(a, 0, -a, 1 + a, -2 * c, 1 - a);
    }
    static Biquad peak(double hz, double q, double db, double rate) {
        const double w = 2 * Pi * hz / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
        // g is the square root of the linear gain, so the response reaches `db` at `hz`: 6 dB
        // gives g ≈ 1.41.
        const double g = std::pow(10.0, db / 40);
        return make(1 + a * g, -2 * c, 1 - a * g, 1 + a / g, -2 * c, 1 - a / g);
    }
    // Direct form I: each call takes one input and shifts the state, so calls must come in sample
    // order.
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// ---------------------------------------------------------------------------------------------
// Notes added as whole buffers: the patches and the models.

class BufferPlayer : public NotePlayer {
  public:
    // Mixes each note's rendered buffer into the recording at a cursor of its own. The cursor
    // advances only by the held length, so each note's release tail runs on into the following gap
    // and is summed with what follows. The cursor starts at 0 and is never read from the
    // recording, so a player should fill one recording from its start.
    explicit BufferPlayer(unsigned rate) : rate_(rate) {}

    // The gap moves the cursor first. The buffer is then added, not copied, onto whatever tail
    // already lies there, and the recording grows to hold the whole buffer.
    void play(Recording& recording, int note, int velocity, double seconds, double gap) override {
        recording.rate = rate_;
        rest(recording, gap);
        const std::vector<float> sound = render(note, velocity, seconds);
        const std::size_t start = cursor_;
        if (recording.samples.size() < start + sound.size()) {
            recording.samples.resize(start + sound.size(), 0.0f);
        }
        for (std::size_t i = 0; i < sound.size(); ++i) {
            recording.samples[start + i] += sound[i];
        }
        // The onset is measured on the mixed samples, which may still include the previous note's
        // tail.
        markNote(recording, note, start);
        // With seconds 1 at 48 kHz the cursor moves 48000 on while the buffer is 62400 long; its
        // last 14400 samples lie under the next gap and, beyond 0.25 s, under the next note.
        cursor_ = start + static_cast<std::size_t>(seconds * rate_);
    }

    // Only moves the cursor and pads with zeros; tails already mixed in stay.
    void rest(Recording& recording, double seconds) override {
        cursor_ += static_cast<std::size_t>(seconds * rate_);
        if (recording.samples.size() < cursor_) {
            recording.samples.resize(cursor_, 0.0f);
        }
    }

  protected:
    // The note held `seconds`, and its release.
    virtual std::vector<float> render(int note, int velocity, double seconds) = 0;
    // The output rate; every length in the derived classes is counted in it.
    unsigned rate_;

  private:
    std::size_t cursor_ = 0;
};

// A GUS patch: a few looped samples, each for a range of pitches, played back faster or slower.
class PatchPlayer final : public BufferPlayer {
  public:
    // One sample from the patch at its own `rate`. Loop points are counted in samples; low, high
    // and root are in Hz, which load reads as thousandths.
    struct Wave {
        std::vector<float> samples;
        std::size_t loopStart = 0, loopEnd = 0;
        bool looped = false;
        double rate = 44100, low = 0, high = 0, root = 440;  // Hz
    };

    PatchPlayer(unsigned rate, std::vector<Wave> waves) : BufferPlayer(rate), waves_(waves) {}

    // Reads the whole file and walks its wave headers at fixed offsets; u16 and u32 read
    // little-endian values.
    static std::unique_ptr<NotePlayer> load(const std::filesystem::path& path, unsigned rate,
                                            std::string& error) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> d{std::istreambuf_iterator<char>(in), {}};
        const auto u16 = [&](std::size_t at) { return unsigned(d[at] | d[at + 1] << 8); };
        const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at) | u16(at + 2) << 16); };
        // Rejects files shorter than the fixed headers, or without the patch's signature.
        if (d.size() < 239 || std::memcmp(d.data(), "GF1PATCH1", 9) != 0) {
            error = path.string() + " is no GUS patch";
            return nullptr;
        }
        // The patch's, the instrument's and the layer's headers, then each wave's header and
        // samples.
        std::size_t at = 129 + 63;
        const unsigned count = d[at + 6];
        at += 47;
        std::vector<Wave> waves;
        // Stops early when a 96-byte wave header would run past the file, so a truncated file
        // yields the waves read so far.
        for (unsigned w = 0; w < count && at + 96 <= d.size(); ++w) {
            const std::size_t bytes = u32(at + 8);
            const unsigned modes = d[at + 55];
            // Bits of the mode byte: 1 marks 16-bit samples, 2 unsigned ones, and 4 a loop.
            const bool wide = (modes & 1) != 0, unsigned_ = (modes & 2) != 0;
            Wave wave;
            wave.looped = (modes & 4) != 0;
            // Loop points are stored in bytes; for 16-bit samples they are halved into sample
            // counts.
            wave.loopStart = u32(at + 12) / (wide ? 2 : 1);
            wave.loopEnd = u32(at + 16) / (wide ? 2 : 1);
            wave.rate = u16(at + 20);
            wave.low = u32(at + 22) / 1000.0;
            wave.high = u32(at + 26) / 1000.0;
            wave.root = u32(at + 30) / 1000.0;
            at += 96;
            // A wave whose data would run past the file is dropped, along with all waves after it.
            if (at + bytes > d.size()) {
                break;
            }
            // Samples are scaled to -1..1: signed 16-bit by 32768 and signed 8-bit by 128.
            // Unsigned samples are first centred, so an 8-bit byte of 192 gives (192 - 128) / 128
            // = 0.5.
            for (std::size_t i = 0; i + (wide ? 1 : 0) < bytes; i += wide ? 2 : 1) {
                double v = wide ? double(std::int16_t(u16(at + i))) / 32768
                                : double(std::int8_t(d[at + i])) / 128;
                if (unsigned_) {
                    v = wide ? (u16(at + i) - 32768.0) / 32768 : (d[at + i] - 128.0) / 128;
                }
                wave.samples.push_back(static_cast<float>(v));
            }
            // Keeps the loop end inside the decoded samples.
            wave.loopEnd = std::min(wave.loopEnd, wave.samples.size());
            at += bytes;
            waves.push_back(std::move(wave));
        }
        if (waves.empty()) {
            error = path.string() + " holds no samples";
            return nullptr;
        }
        return std::make_unique<PatchPlayer>(rate, std::move(waves));
    }

  protected:
    std::vector<float> render(int note, int velocity, double seconds) override {
        const double hz = hzOf(note);
        // The wave made for this pitch, or the nearest.
        const Wave* wave = &waves_.front();
        double nearest = 1e9;
        for (const Wave& w : waves_) {
            // A wave whose range holds the pitch scores 1; a wave outside it scores how far off it
            // is as a ratio, so a wave covering 400 to 500 Hz scores 1.1 for 550 Hz. Ties keep the
            // earlier wave.
            const double off = hz < w.low ? w.low / hz : hz > w.high ? hz / w.high : 1;
            if (off < nearest) {
                nearest = off, wave = &w;
            }
        }
        // The playback step, in source samples per output sample: 440 Hz from a wave rooted at 220
        // Hz and recorded at 44.1 kHz, played at 48 kHz, steps 2 × 0.91875 = 1.8375.
        const double step = hz / wave->root * wave->rate / rate_;
        const auto held = static_cast<std::size_t>(seconds * rate_);
        // 0.3 s of release follows the held part: 14400 samples at 48 kHz.
        const std::size_t total = held + rate_ * 3 / 10;
        std::vector<float> out(total);
        // Half scale at velocity 127, linear in velocity.
        const double gain = 0.5 * velocity / 127.0;
        // A loop of four samples or fewer is played straight through, as if the wave were
        // unlooped.
        const bool loops = wave->looped && wave->loopEnd > wave->loopStart + 4;
        // A per-sample factor that falls 60 dB in 0.2 s, so by the end of the 0.3 s tail the note
        // is about 90 dB down.
        const double releaseStep = std::exp(std::log(0.001) / (0.2 * rate_));
        double position = 0, release = 1;
        const std::vector<float>& s = wave->samples;
        for (std::size_t i = 0; i < total; ++i) {
            // Wraps back by the loop's length and keeps the fractional position.
            if (loops && position >= double(wave->loopEnd)) {
                position -= double(wave->loopEnd - wave->loopStart);
            }
            const auto k = static_cast<std::size_t>(position);
            // An unlooped wave that ends early stops here, leaving the rest of the buffer at zero.
            if (k + 1 >= s.size()) {
                break;
            }
            const double f = position - double(k);
            // Cubic through four neighbours: less of the images a linear one leaves.
            const double p0 = k > 0 ? s[k - 1] : s[k], p1 = s[k], p2 = s[k + 1];
            const double p3 = k + 2 < s.size() ? s[k + 2] : p2;
            const double v =
                p1 +
                0.5 * f *
                    (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
            if (i >= held) {
                release *= releaseStep;
            }
            out[i] = static_cast<float>(gain * v * release);
            position += step;
        }
        return out;
    }

  private:
    std::vector<Wave> waves_;
};

// ---------------------------------------------------------------------------------------------
// Instruments modelled from their physics.

// A voice's formants: frequencies (Hz) of the vowels a, e, i, o, u, for bass, tenor, alto and
// soprano.
constexpr double Formants[4][5][5] = {
    {{600, 1040, 2250, 2450, 2750},
     {400, 1620, 2400, 2800, 3100},
     {250, 1750, 2600, 3050, 3340},
     {400, 750, 2400, 2600, 2900},
     {350, 600, 2400, 2675, 2950}},
    {{650, 1080, 2650, 2900, 3250},
     {400, 1700, 2600, 3200, 3580},
     {290, 1870, 2800, 3250, 3540},
     {400, 800, 2600, 2800, 3000},
     {350, 600, 2700, 2900, 3300}},
    {{800, 1150, 2800, 3500, 4950},
     {400, 1600, 2700, 3300, 4950},
     {350, 1700, 2700, 3700, 4950},
     {450, 800, 2830, 3500, 4950},
     {325, 700, 2530, 3500, 4950}},
    {{800, 1150, 2900, 3900, 4950},
     {350, 2000, 2800, 3600, 4950},
     {270, 2140, 2950, 3900, 4950},
     {450, 800, 2830, 3800, 4950},
     {325, 700, 2700, 3800, 4950}},
};

class ModelPlayer final : public BufferPlayer {
  public:
    // random_ is seeded from the variant, so a make sounds the same from run to run. It advances
    // with every note, though, so a note's noise and random choices depend on the notes the same
    // player rendered before it.
    ModelPlayer(unsigned rate, Model model, int variant)
        : BufferPlayer(rate), model_(model), variant_(variant), random_(1234 + variant) {}

  protected:
    std::vector<float> render(int note, int velocity, double seconds) override {
        const double rate = rate_;
        const auto held = static_cast<std::size_t>(seconds * rate);
        // The same 0.3 s tail as the patches.
        const std::size_t total = held + rate_ * 3 / 10;
        // Built in double precision and converted to float at the end.
        std::vector<double> out(total, 0.0);
        const double level = velocity / 127.0;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::normal_distribution<double> gauss(0.0, 1.0);
        const double f0 = hzOf(note);
        // The envelope of a sustained sound: an attack of `attack` seconds, then the release.
        const auto sustained = [&](std::size_t i, double attack) {
            const double t = i / rate;
            const double rise = std::min(1.0, t / attack);
            // A held note shorter than its attack is released before it reaches full level; after
            // release it decays with a 30 ms time constant.
            return i < held ? rise : rise * std::exp(-(double(i - held) / rate) / 0.03);
        };
        // Harmonic partials of a pitch that moves: amplitudes(k, t), up to 6 kHz.
        const auto partials = [&](const std::function<double(double)>& pitch,
                                  const std::function<double(int, double)>& amplitude,
                                  double attack) {
            // Each partial turns k times as fast as the first, from a phase of its own: one
            // rotation a sample, and the amplitudes taken anew every millisecond.
            std::array<double, 64> offsetCos{}, offsetSin{}, amplitudes{};
            // Each partial's start phase is drawn from random_, so it differs from note to note.
            for (std::size_t k = 0; k < 64; ++k) {
                const double p = 2 * Pi * unit(random_);
                offsetCos[k] = std::cos(p), offsetSin[k] = std::sin(p);
            }
            double phase = 0, hz = 0;
            int count = 0;
            for (std::size_t i = 0; i < total; ++i) {
                const double t = i / rate;
                // Pitch is read every sample, but the partial count and amplitudes only when i is
                // a multiple of 48, which is 1 ms at 48 kHz. The count is the number of harmonics
                // below 6 kHz, at most 64: 440 Hz gives 13.
                if (i % 48 == 0) {
                    hz = hzOf(pitch(t));
                    count = std::min(64, static_cast<int>(6000 / hz));
                    for (int k = 1; k <= count; ++k) {
                        amplitudes[k - 1] = amplitude(k, t);
                    }
                } else {
                    hz = hzOf(pitch(t));
                }
                phase += 2 * Pi * hz / rate;
                const double c = std::cos(phase), sn = std::sin(phase);
                double re = 1, im = 0, v = 0;
                // Rotating (re, im) by the fundamental's step k times gives cos and sin of k ×
                // phase without a call per partial; im × cos(offset) + re × sin(offset) is sin(k ×
                // phase + offset).
                for (int k = 0; k < count; ++k) {
                    const double r = re * c - im * sn;
                    im = re * sn + im * c, re = r;
                    v += amplitudes[k] * (im * offsetCos[k] + re * offsetSin[k]);
                }
                // partials assigns rather than adds, so anything already in `out` is overwritten;
                // a caller that needs to keep it must copy it first.
                out[i] = v * sustained(i, attack);
            }
        };
        // Returns a pitch offset in semitones: `depth` deep at 5 to 6 Hz from a random phase,
        // fading in linearly over 0.2 s from `from`. With from 0.25, the offset is at half depth
        // at 0.35 s.
        const auto vibrato = [&](double depth, double from) {
            const double hz = 5 + unit(random_), phase = unit(random_) * 2 * Pi;
            return [=](double t) {
                return depth * std::min(1.0, std::max(0.0, (t - from) / 0.2)) *
                       std::sin(2 * Pi * hz * t + phase);
            };
        };
        switch (model_) {
            case Model::PluckedString: {
                // Karplus and Strong's string: a delay line of one period, a loss filter, an
                // excitation shaped by where the string is plucked; two body resonances.
                struct Make {
                    double pluckedAt, damping, seconds60, brightness, body1, body2, detune;
                };
                static constexpr Make makes[] = {
                    {0.2, 0.5, 3.0, 0.4, 100, 200, 0},      // nylon
                    {0.13, 0.35, 4.0, 1.0, 110, 230, 0},    // steel
                    {0.5, 0.45, 5.0, 0.3, 90, 180, 0},      // harp, plucked at the middle
                    {0.15, 0.3, 1.2, 1.0, 300, 600, 0.03},  // mandolin: two strings a course
                };
                // Variants beyond three wrap around.
                const Make& m = makes[variant_ % 4];
                // The mandolin's second course is 0.03 semitones sharp and is summed with the
                // first.
                for (int course = 0; course < (m.detune > 0 ? 2 : 1); ++course) {
                    const double hz = hzOf(note + course * m.detune);
                    // The loss filter averages with the previous read weighted by `damping`, which
                    // adds `damping` samples of delay, so that amount is taken off the line to
                    // keep the pitch. Note 40 at 48 kHz is 82.4 Hz: 582.5 samples, less 0.5.
                    const double delay = rate / hz - m.damping;
                    // Two extra slots leave room to read between two samples.
                    const auto length = static_cast<std::size_t>(delay) + 2;
                    std::vector<double> line(length, 0.0);
                    // The decay time halves for every two octaves above note 40.
                    const double t60 = m.seconds60 * std::pow(2.0, -(note - 40) / 24.0);
                    // The factor for one pass through the line: after hz × t60 passes, that is t60
                    // seconds, the string is 60 dB down. After release, `damped` brings it 60 dB
                    // down in 0.15 s.
                    const double loss = std::pow(0.001, 1.0 / (hz * t60));
                    const double damped = std::pow(0.001, 1.0 / (hz * 0.15));
                    // The excitation: noise over one period, low-passed for a soft pluck, with
                    // the comb of the plucking point.
                    const auto period = static_cast<std::size_t>(delay);
                    std::vector<double> excite(period);
                    double lp = 0;
                    for (double& e : excite) {
                        // A one-pole low-pass; brighter makes and louder notes open it further.
                        lp += (0.2 + 0.8 * m.brightness * level) * (gauss(random_) - lp);
                        e = lp;
                    }
                    // Subtracting the excitation delayed by this fraction of the period notches
                    // the harmonics that a string plucked there lacks: at 0.5, as for the harp,
                    // the even ones.
                    const auto comb = static_cast<std::size_t>(m.pluckedAt * delay);
                    std::size_t write = 0;
                    double last = 0;
                    for (std::size_t i = 0; i < total; ++i) {
                        double in = 0;
                        // The excitation is fed in only during the first period.
                        if (i < period) {
                            in = excite[i] - (i >= comb ? excite[i - comb] : 0.0);
                        }
                        // The sample `delay` ago, between two of the line's.
                        const double back = double(write) + double(length) - delay;
                        const auto k = static_cast<std::size_t>(back);
                        const double f = back - double(k);
                        const double a = line[k % length], b = line[(k + 1) % length];
                        const double d = a + f * (b - a);
                        // The loss factor and the two-tap filter act on every pass; `last` is the
                        // previous read, not the previous output.
                        const double y =
                            (i < held ? loss : damped) * ((1 - m.damping) * d + m.damping * last);
                        last = d;
                        // The output plus the excitation goes back into the line, closing the
                        // loop.
                        line[write] = y + in;
                        write = (write + 1) % length;
                        out[i] += 0.3 * level * y;
                    }
                }
                // Body resonances with q 8 and q 10, added on top of the string's sound.
                Biquad b1 = Biquad::bandPass(m.body1, m.body1 / 8, rate);
                Biquad b2 = Biquad::bandPass(m.body2, m.body2 / 10, rate);
                for (double& v : out) {
                    v += 0.6 * b1(v) + 0.4 * b2(v);
                }
                break;
            }
            case Model::Voice: {
                // Glottal pulses (Rosenberg's shape, differentiated at the lips) through five
                // formants; a scoop into the note, vibrato after it, breath, a little jitter.
                // Variant 0: the vowels a and o of a tenor below middle C, of an alto from it;
                // 1-4: soprano, alto, tenor and bass singing i, e and u, and humming.
                const int voice = variant_ == 0 ? (note < 60 ? 1 : 2) : 4 - variant_;
                // sung_ advances with every note, so variant 0 alternates a and o, and the other
                // variants cycle through i, e, u and humming (-1).
                const int vowel = variant_ == 0 ? (sung_++ % 2 == 0 ? 0 : 3)
                                                : std::array{2, 1, 4, -1}[sung_++ % 4];
                // The note starts 0.3 to 1.2 semitones flat and reaches pitch after 60 to 140 ms.
                const double scoop = 0.3 + 0.9 * unit(random_);
                const double scoopSeconds = 0.06 + 0.08 * unit(random_);
                const auto swing = vibrato(0.25 + 0.35 * unit(random_), 0.2);
                std::array<Biquad, 5> formant;
                const double gains[5] = {1, 0.5, 0.3, 0.2, 0.1};
                for (int f = 0; f < 5; ++f) {
                    // Humming uses one fixed set of formants, and a 700 Hz low-pass below.
                    double hz = vowel < 0 ? std::array{250.0, 1100.0, 2300.0, 3000.0, 4000.0}[f]
                                          : Formants[voice][vowel][f];
                    if (f == 0) {
                        hz = std::max(hz, 1.05 * f0);  // a singer tunes the first to the note
                    }
                    // Bandwidths widen from 60 Hz by 20 Hz per formant, and are 30 Hz wider for
                    // vowels than for humming.
                    formant[f] = Biquad::bandPass(hz, 60 + 20 * f + (vowel < 0 ? 0 : 30), rate);
                }
                Biquad nasal = Biquad::lowPass(700, 0.7, rate);
                double phase = 0, previous = 0, jitter = 0;
                for (std::size_t i = 0; i < total; ++i) {
                    const double t = i / rate;
                    const double bend = -scoop * std::max(0.0, 1 - t / scoopSeconds);
                    // Jitter is smoothed with a one-pole filter, in semitones, so the pitch drifts
                    // rather than jumps.
                    jitter += 0.05 * (0.1 * gauss(random_) - jitter);
                    const double hz = hzOf(note + bend + swing(t) + jitter);
                    phase += hz / rate;
                    const double p = phase - std::floor(phase);
                    // The glottal flow over one period: a raised cosine opens it over 40 % of the
                    // period, a quarter cosine closes it over the next 16 %, and it then stays
                    // shut.
                    const double g = p < 0.4    ? 0.5 * (1 - std::cos(Pi * p / 0.4))
                                     : p < 0.56 ? std::cos(Pi / 2 * (p - 0.4) / 0.16)
                                                : 0.0;
                    // Differencing gives the flow's derivative; scaling by rate / hz keeps its
                    // size from changing with pitch. Breath noise is added to it.
                    const double source = (g - previous) * rate / hz + 0.05 * gauss(random_);
                    previous = g;
                    double v = 0;
                    for (int f = 0; f < 5; ++f) {
                        v += gains[f] * formant[f](source);
                    }
                    if (vowel < 0) {
                        v = nasal(v);
                    }
                    out[i] = 0.3 * level * v * sustained(i, 0.05);
                }
                break;
            }
            case Model::Breathy: {
                // A flute (0) with vibrato; a recorder (1) without, whose tone starts with a
                // chiff of its octave.
                const bool recorder = variant_ % 2 == 1;
                const auto swing = vibrato(recorder ? 0.0 : 0.15, 0.25);
                // The relative levels of the first four harmonics; partials above the fourth are
                // silent.
                const double h[4] = {1, recorder ? 0.06 : 0.25, recorder ? 0.1 : 0.1, 0.03};
                partials([&](double t) { return note + swing(t); },
                         [&](int k, double t) {
                             // The recorder's chiff gives the second harmonic 0.8 extra, which
                             // dies with a 12 ms time constant.
                             const double chiff =
                                 recorder && k == 2 ? 0.8 * std::exp(-t / 0.012) : 0.0;
                             return k <= 4 ? 0.15 * level * (h[k - 1] + chiff) : 0.0;
                         },
                         recorder ? 0.02 : 0.05);
                // Breath noise centred on the octave and f0 wide, added after partials has written
                // the tone.
                Biquad breath = Biquad::bandPass(2 * f0, f0, rate);
                for (std::size_t i = 0; i < total; ++i) {
                    out[i] += 0.02 * level * breath(gauss(random_)) * sustained(i, 0.02);
                }
                break;
            }
            case Model::Reed: {
                // A clarinet's odd partials (0); an oboe (1) and a bassoon (2), double reeds
                // whose partials follow formants of their bores, the bassoon's fundamental weak.
                const double formant1 = variant_ == 2 ? 500 : 1100,
                             formant2 = variant_ == 2 ? 1150 : 2700;
                partials([&](double) { return double(note); },
                         [&](int k, double) {
                             if (variant_ == 0) {
                                 // The clarinet has odd harmonics at 1/k and even ones at 0.04/k.
                                 return 0.12 * level * (k % 2 == 1 ? 1.0 / k : 0.04 / k);
                             }
                             const double hz = k * f0;
                             // Two resonance peaks plus a floor of 0.05. For an oboe at 220 Hz,
                             // the fifth harmonic at 1100 Hz sits on the first peak and gets about
                             // 1.08, while the fundamental gets about 0.14.
                             const double shape = 1 / (1 + std::pow((hz - formant1) / 250, 2)) +
                                                  0.5 / (1 + std::pow((hz - formant2) / 400, 2)) +
                                                  0.05;
                             return 0.12 * level * shape;
                         },
                         0.04);
                break;
            }
            case Model::Bowed: {
                // Helmholtz's motion (a sawtooth) through the body's resonances: a viola (0), a
                // violin (1), a cello (2), a double bass (3).
                static constexpr double bodies[4][3] = {
                    {240, 400, 2400}, {280, 460, 2800}, {100, 200, 600}, {60, 120, 400}};
                // Three body resonances per instrument, in Hz; variants wrap modulo 4.
                const double* body = bodies[variant_ % 4];
                const auto swing = vibrato(0.2, 0.25);
                // A sawtooth's 1/k partials, with vibrato.
                partials([&](double t) { return note + swing(t); },
                         [&](int k, double) { return 0.1 * level / k; }, 0.08);
                std::array<Biquad, 3> resonance;
                for (int r = 0; r < 3; ++r) {
                    // Each resonance has a q of 5.
                    resonance[r] = Biquad::bandPass(body[r], body[r] / 5, rate);
                }
                Biquad noise = Biquad::highPass(2000, 0.7, rate);
                for (std::size_t i = 0; i < total; ++i) {
                    // The dry sawtooth at 0.4 plus the three resonances, then high-passed bow
                    // noise that follows the sustain envelope.
                    double v = out[i] * 0.4;
                    for (Biquad& r : resonance) {
                        v += r(out[i]);
                    }
                    out[i] = v + 0.01 * level * noise(gauss(random_)) * sustained(i, 0.08);
                }
                break;
            }
            case Model::Lips: {
                // Partials that fall off less the louder the note; the lips start it flat and
                // bend up. A horn (0), a trumpet (1), a trombone (2), a tuba (3).
                const double brightness[4] = {1.5, 4, 3, 1.2};
                // Louder notes raise b and so keep more upper partials: the trumpet at velocity
                // 127 has b = 6, so once the lips are open its seventh partial is e^-1 of the
                // first.
                const double b = brightness[variant_ % 4] * (0.5 + level);
                // The note starts 0.4 to 1 semitone flat and reaches pitch in 40 ms.
                const double bend = 0.4 + 0.6 * unit(random_);
                partials([&](double t) { return note - bend * std::max(0.0, 1 - t / 0.04); },
                         [&](int k, double t) {
                             // The opening grows from 0.3 to 1 over 35 ms, so the first
                             // milliseconds are darker.
                             const double opening = std::min(1.0, 0.3 + t / 0.05);
                             return 0.12 * level * std::exp(-(k - 1) / (b * opening));
                         },
                         0.03);
                break;
            }
            case Model::Pipes: {
                // A principal (0); a flute stop of 8' and 4' (1), its octave nearly as strong.
                const double principal[6] = {1, 0.5, 0.3, 0.2, 0.15, 0.1};
                const double flutes[6] = {1, 0.7, 0.05, 0.3, 0.0, 0.02};
                // Only variant 0 is the principal; every other variant takes the flute stop's six
                // harmonics.
                const double* h = variant_ == 0 ? principal : flutes;
                partials([&](double) { return double(note); },
                         [&](int k, double) { return k <= 6 ? 0.1 * level * h[k - 1] : 0.0; },
                         0.04);
                break;
            }
            case Model::FreeReed: {
                // An accordion's two reeds a few cents apart (0); a harmonica's one, bent up
                // into the note (1).
                const bool harmonica = variant_ % 2 == 1;
                const double bend = harmonica ? 0.3 : 0.0;
                // The accordion renders twice, 6 cents flat and 6 cents sharp, so the two beat;
                // the harmonica renders once.
                for (const double cents :
                     harmonica ? std::vector<double>{0} : std::vector<double>{-6, 6}) {
                    // partials overwrites `out`, so what earlier passes wrote is saved and added
                    // back afterwards.
                    const std::vector<double> before = out;
                    partials(
                        [&](double t) {
                            return note + cents / 100 - bend * std::max(0.0, 1 - t / 0.05);
                        },
                        [&](int k, double) {
                            // Harmonics fall as 1/k^0.8 for the accordion and 1/k^1.2 for the
                            // harmonica.
                            return 0.08 * level / std::pow(k, harmonica ? 1.2 : 0.8);
                        },
                        0.03);
                    for (std::size_t i = 0; i < total; ++i) {
                        out[i] += before[i];
                    }
                }
                break;
            }
            case Model::Bars: {
                // A few modes of a bar: a marimba's (0), a vibraphone's with its tremolo (1), a
                // xylophone's, tuned to a twelfth (2).
                struct Mode {
                    // The mode's frequency ratio to the fundamental, its relative amplitude, and
                    // the share of t60 over which it dies.
                    double ratio, amplitude, decay;
                };
                static constexpr Mode bars[3][3] = {
                    {{1, 1, 1}, {3.93, 0.3, 0.25}, {9.54, 0.1, 0.1}},
                    {{1, 1, 1}, {4.0, 0.25, 0.3}, {10.0, 0.1, 0.1}},
                    {{1, 1, 1}, {3.0, 0.5, 0.4}, {6.1, 0.2, 0.2}}};
                const double seconds60[3] = {1.2, 3.0, 0.5};
                const int make = variant_ % 3;
                // The decay time halves for every two octaves above middle C.
                const double t60 = seconds60[make] * std::pow(2.0, -(note - 60) / 24.0);
                for (const Mode& mode : bars[make]) {
                    const double hz = f0 * mode.ratio;
                    // Modes above 0.4 of the rate are skipped, which keeps them below the Nyquist
                    // frequency.
                    if (hz > rate / 2.5) {
                        continue;
                    }
                    // A rate at which the mode falls 60 dB in t60 × decay seconds: a marimba's
                    // second mode at note 60 dies in 1.2 × 0.25 = 0.3 s.
                    const double decay = std::log(1000.0) / (t60 * mode.decay);
                    for (std::size_t i = 0; i < total; ++i) {
                        const double t = i / rate;
                        // After the note is let go, a 50 ms damping acts on top of the mode's own
                        // decay.
                        const double damp = i < held ? 1 : std::exp(-(t - seconds) / 0.05);
                        const double tremolo =
                            make == 1 ? 1 - 0.3 * (1 + std::sin(2 * Pi * 5 * t)) / 2 : 1;
                        out[i] += 0.2 * level * mode.amplitude * std::sin(2 * Pi * hz * t) *
                                  std::exp(-decay * t) * damp * tremolo;
                    }
                }
                // The click covers the first 2 ms: rate / 500 samples.
                for (std::size_t i = 0; i < rate / 500; ++i) {
                    out[i] += 0.05 * level * gauss(random_);  // the mallet's click
                }
                break;
            }
            // With no model the buffer stays silent, at full length.
            case Model::None:
                break;
        }
        std::vector<float> result(total);
        for (std::size_t i = 0; i < total; ++i) {
            result[i] = static_cast<float>(out[i]);
        }
        return result;
    }

  private:
    Model model_;
    int variant_;
    std::mt19937 random_;
    int sung_ = 0;  // notes sung so far: each takes the next vowel
};

class SoundFontPlayer final : public NotePlayer {
  public:
    // Passes each call to a GmRenderer with a fixed program. Unlike BufferPlayer, the renderer
    // appends to the recording, so each release is heard in the next gap rather than underneath
    // it.
    SoundFontPlayer(std::unique_ptr<GmRenderer> renderer, int program)
        : renderer_(std::move(renderer)), program_(program) {}
    void play(Recording& recording, int note, int velocity, double seconds, double gap) override {
        renderer_->play(recording, program_, note, velocity, seconds, gap);
    }
    void rest(Recording& recording, double seconds) override {
        renderer_->rest(recording, seconds);
    }

  private:
    std::unique_ptr<GmRenderer> renderer_;
    int program_;
};

// ---------------------------------------------------------------------------------------------
// Which sources there are.

struct GmInstrument {
    const char* name;
    Family family;
    // The General MIDI program, counted from 0, and the range of MIDI notes played on it.
    int program, lowest, highest;
};

// The sf3 block and FreePatches look up names in this table and dereference the result unchecked,
// so each name they use must stay here.
constexpr GmInstrument GmInstruments[] = {
    {"piano", Family::Piano, 0, 36, 85},           {"nylon guitar", Family::Plucked, 24, 40, 76},
    {"steel guitar", Family::Plucked, 25, 40, 76}, {"harp", Family::Plucked, 46, 36, 85},
    {"violin", Family::Bowed, 40, 55, 85},         {"viola", Family::Bowed, 41, 48, 81},
    {"cello", Family::Bowed, 42, 36, 72},          {"double bass", Family::Bowed, 43, 36, 55},
    {"flute", Family::Woodwind, 73, 60, 85},       {"recorder", Family::Woodwind, 74, 60, 85},
    {"clarinet", Family::Woodwind, 71, 50, 85},    {"oboe", Family::Woodwind, 68, 58, 85},
    {"bassoon", Family::Woodwind, 70, 36, 67},     {"alto sax", Family::Woodwind, 65, 49, 80},
    {"trumpet", Family::Brass, 56, 54, 82},        {"horn", Family::Brass, 60, 41, 77},
    {"trombone", Family::Brass, 57, 40, 72},       {"tuba", Family::Brass, 58, 36, 58},
    {"choir", Family::Voice, 52, 48, 79},          {"voice oohs", Family::Voice, 53, 48, 79},
    {"church organ", Family::Organ, 19, 36, 85},   {"drawbar organ", Family::Organ, 16, 36, 85},
    {"accordion", Family::FreeReed, 21, 41, 85},   {"harmonica", Family::FreeReed, 22, 60, 84},
    {"marimba", Family::Mallets, 12, 45, 85},      {"vibraphone", Family::Mallets, 11, 53, 85},
    {"xylophone", Family::Mallets, 13, 65, 85},
};

// The instruments of csound's bank that share no samples with TimGM6mb.
constexpr const char* CsoundOwnSamples[] = {"alto sax", "trumpet", "flute"};

// The sample set's patches: the program's file name and the instrument as above.
constexpr std::pair<const char*, const char*> FreePatches[] = {
    {"000_Acoustic_Grand_Piano", "piano"},
    {"024_Nylon_Guitar", "nylon guitar"},
    {"025_Steel_Guitar", "steel guitar"},
    {"046_Harp", "harp"},
    {"040_Violin", "violin"},
    {"042_Cello", "cello"},
    {"073_Flute", "flute"},
    {"074_Recorder", "recorder"},
    {"071_Clarinet", "clarinet"},
    {"068_Oboe", "oboe"},
    {"070_Bassoon", "bassoon"},
    {"065_Alto_Sax", "alto sax"},
    {"056_Trumpet", "trumpet"},
    {"060_French_Horn", "horn"},
    {"057_Trombone", "trombone"},
    {"058_Tuba", "tuba"},
    {"053_Voice_Oohs", "voice oohs"},
    {"019_Church_Organ", "church organ"},
    {"016_Hammond_Organ", "drawbar organ"},
    {"021_Accordion", "accordion"},
    {"013_Xylophone", "xylophone"},
};

// heldOut marks the makes kept out of development; lowest and highest are the MIDI range played.
struct ModelMake {
    const char* name;
    Family family;
    Model model;
    int variant;
    bool heldOut;
    int lowest, highest;
};

// Variant 0 of each model is a development make; every other variant is held out.
constexpr ModelMake ModelMakes[] = {
    {"plucked string, nylon", Family::Plucked, Model::PluckedString, 0, false, 40, 76},
    {"sung a and o", Family::Voice, Model::Voice, 0, false, 45, 79},
    {"flute", Family::Woodwind, Model::Breathy, 0, false, 60, 85},
    {"clarinet", Family::Woodwind, Model::Reed, 0, false, 50, 85},
    {"viola", Family::Bowed, Model::Bowed, 0, false, 48, 81},
    {"horn", Family::Brass, Model::Lips, 0, false, 41, 77},
    {"organ principal", Family::Organ, Model::Pipes, 0, false, 36, 85},
    {"accordion", Family::FreeReed, Model::FreeReed, 0, false, 41, 85},
    {"marimba", Family::Mallets, Model::Bars, 0, false, 45, 85},
    {"plucked string, steel", Family::Plucked, Model::PluckedString, 1, true, 40, 76},
    {"plucked string, harp", Family::Plucked, Model::PluckedString, 2, true, 36, 85},
    {"plucked string, mandolin", Family::Plucked, Model::PluckedString, 3, true, 55, 85},
    {"sung i e u and humming, soprano", Family::Voice, Model::Voice, 1, true, 60, 84},
    {"sung i e u and humming, alto", Family::Voice, Model::Voice, 2, true, 53, 77},
    {"sung i e u and humming, tenor", Family::Voice, Model::Voice, 3, true, 48, 69},
    {"sung i e u and humming, bass", Family::Voice, Model::Voice, 4, true, 40, 64},
    {"recorder", Family::Woodwind, Model::Breathy, 1, true, 60, 85},
    {"oboe", Family::Woodwind, Model::Reed, 1, true, 58, 85},
    {"bassoon", Family::Woodwind, Model::Reed, 2, true, 36, 67},
    {"violin", Family::Bowed, Model::Bowed, 1, true, 55, 85},
    {"cello", Family::Bowed, Model::Bowed, 2, true, 36, 72},
    {"double bass", Family::Bowed, Model::Bowed, 3, true, 36, 55},
    {"trumpet", Family::Brass, Model::Lips, 1, true, 54, 82},
    {"trombone", Family::Brass, Model::Lips, 2, true, 40, 72},
    {"tuba", Family::Brass, Model::Lips, 3, true, 36, 58},
    {"organ flute 8' and 4'", Family::Organ, Model::Pipes, 1, true, 36, 85},
    {"harmonica", Family::FreeReed, Model::FreeReed, 1, true, 60, 84},
    {"vibraphone", Family::Mallets, Model::Bars, 1, true, 53, 85},
    {"xylophone", Family::Mallets, Model::Bars, 2, true, 65, 85},
};

// A linear search by exact name; null when the name is absent.
const GmInstrument* gmInstrument(const std::string& name) {
    for (const GmInstrument& g : GmInstruments) {
        if (name == g.name) {
            return &g;
        }
    }
    return nullptr;
}

}  // namespace

const char* familyName(Family family) {
    static const char* const names[] = {"piano",  "plucked", "bowed", "woodwind",
                                        "brass",  "voice",   "organ", "accordion and harmonica",
                                        "mallets"};
    // Indexed by the enumerator's value, so the names must stay in Family's order.
    return names[static_cast<int>(family)];
}

const char* conditionName(Condition condition) {
    static const char* const names[] = {"clean",
                                        "20 dB noise",
                                        "10 dB noise",
                                        "mains hum",
                                        "clipped",
                                        "room, small microphone",
                                        "room, small microphone, 20 dB noise"};
    // Indexed by the enumerator's value, so the names must stay in Condition's order.
    return names[static_cast<int>(condition)];
}

// Builds the list in a fixed order: SoundFont instruments, the two sf3 instruments, the patches,
// then every model make. Missing files drop their sources, but the models need no file, so the
// list is never empty.
std::vector<Source> listenSources(const std::filesystem::path& dataDir) {
    std::vector<Source> sources;
    // Returns the first path that exists, or an empty path when none does.
    const auto firstOf = [](std::initializer_list<std::filesystem::path> paths) {
        for (const auto& p : paths) {
            if (std::filesystem::exists(p)) {
                return p;
            }
        }
        return std::filesystem::path();
    };
    // Each font's name, its file, and whether its sources are held out.
    const auto fonts = std::vector<std::tuple<std::string, std::filesystem::path, bool>>{
        {"TimGM6mb", "/usr/share/sounds/sf2/TimGM6mb.sf2", false},
        {"FluidR3_GM",
         firstOf({dataDir / "fluidr3/FluidR3_GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}),
         false},
        {"csound",
         firstOf({dataDir / "held-out/usr/share/sounds/sf2/sf_GMbank.sf2",
                  "/usr/share/sounds/sf2/sf_GMbank.sf2"}),
         true},
    };
    for (const auto& [fontName, path, heldOut] : fonts) {
        // An empty path means none of the candidates exists; the fixed path is checked for
        // existence here.
        if (path.empty() || !std::filesystem::exists(path)) {
            continue;
        }
        for (const GmInstrument& g : GmInstruments) {
            // csound's bank shares most of its samples with TimGM6mb, the development set's:
            // rendered alike, the same note of 24 of its 27 instruments correlates above 0.5 with
            // TimGM6mb's (most of them above 0.9, the piano's 52..85 at 0.8 to 1.0). Only the
            // three none of whose notes does are held out; the others would measure the
            // development set again.
            if (fontName == "csound" &&
                std::none_of(std::begin(CsoundOwnSamples), std::end(CsoundOwnSamples),
                             [&](const char* own) { return g.name == std::string_view(own); })) {
                continue;
            }
            sources.push_back(Source{fontName + " " + g.name, g.family, heldOut, g.lowest,
                                     g.highest, path, g.program});
        }
    }
    // Of MuseScore_General, only what is not FluidR3's: its grand piano (a recorded concert
    // grand) and its trumpet.
    const std::filesystem::path muse =
        firstOf({dataDir / "held-out/usr/share/sounds/sf3/MuseScore_General_Lite.sf3",
                 "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3"});
    if (!muse.empty()) {
        for (const char* name : {"piano", "trumpet"}) {
            // Both names are in GmInstruments, so the pointer is not null.
            const GmInstrument& g = *gmInstrument(name);
            // Always held out.
            sources.push_back(Source{std::string("MuseScore_General ") + name, g.family, true,
                                     g.lowest, g.highest, muse, g.program});
        }
    }
    const std::filesystem::path patches =
        firstOf({dataDir / "held-out/usr/share/midi/freepats/Tone_000",
                 "/usr/share/midi/freepats/Tone_000"});
    for (const auto& [file, name] : FreePatches) {
        const std::filesystem::path path = patches / (std::string(file) + ".pat");
        // With no patch directory, `patches` is empty and `path` would be a bare file name
        // relative to the working directory; the empty check keeps such files out.
        if (!patches.empty() && std::filesystem::exists(path)) {
            const GmInstrument& g = *gmInstrument(name);
            sources.push_back(Source{std::string("freepats ") + name, g.family, true, g.lowest,
                                     g.highest, path, g.program});
        }
    }
    for (const ModelMake& m : ModelMakes) {
        // Models have no file and program 0; NotePlayer::open tells them apart by their model.
        sources.push_back(Source{std::string("model: ") + m.name,
                                 m.family,
                                 m.heldOut,
                                 m.lowest,
                                 m.highest,
                                 {},
                                 0,
                                 m.model,
                                 m.variant});
    }
    return sources;
}

// The first source with exactly that name, or null; the pointer stays valid while `sources` is
// unchanged.
const Source* findSource(const std::vector<Source>& sources, const std::string& name) {
    for (const Source& s : sources) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

std::vector<std::string> sourceLicences() {
    return {
        "development: TimGM6mb (Debian timgm6mb-soundfont, GPL-2), FluidR3_GM (fluid-soundfont-gm, "
        "MIT), and the models' development makes (made here)",
        "held-out: csound's sf_GMbank's alto sax, trumpet and flute, its only instruments that "
        "share no samples with TimGM6mb (csound-soundfont, LGPL-2.1+), MuseScore_General_Lite's "
        "grand piano (recorded, public domain) and trumpet (public domain) "
        "(musescore-general-soundfont-small, MIT), freepats (freepats, GPL-2+ with a "
        "composition exception), and the models' held-out makes (made here)",
    };
}

std::unique_ptr<NotePlayer> NotePlayer::open(const Source& source, unsigned rate,
                                             std::string& error) {
    // A model comes before any file, a .pat extension selects the patch reader, and any other file
    // is handed to FluidSynth as a SoundFont. `error` is written only on failure.
    if (source.model != Model::None) {
        return std::make_unique<ModelPlayer>(rate, source.model, source.variant);
    }
    if (source.file.extension() == ".pat") {
        return PatchPlayer::load(source.file, rate, error);
    }
    auto renderer = GmRenderer::load(source.file, rate, error);
    if (!renderer) {
        return nullptr;
    }
    return std::make_unique<SoundFontPlayer>(std::move(renderer), source.program);
}

namespace {

// Pink noise (Kellet's filter), about unit power.
std::vector<float> pinkNoise(std::size_t n, std::mt19937& random) {
    // Six leaky integrators of the same white sample, plus a share of that sample, summed and
    // scaled by 0.3.
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<float> out(n);
    double b[6] = {};
    for (float& v : out) {
        const double w = gauss(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        v = static_cast<float>((b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + w * 0.5362) * 0.3);
    }
    return out;
}

// Scales `sound` so that its RMS over its whole length lies `belowDb` under the recording's
// loudest 50 ms: 20 dB gives a tenth of signalRms. The sound is added from the first sample; a
// longer sound is cut off, and a shorter one leaves the rest untouched. A silent sound is kept
// from dividing by zero.
void addLevelled(Recording& recording, const std::vector<float>& sound, double belowDb) {
    double sum = 0;
    for (float v : sound) {
        sum += double(v) * v;
    }
    const double rms = std::sqrt(sum / double(std::max<std::size_t>(1, sound.size())));
    const double gain = signalRms(recording.samples, recording.rate) * std::pow(10, -belowDb / 20) /
                        std::max(rms, 1e-12);
    for (std::size_t i = 0; i < recording.samples.size() && i < sound.size(); ++i) {
        recording.samples[i] += static_cast<float>(gain * sound[i]);
    }
}

std::vector<float> hum(std::size_t n, unsigned rate, bool heldOut) {
    // Six harmonics, of 50 Hz for development and of 49.93 Hz with other weights for held-out.
    // Harmonic k starts at a phase of k radians, and the caller sets the overall level.
    const double hz = heldOut ? 49.93 : 50.0;
    const double dev[6] = {1, 0.5, 0.7, 0.3, 0.4, 0.2};
    const double other[6] = {0.6, 0.3, 1, 0.2, 0.6, 0.35};
    const double* h = heldOut ? other : dev;
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v = 0;
        for (int k = 1; k <= 6; ++k) {
            v += h[k - 1] * std::sin(2 * Pi * k * hz * double(i) / rate + k);
        }
        out[i] = static_cast<float>(v);
    }
    return out;
}

// A room's reverberation (a feedback delay network, its time to die 60 dB `seconds60`), as
// strong as the direct sound by `directDb`, then a small microphone's band and colour.
void room(Recording& recording, bool heldOut) {
    const double rate = recording.rate;
    // Delay lengths in ms, four for each set.
    const std::array<double, 4> dev{29.7, 37.1, 41.1, 43.7}, other{31.3, 35.9, 44.3, 50.9};
    const std::array<double, 4>& ms = heldOut ? other : dev;
    const double seconds60 = heldOut ? 0.6 : 0.5;
    const double directDb = heldOut ? -2 : 1;
    struct Line {
        std::vector<double> samples;
        std::size_t at = 0;
        double gain = 0, low = 0;
    };
    std::array<Line, 4> lines;
    for (std::size_t l = 0; l < 4; ++l) {
        // 29.7 ms at 48 kHz gives 1425 samples.
        lines[l].samples.assign(static_cast<std::size_t>(ms[l] * rate / 1000), 0.0);
        // The attenuation per pass, so that a signal circulating for seconds60 falls 60 dB: 29.7
        // ms with seconds60 0.5 gives 10^(-0.1782) ≈ 0.66.
        lines[l].gain = std::pow(10.0, -3 * ms[l] / 1000 / seconds60);
    }
    const auto run = [&](double x) {
        std::array<double, 4> outs;
        for (std::size_t l = 0; l < 4; ++l) {
            outs[l] = lines[l].samples[lines[l].at];
        }
        // Householder's reflection mixes the four lines without loss.
        const double mean = (outs[0] + outs[1] + outs[2] + outs[3]) / 2;
        double wet = 0;
        for (std::size_t l = 0; l < 4; ++l) {
            Line& line = lines[l];
            // Walls take more of the highs.
            line.low += 0.6 * ((outs[l] - mean) * line.gain - line.low);
            // The input goes into every line along with its feedback.
            line.samples[line.at] = x + line.low;
            line.at = (line.at + 1) % line.samples.size();
            wet += outs[l];
        }
        return wet;
    };
    // The tail's energy for a unit impulse sets the wet gain.
    run(1.0);
    double tail = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds60 * rate); ++i) {
        const double v = run(0.0);
        tail += v * v;
    }
    // The calibration's state is cleared so the recording starts in a silent room.
    for (Line& line : lines) {
        std::fill(line.samples.begin(), line.samples.end(), 0.0);
        line.low = 0;
    }
    // Dividing by the impulse tail's energy puts the wet sound directDb under the direct sound: 1
    // dB below for development and 2 dB above for held-out.
    const double wetGain = std::pow(10, -directDb / 20) / std::sqrt(tail);
    // A laptop's microphone (development) or a phone's: a small capsule's band and a presence
    // peak.
    Biquad high = Biquad::highPass(heldOut ? 250 : 120, 0.7, rate);
    Biquad low = Biquad::lowPass(heldOut ? 6000 : 7500, 0.7, rate);
    Biquad presence = Biquad::peak(heldOut ? 2000 : 3000, 1.2, heldOut ? 6 : 5, rate);
    for (float& s : recording.samples) {
        // Dry plus wet, then the high-pass, low-pass and presence peak, in that order.
        const double v = s + wetGain * run(s);
        s = static_cast<float>(presence(low(high(v))));
    }
}

}  // namespace

void applyCondition(Recording& recording, Condition condition, bool heldOut, std::uint32_t seed) {
    // Used only by the held-out pink noise; addNoise seeds its own generator from the same seed.
    std::mt19937 random(seed);
    const std::size_t n = recording.samples.size();
    switch (condition) {
        case Condition::Clean:
            break;
        case Condition::Noise20:
        case Condition::Noise10: {
            const double snr = condition == Condition::Noise20 ? 20 : 10;
            // Development gets white noise and held-out gets pink, both snr dB under the loudest
            // 50 ms.
            if (heldOut) {
                addLevelled(recording, pinkNoise(n, random), snr);
            } else {
                addNoise(recording, snr, seed);
            }
            break;
        }
        case Condition::Hum:
            // Hum 20 dB under the signal's loudest window.
            addLevelled(recording, hum(n, recording.rate, heldOut), 20);
            break;
        case Condition::Clipped: {
            // The input's gain set 12 dB too high.
            float peak = 0;
            for (float s : recording.samples) {
                peak = std::max(peak, std::fabs(s));
            }
            // The peak is scaled to 4, 20·log10 4 ≈ 12 dB above full scale, then hard-clipped to
            // ±1. A silent recording stays silent.
            const float gain = 4.0f / std::max(peak, 1e-6f);
            for (float& s : recording.samples) {
                s = std::clamp(s * gain, -1.0f, 1.0f);
            }
            break;
        }
        case Condition::Room:
            room(recording, heldOut);
            break;
        case Condition::RoomNoise20:
            room(recording, heldOut);
            // Noise goes in after the room, so it is not reverberated and is levelled against the
            // reverberant signal.
            applyCondition(recording, Condition::Noise20, heldOut, seed);
            break;
    }
}

// Adds, on silence, events whose pitch moves continuously between about 150 and 600 Hz, of three
// kinds drawn at random from the seed.
Recording glides(unsigned rate, double seconds, std::uint32_t seed) {
    Recording r;
    r.rate = rate;
    r.samples.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double low = 50.5, high = 74;  // 150 and 600 Hz, as MIDI notes
    double t = 0.3;
    while (t < seconds - 1) {
        // 0 is a siren, 1 a voice and 2 a trombone.
        const int kind = static_cast<int>(unit(random) * 3);
        // Lasts 1.5 to 4 s, but ends at least 0.5 s before the recording does.
        const double length = std::min(seconds - t - 0.5, 1.5 + 2.5 * unit(random));
        // A siren rises and falls; a glissando and a slide go one way at 4-25 semitones a second.
        const double speed = 4 + 21 * unit(random);
        const bool up = unit(random) < 0.5;
        // Starts within 4 semitones of the end it moves away from. The siren uses neither `from`
        // nor `speed`.
        const double from = up ? low + unit(random) * 4 : high - unit(random) * 4;
        const double sirenHz = 0.3 + 0.7 * unit(random);
        const double amplitude = 0.05 + 0.3 * unit(random);
        double phase = 0, previous = 0;
        // New filters for each event, so no state carries over between events.
        Biquad f1 = Biquad::bandPass(700, 90, rate), f2 = Biquad::bandPass(1200, 100, rate);
        const auto start = static_cast<std::size_t>(t * rate);
        const auto n = static_cast<std::size_t>(length * rate);
        for (std::size_t i = 0; i < n && start + i < r.samples.size(); ++i) {
            const double s = i / double(rate);
            double note = 0;
            if (kind == 0) {
                // A raised cosine from low up to high and back, once every 1/sirenHz seconds.
                note = low + (high - low) * (0.5 - 0.5 * std::cos(2 * Pi * sirenHz * s));
            } else {
                // Back and forth between the ends, turning at once.
                const double range = high - low;
                const double x =
                    std::fmod((up ? from - low : 2 * range - (from - low)) + speed * s, 2 * range);
                note = low + (x < range ? x : 2 * range - x);
            }
            const double hz = hzOf(note);
            phase += hz / rate;
            const double p = phase - std::floor(phase);
            double v = 0;
            if (kind == 0) {
                // A sine plus 0.3 of its octave.
                v = std::sin(2 * Pi * phase) + 0.3 * std::sin(4 * Pi * phase);
            } else if (kind == 1) {  // a voice
                // The same glottal pulse as the sung model, through two fixed formants at 700 and
                // 1200 Hz.
                const double g = p < 0.4    ? 0.5 * (1 - std::cos(Pi * p / 0.4))
                                 : p < 0.56 ? std::cos(Pi / 2 * (p - 0.4) / 0.16)
                                            : 0.0;
                const double source = (g - previous) * rate / hz + 0.03 * gauss(random);
                previous = g;
                v = 2 * (f1(source) + 0.5 * f2(source));
            } else {  // a trombone's partials
                for (int k = 1; k <= 8; ++k) {
                    v += std::exp(-(k - 1) / 2.5) * std::sin(2 * Pi * k * phase);
                }
            }
            // Linear 50 ms fades at both ends.
            const double edge = std::min({1.0, s / 0.05, (length - s) / 0.05});
            r.samples[start + i] += static_cast<float>(amplitude * v * edge);
        }
        // Gaps of 0.4 to 1.4 s, so events never overlap.
        t += length + 0.4 + unit(random);
    }
    return r;
}

Recording mainsHum(unsigned rate, double seconds, std::uint32_t seed) {
    Recording r;
    r.rate = rate;
    // Odd seeds take the held-out hum's frequency and weights.
    const std::vector<float> h = hum(static_cast<std::size_t>(seconds * rate), rate, seed % 2);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Plugged in and out: it comes and goes at levels from faint to loud.
    double level = 0;
    std::size_t next = 0;
    r.samples.resize(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) {
        // At sample 0, and then every 0.5 to 2.5 s, a new level is drawn: off 30 % of the time,
        // otherwise 0.01 to 0.31, and halved in the output.
        if (i == next) {
            level = unit(random) < 0.3 ? 0 : 0.01 + 0.3 * unit(random);
            next = i + static_cast<std::size_t>((0.5 + 2 * unit(random)) * rate);
        }
        r.samples[i] = static_cast<float>(level * h[i] / 2);
    }
    return r;
}

}  // namespace melvanda::test
