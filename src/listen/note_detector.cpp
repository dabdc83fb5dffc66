#include "listen/note_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace melvanda {

namespace {

constexpr double Pi = 3.14159265358979323846;

double hzOf(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double noteOf(double hz) {
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

// The pitch is sought over a wider range than the panel's keys, so that a note just outside it
// is recognised as what it is instead of being taken for one of its harmonics or undertones
// inside the range.
constexpr double LowestSought = 30;   // 46 Hz
constexpr double HighestSought = 96;  // 2093 Hz

// The sound is analysed at about this rate: the fundamentals and the first partials of every
// key lie below 4 kHz, and fewer samples are fewer multiplications.
constexpr unsigned AnalysisRate = 8000;
constexpr double HopSeconds = 0.004;

// Below this level (dB of full scale, over one hop) nothing is analysed: room noise.
constexpr double FloorDb = -66;
// A note is struck where the level rises by this much within RiseHops hops.
constexpr double OnsetRiseDb = 7;
constexpr std::size_t RiseHops = 6;
// ... and ends above everything of the moments before: the beating of a chorus of strings, or of
// the strings of one piano key, dips and rises again without a strike.
constexpr double OnsetAboveDb = 6;
constexpr int LevelHistory = 16;
// A strike is followed by its own rise over a few hops: no second onset within this.
constexpr double RefractorySeconds = 0.05;
// Past this much below the note's peak its pitch is left alone: the tail of a note, where the
// room's noise takes over.
constexpr double DecayDb = 35;

// The McLeod pitch method's key maxima: the first that reaches this share of the highest is
// the period. Lower values let the second partial pass for the note (an octave too high).
constexpr double KeyMaximumShare = 0.9;
// ... or a key maximum at half its lag that reaches this share of it; within OpenOctaveSeconds
// of an onset, one that reaches OpenOctaveShare leaves the octave open (see pitchOf).
constexpr double HalfLagShare = 0.9;
constexpr double OpenOctaveShare = 0.35;
constexpr double OpenOctaveSeconds = 0.08;
// An estimate whose highest normalised correlation is below this is no pitch at all.
constexpr double MinClarity = 0.84;

// A note answers when this many consecutive estimates lie within SteadySpread semitones: some
// 24 ms of steady pitch, which the vibrato of a voice or a violin passes and a siren's or a
// singer's quick glide does not.
constexpr std::size_t SteadyHops = 6;
constexpr double SteadySpread = 0.25;
// A pitch that answers must still sound near its loudest: a knock's ring has died 10 to 30 dB
// by the time it could answer, a struck or plucked string a few dB.
constexpr double MaxDropDb = 12;
// ... and not be dying fast: a knock's ring loses this much within SteadyHops hops, a note's
// sound seldom half of it.
constexpr double MaxFallDb = 4.5;
// ... nor still swelling by more than this: a syllable's vowel grows louder over its first
// tens of milliseconds while its pitch already holds, an instrument's attack is quicker.
constexpr double MaxRiseDb = 5;
// A change to another note without a new strike (a voice or flute moving legato) must hold
// this many times longer, so that the partials of a dying note that trade places answer nothing.
constexpr std::size_t LegatoFactor = 3;
// The held note struck again answers no sooner than this after its last answer.
constexpr double RestrikeSeconds = 0.3;
// ... and one a partial's interval away must have risen this much above the quietest moment
// since the last note answered: a slow bow or breath starting the note an octave up.
constexpr double SlowRiseDb = 10;

// Speech holds its pitch for a few tens of milliseconds now and then, long enough for the steady
// test above; a sung or played note holds it far longer. So once the sound shows a voice's marks,
// the pitch must hold VoiceSteadyHops hops (120 ms) around one note before it answers.
// Those marks: pitch that moved without settling within the last moments (a decaying count of
// voiced hops that were not steady, with a time constant of VoiceMemorySeconds), a smooth glide
// seen lately, a level that jumps from hop to hop (a low voice's separate glottal pulses), or a
// pitch still drifting within the steady span. An instrument's attack seldom shows any of them,
// so its notes answer as quickly as before.
constexpr std::size_t VoiceSteadyHops = 30;
constexpr double VoiceTrend = 0.1;  // the trend across the span
constexpr double NarrowSwing = 0.15;
constexpr std::size_t VibratoHops = 48;  // 190 ms, a cycle of a slow vibrato
constexpr double VoiceSwing = 0.8;       // a vibrato's reach either side of the note
constexpr double VibratoTrend = 0.2;
constexpr double VoiceMemorySeconds = 0.3;
constexpr double UnsteadyVoicedHops = 1;
constexpr std::size_t GlideHops = 8;
constexpr double GlideSemitones = 0.5;
constexpr double GlideStep = 0.4;  // larger steps are a jump between partials, not a glide
constexpr double GlideSeconds = 0.6;
constexpr double LevelJitterDb = 4;
constexpr double DriftPerHop = 0.04;  // semitones; 10 per second
constexpr double SlideSemitones = 0.1;
// A spoken syllable often opens with a consonant: a burst or hiss without a pitch that rises out
// of the pause before it and lies well below the vowel that follows. A struck or blown note's own
// noise comes with its attack, at its full level, and the hiss of a room does not rise. A pitch
// that sets in within ConsonantSeconds of such a burst (the next syllables of the phrase, which
// need not open with one), or goes on within BurstGapSeconds of a pitch that did, and sounds
// BurstBelowDb above the burst, bears a voice's marks for as long as it holds.
constexpr double NoisyClarity = 0.6;
constexpr std::size_t BurstRiseHops = 8;
constexpr double BurstRiseDb = 10;
constexpr int BurstShortest = 9;
constexpr int BurstLongest = 50;
constexpr double ConsonantSeconds = 1;
constexpr double BurstGapSeconds = 0.1;
constexpr double BurstBelowDb = 8;
// Such a pitch, or one that slid into the note by SlideIntoSemitones or more since the sound
// began (a spoken phrase's intonation; a singer's scoop is smaller, a legato step comes from a note
// already answered), must hold narrowly for SyllableHops (200 ms), longer than a spoken vowel. A
// wide swing passes for vibrato only once it has turned back twice by TurnSemitones, as a cycle
// of vibrato does and the dip and return of a spoken syllable's pitch does not.
constexpr std::size_t SyllableHops = 50;
constexpr double SlideIntoSemitones = 1;
constexpr double TurnSemitones = 0.2;

// The program's own key sound: silenced from a little before it is said to start (the capture
// frame is an estimate) to well after its end (output and input latency, the room).
constexpr double OwnSoundLeadMs = 30;
constexpr double OwnSoundMarginMs = 350;

// Talk. A voice that speaks on holds some of its vowels' pitches for up to 300 ms now and then,
// smoothly enough for every test above. What gives it away is what came before: syllables, pitched
// sounds of SyllableShortest hops or more that answered nothing and fell TalkDipDb below their
// peak (the level taken over SyllableSmoothHops), as the consonants and pauses between syllables
// make them; the ring of a knock is one too. A note played or sung answers, and a chorus's or a
// bow's swells dip less. Within TalkSeconds of two syllables, a pitch must hold within TalkSpread
// for TalkHoldHops (400 ms) before it answers: longer than a spoken vowel holds still.
constexpr int SyllableShortest = 8;
constexpr std::size_t SyllableSmoothHops = 5;
constexpr double TalkDipDb = 15;
constexpr double TalkSeconds = 3;
constexpr std::size_t TalkHoldHops = 100;
constexpr double TalkSpread = 0.5;
// ... or be struck: a piano's or a guitar's high notes die away before 400 ms are up. A struck
// or plucked string peaks within StrikePeakSeconds of its onset and then only falls, by
// StrikeFallDb or more, never rising StrikeRippleDb above its lowest since; such a note answers
// once its pitch has held StrikeHoldHops (100 ms), unless its pitch wandered like a voice's just
// before (a spoken vowel after a stop consonant can rise and fall like that).
constexpr double StrikePeakSeconds = 0.06;
constexpr double StrikeFallDb = 2;
constexpr double StrikeRippleDb = 1.5;
constexpr std::size_t StrikeHoldHops = 25;
constexpr double StrikeUnsteady = 2;

// Estimates kept: enough for the longest hold asked for (TalkHoldHops), and a little before it.
constexpr std::size_t TrackLimit = 128;

int roundedNote(double note) {
    return static_cast<int>(std::lround(note));
}

// Intervals by which the partials of one note lie apart: a held note whose estimate moves by
// one of them is the same note heard through another partial.
bool partialInterval(int from, int to) {
    const int d = to - from;
    return d == 12 || d == -12 || d == 19 || d == 24 || d == -24 || d == 28 || d == 31 || d == 36 ||
           d == -19;
}

}  // namespace

NoteDetector::NoteDetector(unsigned sampleRate)
    : inputRate_(std::clamp(sampleRate, 8000u, 192000u)) {
    factor_ = std::max(1u, inputRate_ / AnalysisRate);
    rate_ = double(inputRate_) / factor_;
    // A windowed-sinc low-pass just below the analysis rate's Nyquist frequency.
    const std::size_t taps = factor_ == 1 ? 1 : 16 * factor_ + 1;
    fir_.resize(taps);
    if (taps == 1) {
        fir_[0] = 1.0f;
    } else {
        const double cutoff = 0.42 / factor_;  // of the input rate
        double sum = 0;
        std::vector<double> h(taps);
        for (std::size_t i = 0; i < taps; ++i) {
            const double m = double(i) - double(taps - 1) / 2;
            const double sinc = m == 0 ? 2 * cutoff : std::sin(2 * Pi * cutoff * m) / (Pi * m);
            const double w = 0.42 - 0.5 * std::cos(2 * Pi * i / (taps - 1)) +
                             0.08 * std::cos(4 * Pi * i / (taps - 1));
            h[i] = sinc * w;
            sum += h[i];
        }
        for (std::size_t i = 0; i < taps; ++i) {
            fir_[i] = static_cast<float>(h[i] / sum);
        }
    }
    history_.assign(2 * taps, 0.0f);

    hop_ = static_cast<std::size_t>(std::lround(rate_ * HopSeconds));
    minLag_ = std::max<std::size_t>(2, static_cast<std::size_t>(rate_ / hzOf(HighestSought)));
    maxLag_ = static_cast<std::size_t>(std::ceil(rate_ / hzOf(LowestSought)));
    windowMax_ = 2 * maxLag_;
    ring_.assign(2 * windowMax_, 0.0f);
    nsdf_.assign(maxLag_ + 2, 0.0);
    levels_.assign(LevelHistory, -200.0);
    track_.reserve(TrackLimit);
    unsteadyDecay_ = std::exp(-double(hop_) / (VoiceMemorySeconds * rate_));
}

void NoteDetector::reset() {
    *this = NoteDetector(inputRate_);
}

void NoteDetector::ownSound(int note, std::int64_t startFrame, double lengthMs) {
    const auto frames = [this](double ms) {
        return static_cast<std::int64_t>(std::llround(ms * inputRate_ / 1000.0));
    };
    // Sounds long over are forgotten so that the list stays short.
    const std::int64_t now = framesFed_;
    std::erase_if(ownSounds_, [now](const OwnSound& s) { return s.until < now; });
    ownSounds_.push_back(OwnSound{((note % 12) + 12) % 12, startFrame - frames(OwnSoundLeadMs),
                                  startFrame + frames(lengthMs + OwnSoundMarginMs)});
}

bool NoteDetector::suppressed(int note, std::int64_t frame) const {
    const int pitchClass = ((note % 12) + 12) % 12;
    return std::any_of(ownSounds_.begin(), ownSounds_.end(), [&](const OwnSound& s) {
        return s.pitchClass == pitchClass && s.from <= frame && frame <= s.until;
    });
}

std::int64_t NoteDetector::inputFrameOf(std::int64_t analysisSample) const {
    const auto delay = static_cast<std::int64_t>(fir_.size() - 1) / 2;
    return std::max<std::int64_t>(0, analysisSample * factor_ + factor_ - 1 - delay);
}

void NoteDetector::feed(std::span<const float> samples, std::vector<HeardNote>& heard) {
    const std::size_t taps = fir_.size();
    for (float s : samples) {
        if (!std::isfinite(s)) {
            s = 0.0f;
        }
        history_[historyAt_] = s;
        history_[historyAt_ + taps] = s;
        historyAt_ = historyAt_ + 1 == taps ? 0 : historyAt_ + 1;
        ++framesFed_;
        if (++phase_ < factor_) {
            continue;
        }
        phase_ = 0;
        // The oldest sample is at historyAt_; the filter is symmetric, so its order is moot.
        const float* x = history_.data() + historyAt_;
        float y = 0.0f;
        for (std::size_t i = 0; i < taps; ++i) {
            y += fir_[i] * x[i];
        }
        takeDecimated(y, heard);
    }
}

void NoteDetector::takeDecimated(float sample, std::vector<HeardNote>& heard) {
    // A DC blocker: rumble and the microphone's offset carry no note.
    const float a = static_cast<float>(1.0 - 2 * Pi * 40.0 / rate_);
    const float y = sample - highPassX_ + a * highPassY_;
    highPassX_ = sample;
    highPassY_ = y;
    ring_[ringAt_] = y;
    ring_[ringAt_ + windowMax_] = y;
    ringAt_ = ringAt_ + 1 == windowMax_ ? 0 : ringAt_ + 1;
    hopEnergy_ += double(y) * y;
    ++analysed_;
    if (analysed_ % static_cast<std::int64_t>(hop_) == 0) {
        analyse(heard);
    }
}

bool NoteDetector::onsetNow(double levelDb) {
    const std::size_t n = levels_.size();
    const auto ago = [&](std::size_t hops) { return levels_[(levelAt_ + n - hops) % n]; };
    double lowest = levelDb;
    std::size_t lowestAgo = 0;
    for (std::size_t hops = 1; hops <= RiseHops; ++hops) {
        if (ago(hops) < lowest) {
            lowest = ago(hops);
            lowestAgo = hops;
        }
    }
    double before = -200;
    for (std::size_t hops = RiseHops / 2; hops < n; ++hops) {
        before = std::max(before, ago(hops));
    }
    const auto refractory = static_cast<std::int64_t>(RefractorySeconds * rate_);
    if (levelDb < FloorDb || levelDb - lowest < OnsetRiseDb || levelDb - before < OnsetAboveDb ||
        (onsetSample_ >= 0 && analysed_ - onsetSample_ < refractory)) {
        return false;
    }
    // The note began in the hop after the quietest one.
    onsetSample_ = analysed_ - static_cast<std::int64_t>(lowestAgo * hop_);
    return true;
}

NoteDetector::Estimate NoteDetector::pitchOf(std::size_t length) {
    const float* x = ring_.data() + ringAt_ + windowMax_ - length;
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
    for (std::size_t lag = 1; lag <= lastLag; ++lag) {
        m -= double(x[length - lag]) * x[length - lag] + double(x[lag - 1]) * x[lag - 1];
        float r = 0.0f;
        const std::size_t overlap = length - lag;
        for (std::size_t j = 0; j < overlap; ++j) {
            r += x[j] * x[j + lag];
        }
        nsdf_[lag] = m > 1e-12 ? 2.0 * r / m : 0.0;
    }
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
    if (count == 0 || highest < MinClarity) {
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
    // an octave lower. Early in a note one that is neither that nor negligible leaves the octave
    // open: the attack of a flute can have a strong partial at one and a half times the note,
    // whose common period with the note is twice the note's, and a plucked string whose
    // fundamental is weak can show its second partial more clearly at first. Either settles
    // within some tens of milliseconds.
    const bool early =
        length < windowMax_ ||
        (onsetSample_ >= 0 && double(analysed_ - onsetSample_) < OpenOctaveSeconds * rate_);
    if (chosen->lag >= 2 * minLag_) {
        for (std::size_t i = 0; i < count && peaks[i].lag < chosen->lag; ++i) {
            const double ratio = double(chosen->lag) / double(peaks[i].lag);
            if (ratio > 1.8 && ratio < 2.2) {
                const double share = peaks[i].value / chosen->value;
                if (share >= HalfLagShare) {
                    chosen = &peaks[i];
                } else if (early && share >= OpenOctaveShare) {
                    return {-1, chosen->value};
                }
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
    return {noteOf(rate_ / period), chosen->value};
}

bool NoteDetector::steadyOver(std::size_t hops, double spread) const {
    if (track_.size() < hops) {
        return false;
    }
    const auto [low, high] =
        std::minmax_element(track_.end() - static_cast<std::ptrdiff_t>(hops), track_.end());
    const int note = roundedNote((*low + *high) / 2);
    // Astride two semitones is not steady either.
    return *high - *low <= spread && roundedNote(*low) == note && roundedNote(*high) == note;
}

bool NoteDetector::holdsLikeVoice() const {
    const auto [low, high] = std::minmax_element(track_.begin(), track_.end());
    const bool spoken = afterBurst_ || (heldNote_ < 0 && *high - *low >= SlideIntoSemitones);
    return holdsAround(spoken ? SyllableHops : VoiceSteadyHops, NarrowSwing, VoiceTrend) ||
           (holdsAround(VibratoHops, VoiceSwing, VibratoTrend) && swingsBack(VibratoHops));
}

bool NoteDetector::holdsAround(std::size_t hops, double swing, double trend) const {
    if (track_.size() < hops) {
        return false;
    }
    // A singer's vibrato swings the pitch around the note, which a glide of speech leaves: the
    // span's straight-line trend must be small and no estimate stray far from the mean. A wide
    // swing must last a whole cycle of vibrato, or the rise and fall of a spoken syllable
    // would pass for one.
    const auto first = track_.end() - static_cast<std::ptrdiff_t>(hops);
    const double k = double(hops);
    double sum = 0, sumXY = 0;
    for (auto it = first; it != track_.end(); ++it) {
        const double x = double(it - first) - (k - 1) / 2;
        sum += *it;
        sumXY += x * *it;
    }
    const double mean = sum / k;
    const double slope = sumXY / (k * (k * k - 1) / 12);
    const bool near = std::all_of(first, track_.end(),
                                  [&](double note) { return std::fabs(note - mean) <= swing; });
    return near && std::fabs(slope) * (k - 1) <= trend &&
           roundedNote(mean) == roundedNote(track_.back());
}

// Whether the last `hops` estimates turn back at least twice by TurnSemitones: a peak and a
// trough, or a trough and a peak.
bool NoteDetector::swingsBack(std::size_t hops) const {
    if (track_.size() < hops) {
        return false;
    }
    int turns = 0;
    int direction = 0;
    double extreme = track_[track_.size() - hops];
    for (auto it = track_.end() - static_cast<std::ptrdiff_t>(hops) + 1; it != track_.end(); ++it) {
        if (direction >= 0 && *it > extreme) {
            extreme = *it, direction = 1;
        } else if (direction <= 0 && *it < extreme) {
            extreme = *it, direction = -1;
        } else if (std::fabs(*it - extreme) >= TurnSemitones) {
            turns += direction != 0;
            direction = -direction;
            extreme = *it;
        }
    }
    return turns >= 2;
}

bool NoteDetector::glidesNow() const {
    if (track_.size() < GlideHops) {
        return false;
    }
    const auto first = track_.end() - static_cast<std::ptrdiff_t>(GlideHops);
    double path = 0;
    for (auto it = first + 1; it != track_.end(); ++it) {
        const double step = std::fabs(*it - *(it - 1));
        if (step >= GlideStep) {
            return false;
        }
        path += step;
    }
    // Mostly one way: vibrato and jitter travel far and arrive nowhere.
    const double net = std::fabs(track_.back() - *first);
    return net >= GlideSemitones && path <= 1.5 * net;
}

void NoteDetector::noisyBurst(bool noisy, double level) {
    if (!noisy) {
        if (burstRises_ && burstHops_ >= BurstShortest && burstHops_ <= BurstLongest) {
            lastBurst_ = analysed_;
            burstDb_ = 10 * std::log10(burstEnergy_ / burstHops_);
        }
        burstHops_ = 0;
        return;
    }
    if (burstHops_ == 0) {
        // levels_ already holds this hop's level.
        const std::size_t n = levels_.size();
        double lowest = level;
        for (std::size_t hops = 2; hops <= BurstRiseHops + 1; ++hops) {
            lowest = std::min(lowest, levels_[(levelAt_ + n - hops) % n]);
        }
        burstRises_ = level - lowest >= BurstRiseDb;
        burstEnergy_ = 0;
    }
    ++burstHops_;
    burstEnergy_ += std::pow(10.0, level / 10);
}

bool NoteDetector::voiceLike() const {
    const std::size_t n = levels_.size();
    double jitter = 0;
    for (std::size_t hops = 1; hops <= SteadyHops; ++hops) {
        jitter +=
            std::fabs(levels_[(levelAt_ + n - hops) % n] - levels_[(levelAt_ + n - hops - 1) % n]);
    }
    const double drift =
        std::fabs(track_.back() - track_[track_.size() - SteadyHops]) / double(SteadyHops - 1);
    // A spoken vowel's pitch slides evenly; an instrument's estimates scatter about the note.
    int rises = 0;
    for (std::size_t i = track_.size() - SteadyHops + 1; i < track_.size(); ++i) {
        rises += track_[i] > track_[i - 1] ? 1 : -1;
    }
    const bool slides =
        std::abs(rises) == int(SteadyHops - 1) && drift * double(SteadyHops - 1) >= SlideSemitones;
    return (afterBurst_ && peakSinceOnset_ - burstDb_ >= BurstBelowDb) ||
           unsteadyVoiced_ > UnsteadyVoicedHops ||
           (lastGlide_ >= 0 && double(analysed_ - lastGlide_) < GlideSeconds * rate_) ||
           jitter / SteadyHops > LevelJitterDb || drift > DriftPerHop || slides;
}

void NoteDetector::analyse(std::vector<HeardNote>& heard) {
    const double level = 10.0 * std::log10(hopEnergy_ / double(hop_) + 1e-20);
    hopEnergy_ = 0;
    const bool onset = onsetNow(level);
    unsteadyVoiced_ *= unsteadyDecay_;
    levels_[levelAt_] = level;
    levelAt_ = (levelAt_ + 1) % levels_.size();
    if (onset) {
        track_.clear();
        trackStart_ = onsetSample_;
        peakSinceOnset_ = level;
        // The held note struck again answers again, but not within moments of its answer: what
        // rises then is the swell of a bowed or sung note, or a sample's second stage.
        attackPending_ = heldNote_ >= 0 && analysed_ - heldSince_ >=
                                               static_cast<std::int64_t>(RestrikeSeconds * rate_);
        changeNote_ = -1;
        changeCount_ = 0;
    }
    peakSinceOnset_ = std::max(peakSinceOnset_, level);
    quietestSinceHeld_ = std::min(quietestSinceHeld_, level);
    followLevel(onset);

    if (level < FloorDb) {
        noisyBurst(false, level);
        track_.clear();
        // A note whose sound has died away is no longer held.
        if (analysed_ - lastAboveFloor_ > static_cast<std::int64_t>(0.1 * rate_)) {
            heldNote_ = -1;
            attackPending_ = false;
        }
        return;
    }
    lastAboveFloor_ = analysed_;
    if (level < peakSinceOnset_ - DecayDb) {
        noisyBurst(false, level);
        track_.clear();
        return;
    }

    std::size_t length = windowMax_;
    if (onsetSample_ >= 0 && analysed_ - onsetSample_ < static_cast<std::int64_t>(windowMax_)) {
        length = static_cast<std::size_t>(analysed_ - onsetSample_);
    }
    length = std::min<std::size_t>(length, static_cast<std::size_t>(analysed_));
    const Estimate estimate = pitchOf(length);
    if (estimate.note < 0) {
        return;  // too little of the note yet to tell its octave
    }
    noisyBurst(estimate.note == 0 && estimate.clarity < NoisyClarity, level);
    if (estimate.note == 0 || estimate.clarity < MinClarity) {
        track_.clear();
        changeNote_ = -1;
        changeCount_ = 0;
        return;
    }
    if (track_.empty()) {
        const auto within = [&](std::int64_t at, double seconds) {
            return at >= 0 && double(analysed_ - at) < seconds * rate_;
        };
        afterBurst_ = within(lastBurst_, ConsonantSeconds) ||
                      (afterBurst_ && within(lastTracked_, BurstGapSeconds));
        trackStart_ = onsetSample_ >= 0 &&
                              analysed_ - onsetSample_ < static_cast<std::int64_t>(4 * windowMax_)
                          ? onsetSample_
                          : analysed_ - static_cast<std::int64_t>(length);
    }
    if (track_.size() == TrackLimit) {
        track_.erase(track_.begin());
    }
    track_.push_back(estimate.note);
    ++syllableVoiced_;
    syllableSum_ += estimate.note;
    lastTracked_ = analysed_;
    if (glidesNow()) {
        lastGlide_ = analysed_;
    }
    if (track_.size() < SteadyHops) {
        return;
    }
    if (!steadyOver(SteadyHops, SteadySpread)) {
        // A voice's pitch wanders by small steps; a jump is a change of note or of partial,
        // and what follows it has not had the time to settle yet.
        bool wanders = true;
        for (std::size_t i = track_.size() - SteadyHops + 1; i < track_.size(); ++i) {
            wanders = wanders && std::fabs(track_[i] - track_[i - 1]) < 1;
        }
        if (wanders) {
            unsteadyVoiced_ += 1;
        }
        changeNote_ = -1;
        changeCount_ = 0;
        return;
    }
    const int note = roundedNote(track_.back());
    if (note == heldNote_ && !attackPending_) {
        syllableAnswered_ = true;
        return;  // still ringing
    }
    // The same note struck again must hold longer: the onset of the next note of a slow
    // instrument can come while the last one's release still sounds.
    if (note == heldNote_ && !steadyOver(2 * SteadyHops, SteadySpread)) {
        return;
    }
    if (heldNote_ >= 0 && note != heldNote_ && !attackPending_) {
        // Another pitch without a new strike: a legato step, or the dying note's partials.
        if (partialInterval(heldNote_, note) && level < quietestSinceHeld_ + SlowRiseDb) {
            return;
        }
        if (note != changeNote_) {
            changeNote_ = note;
            changeCount_ = 0;
        }
        if (++changeCount_ < static_cast<int>((LegatoFactor - 1) * SteadyHops)) {
            return;
        }
    }
    if (voiceLike() && !holdsLikeVoice()) {
        return;
    }
    if (talking() && !holdsThroughTalk() && !struck()) {
        return;
    }
    const std::size_t n = levels_.size();
    if (peakSinceOnset_ - level > MaxDropDb ||
        levels_[(levelAt_ + n - SteadyHops - 1) % n] - level > MaxFallDb ||
        level - levels_[(levelAt_ + n - SteadyHops - 1) % n] > MaxRiseDb) {
        return;
    }
    heldNote_ = note;
    syllableAnswered_ = true;
    quietestSinceHeld_ = level;
    heldSince_ = analysed_;
    attackPending_ = false;
    changeNote_ = -1;
    changeCount_ = 0;
    const std::int64_t now = framesFed_;
    if (note < LowestHeardNote || note > HighestHeardNote || suppressed(note, now)) {
        return;
    }
    heard.push_back(HeardNote{note, inputFrameOf(trackStart_), now});
}

void NoteDetector::followLevel(bool onset) {
    // Syllables and strikes are told by the level over 20 ms: a low voice's leaps between hops
    // with its separate glottal pulses.
    const std::size_t n = levels_.size();
    double power = 0;
    for (std::size_t hops = 1; hops <= SyllableSmoothHops; ++hops) {
        power += std::pow(10.0, levels_[(levelAt_ + n - hops) % n] / 10);
    }
    const double level = 10 * std::log10(power / SyllableSmoothHops + 1e-20);
    if (onset) {
        strikePeak_ = strikeLow_ = level;
        strikePeakAt_ = analysed_;
        strikeRose_ = false;
    } else if (level >= strikePeak_ && strikeLow_ == strikePeak_) {
        strikePeak_ = strikeLow_ = level;  // still the attack
        strikePeakAt_ = analysed_;
    } else {
        strikeLow_ = std::min(strikeLow_, level);
        strikeRose_ = strikeRose_ || level > strikeLow_ + StrikeRippleDb;
    }
    if (syllableVoiced_ == 0) {
        syllablePeak_ = level;
        return;
    }
    syllablePeak_ = std::max(syllablePeak_, level);
    if (level > syllablePeak_ - TalkDipDb) {
        return;
    }
    // The held note's own pitch, or a partial of it, coming and going as it dies is no syllable.
    const int note = roundedNote(syllableSum_ / syllableVoiced_);
    if (syllableVoiced_ >= SyllableShortest && !syllableAnswered_ &&
        (heldNote_ < 0 || (note != heldNote_ && !partialInterval(heldNote_, note)))) {
        syllableEnds_[0] = syllableEnds_[1];
        syllableEnds_[1] = analysed_;
    }
    syllableVoiced_ = 0;
    syllableSum_ = 0;
    syllablePeak_ = level;
    syllableAnswered_ = false;
}

bool NoteDetector::talking() const {
    return syllableEnds_[0] >= 0 && double(analysed_ - syllableEnds_[0]) < TalkSeconds * rate_;
}

bool NoteDetector::holdsThroughTalk() const {
    if (track_.size() < TalkHoldHops) {
        return false;
    }
    const auto [low, high] =
        std::minmax_element(track_.end() - static_cast<std::ptrdiff_t>(TalkHoldHops), track_.end());
    return *high - *low <= TalkSpread && roundedNote(*low) == roundedNote(*high);
}

bool NoteDetector::struck() const {
    return !strikeRose_ && double(strikePeakAt_ - onsetSample_) <= StrikePeakSeconds * rate_ &&
           strikePeak_ - strikeLow_ >= StrikeFallDb &&
           double(analysed_ - onsetSample_) >= StrikeHoldHops * double(hop_) &&
           steadyOver(StrikeHoldHops, SteadySpread) && unsteadyVoiced_ < StrikeUnsteady;
}

}  // namespace melvanda
