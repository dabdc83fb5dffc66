// One spectrum of the sound after a chord's onset, its peaks, and each note of the stack judged
// by the partials it alone has; peaks no note of the stack explains are a key added.

#include "listen/chord_presence.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "listen/fft.h"

namespace melvanda {

namespace {

// Every figure below was set on the development set of chords (the TimGM6mb SoundFont's piano
// and guitars, bench/chords) and is reported on sounds of other sources.

// The k-th partials of two notes a semitone apart lie k * 6 % of the fundamental apart, and a
// Blackman window of T seconds separates peaks some 3 / T Hz apart: at MIDI 48 (131 Hz), 80 ms
// separates those of a minor second from the 5th partial up (39 Hz apart), and the verdict
// comes within 100 ms of the onset.
constexpr double WindowMs = 80;
// Below MIDI 48 the partials crowd closer: twice as long.
constexpr double LowWindowMs = 160;
constexpr int LowNote = 48;
// Partials are looked for up to here: above it a piano's and a guitar's are weak and bent.
constexpr double HighestPartialHz = 5000;
constexpr int MostPartials = 16;
// A partial is where its peak lies within this of k times the fundamental; a piano's strings
// stretch their upper partials sharp (inharmonicity), allowed for upward.
constexpr double ToleranceCents = 30;
constexpr double StretchB = 0.0004;
// Peaks weaker than this below the strongest are not looked at: the window's side lobes and
// the room lie below.
constexpr double FloorDb = -50;
// A note is present when the partials it alone has, summed, reach this share of the strongest
// peak: on the development set a note struck reached 0.6 or more in 95 % of chords, a note left
// out stayed under 0.14 in 95 %.
constexpr double PresentShare = 0.2;
// A note whose every partial is shared (the upper note of an octave) is present when the lower
// note's partials it shares (every second) reach this share of the lower note's others: a
// single note's reached 0.37-0.47, an octave's 0.94-2.1.
constexpr double OctaveEvenOverOdd = 0.9;
// A peak no note of the stack explains, this strong against the strongest and below this
// frequency, is a key struck outside the stack.
constexpr double ExtraShare = 0.12;
// A partial supporting it (one of its note's first four) may be weaker, and must lie closer to
// where it belongs than the partials of the stack are looked for.
constexpr double SupportShare = 0.06;
constexpr double SupportCents = 20;
constexpr double ExtraBelowHz = 2500;
// How far from any partial of the stack such a peak must lie: wider than the tolerance, so a
// bent partial of a stack note is not taken for another key.
constexpr double ExtraClearCents = 45;
// A wrong key is looked for within a major third of the stack's lowest and highest notes.
constexpr int SlipSemitones = 4;

// The stream's level in blocks of 5 ms; an onset is a block this much louder than the quietest
// of the 50 ms before it, above a floor below which nothing is a chord; a new onset within a
// strum's length of the last is the same chord.
constexpr double BlockMs = 5;
constexpr std::size_t BlocksBefore = 10;
constexpr double OnsetRiseDb = 12;
constexpr double OnsetFloorDb = -50;
constexpr double SameChordMs = 100;

constexpr int LowestJudged = 36;
constexpr int HighestJudged = 96;

double hzOf(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double centsBetween(double a, double b) {
    return 1200.0 * std::log2(a / b);
}

struct Peak {
    double hz;
    double amplitude;  // linear
};

// The spectrum's peaks above the floor, each placed by a parabola through its log magnitudes.
std::vector<Peak> peaksOf(std::span<const float> sound, unsigned rate) {
    std::size_t n = 1;
    while (n < 4 * sound.size()) {
        n <<= 1;
    }
    std::vector<std::complex<double>> buffer(n);
    const double last = static_cast<double>(sound.size() - 1);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double x = 2 * std::numbers::pi * static_cast<double>(i) / last;
        const double blackman = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
        buffer[i] = sound[i] * blackman;
    }
    fft(buffer);
    const double binHz = static_cast<double>(rate) / static_cast<double>(n);
    const auto top = std::min(n / 2 - 1, static_cast<std::size_t>(HighestPartialHz / binHz) + 2);
    std::vector<double> db(top + 1);
    double loudest = -400;
    for (std::size_t i = 0; i <= top; ++i) {
        db[i] = 10 * std::log10(std::norm(buffer[i]) + 1e-30);
        loudest = std::max(loudest, db[i]);
    }
    std::vector<Peak> peaks;
    for (std::size_t i = 1; i < top; ++i) {
        if (db[i] > db[i - 1] && db[i] >= db[i + 1] && db[i] > loudest + FloorDb) {
            const double a = db[i - 1], b = db[i], c = db[i + 1];
            const double shift = 0.5 * (a - c) / (a - 2 * b + c);
            const double height = b - 0.25 * (a - c) * shift;
            peaks.push_back(
                {(static_cast<double>(i) + shift) * binHz, std::pow(10.0, height / 20)});
        }
    }
    return peaks;
}

// The frequencies k * f0 may lie within for note `midi`: [low, high].
std::pair<double, double> partialBand(int midi, int k) {
    const double f = k * hzOf(midi);
    const double stretch = std::sqrt(1 + StretchB * k * k);
    return {f * std::pow(2.0, -ToleranceCents / 1200),
            f * stretch * std::pow(2.0, ToleranceCents / 1200)};
}

int partialsOf(int midi) {
    return std::clamp(static_cast<int>(HighestPartialHz / hzOf(midi)), 1, MostPartials);
}

double strongestIn(const std::vector<Peak>& peaks, std::pair<double, double> band) {
    double best = 0;
    for (const Peak& p : peaks) {
        if (p.hz >= band.first && p.hz <= band.second) {
            best = std::max(best, p.amplitude);
        }
    }
    return best;
}

struct Judged {
    ChordVerdict verdict;
    double unexplained = 0;  // the strongest unexplained peak's share, for ranking
};

Judged judgeOnce(const std::vector<Peak>& peaks, std::span<const int> notes, double mergeHz) {
    Judged result;
    ChordVerdict& verdict = result.verdict;
    verdict.present.assign(notes.size(), false);
    double strongest = 0;
    for (const Peak& p : peaks) {
        strongest = std::max(strongest, p.amplitude);
    }
    if (strongest <= 0) {
        return result;
    }
    auto sharedWithOther = [&](std::size_t n, std::pair<double, double> band) {
        for (std::size_t m = 0; m < notes.size(); ++m) {
            if (m == n) {
                continue;
            }
            for (int j = 1; j <= partialsOf(notes[m]); ++j) {
                const auto other = partialBand(notes[m], j);
                if (other.first <= band.second && band.first <= other.second) {
                    return true;
                }
            }
        }
        return false;
    };
    for (std::size_t n = 0; n < notes.size(); ++n) {
        double own = 0;
        int ownPartials = 0;
        for (int k = 1; k <= partialsOf(notes[n]); ++k) {
            const auto band = partialBand(notes[n], k);
            if (!sharedWithOther(n, band)) {
                own += strongestIn(peaks, band);
                ++ownPartials;
            }
        }
        if (ownPartials > 0) {
            verdict.present[n] = own >= PresentShare * strongest;
            continue;
        }
        // Every partial shared: the note an octave (or octaves) above another. The lower note's
        // partials that are also this one's stand out against the lower note's others.
        for (std::size_t m = 0; m < notes.size(); ++m) {
            if (notes[m] < notes[n] && (notes[n] - notes[m]) % 12 == 0) {
                const int ratio = 1 << ((notes[n] - notes[m]) / 12);
                double with = 0, without = 0;
                for (int k = 1; k <= partialsOf(notes[m]); ++k) {
                    (k % ratio == 0 ? with : without) +=
                        strongestIn(peaks, partialBand(notes[m], k));
                }
                verdict.present[n] = with >= OctaveEvenOverOdd * without;
            }
        }
    }
    // Peaks that no partial of the stack explains: one within the tolerance of a partial, or
    // closer to it than the window resolves (two partials merged into one peak between them),
    // is explained.
    auto explained = [&](double hz) {
        for (int note : notes) {
            const double f0 = hzOf(note);
            const int k = std::max(1, static_cast<int>(std::lround(hz / f0)));
            const double expected = k * f0 * std::sqrt(1 + StretchB * k * k);
            if ((centsBetween(hz, k * f0) > -ExtraClearCents &&
                 centsBetween(hz, expected) < ExtraClearCents) ||
                std::abs(hz - k * f0) < mergeHz) {
                return true;
            }
        }
        return false;
    };
    std::vector<Peak> unexplained;
    for (const Peak& p : peaks) {
        if (p.hz <= ExtraBelowHz && p.amplitude >= SupportShare * strongest && !explained(p.hz)) {
            unexplained.push_back(p);
        }
    }
    // A key struck outside the stack sounds a series of partials: a strong unexplained peak
    // counts when another unexplained peak stands where a partial of the same note would. A
    // guitar's body resonates strongly too, but not in a harmonic series, and below its strings'
    // notes: the wrong key looked for is one beside the stack's, a finger's slip.
    const auto [lowest, highest] = std::minmax_element(notes.begin(), notes.end());
    const double lowestHz = hzOf(*lowest - SlipSemitones);
    const double highestHz = hzOf(*highest + SlipSemitones);
    for (const Peak& p : unexplained) {
        if (p.amplitude < ExtraShare * strongest) {
            continue;
        }
        for (int k = 1; k <= 3; ++k) {
            const double f = p.hz / k;
            if (f < lowestHz) {
                break;
            }
            if (f > highestHz) {
                continue;
            }
            const bool supported =
                std::any_of(unexplained.begin(), unexplained.end(), [&](const Peak& q) {
                    const int j = static_cast<int>(std::lround(q.hz / f));
                    return j >= 1 && j <= 4 && j != k &&
                           std::abs(centsBetween(q.hz, j * f * std::sqrt(1 + StretchB * j * j))) <
                               SupportCents;
                });
            if (supported && p.amplitude / strongest > result.unexplained) {
                result.unexplained = p.amplitude / strongest;
                verdict.extraNote = static_cast<int>(std::lround(69 + 12 * std::log2(f / 440)));
                break;
            }
        }
    }
    return result;
}

// The window for the lowest note the stack may sound at.
std::size_t framesToJudge(std::span<const int> notes, bool anyOctave, unsigned rate) {
    const int lowest = *std::min_element(notes.begin(), notes.end());
    const int sounding =
        anyOctave ? std::max(LowestJudged, lowest - 12 * ((lowest - LowestJudged) / 12)) : lowest;
    return chordWindowFrames(sounding, rate);
}

}  // namespace

bool ChordVerdict::complete() const {
    return extraNote < 0 && !present.empty() &&
           std::all_of(present.begin(), present.end(), [](bool p) { return p; });
}

double chordWindowMs(int lowestNote) {
    return lowestNote < LowNote ? LowWindowMs : WindowMs;
}

std::size_t chordWindowFrames(int lowestNote, unsigned rate) {
    return static_cast<std::size_t>(std::lround(chordWindowMs(lowestNote) * rate / 1000.0));
}

ChordVerdict judgeChord(std::span<const float> afterOnset, unsigned rate,
                        std::span<const int> notes, bool anyOctave) {
    ChordVerdict none;
    none.present.assign(notes.size(), false);
    if (notes.empty() || rate == 0) {
        return none;
    }
    const int lowest = *std::min_element(notes.begin(), notes.end());
    const int highest = *std::max_element(notes.begin(), notes.end());
    const std::size_t frames = std::min(afterOnset.size(), framesToJudge(notes, anyOctave, rate));
    if (frames < 64) {
        return none;
    }
    const std::vector<Peak> peaks = peaksOf(afterOnset.first(frames), rate);
    // Two partials closer than the window resolves make one peak between them.
    const double mergeHz = static_cast<double>(rate) / static_cast<double>(frames);
    if (!anyOctave) {
        return judgeOnce(peaks, notes, mergeHz).verdict;
    }
    // Each octave the stack fits in; the first complete verdict, or the one with most notes.
    Judged best;
    int bestCount = -1;
    std::vector<int> moved(notes.begin(), notes.end());
    for (int shift = -36; shift <= 36; shift += 12) {
        if (lowest + shift < LowestJudged || highest + shift > HighestJudged) {
            continue;
        }
        std::transform(notes.begin(), notes.end(), moved.begin(), [&](int n) { return n + shift; });
        Judged judged = judgeOnce(peaks, moved, mergeHz);
        if (judged.verdict.complete()) {
            return judged.verdict;
        }
        const int count = static_cast<int>(
            std::count(judged.verdict.present.begin(), judged.verdict.present.end(), true));
        if (count > bestCount) {
            best = std::move(judged);
            bestCount = count;
        }
    }
    return bestCount < 0 ? none : best.verdict;
}

StruckChordListener::StruckChordListener(unsigned rate)
    : rate_(rate),
      blockFrames_(std::max<std::size_t>(1, static_cast<std::size_t>(BlockMs * rate / 1000))),
      ring_(chordWindowFrames(LowestJudged, rate) + 1, 0.0f),
      // No onset before the stream has a level to rise from.
      levels_(BlocksBefore, 400) {}

void StruckChordListener::setStack(std::vector<int> notes, bool anyOctave) {
    notes_ = std::move(notes);
    anyOctave_ = anyOctave;
    onset_ = -1;
}

void StruckChordListener::feed(std::span<const float> samples, std::vector<Struck>& struck) {
    for (float sample : samples) {
        ring_[static_cast<std::size_t>(framesFed_) % ring_.size()] = sample;
        ++framesFed_;
        blockEnergy_ += double(sample) * sample;
        if (++blockFill_ == blockFrames_) {
            endBlock();
        }
        if (onset_ >= 0 && framesFed_ - onset_ == static_cast<std::int64_t>(window_)) {
            std::vector<float> after(window_);
            for (std::size_t i = 0; i < window_; ++i) {
                after[i] = ring_[static_cast<std::size_t>(onset_ + static_cast<std::int64_t>(i)) %
                                 ring_.size()];
            }
            struck.push_back({judgeChord(after, rate_, notes_, anyOctave_), onset_, framesFed_});
            onset_ = -1;
        }
    }
}

void StruckChordListener::endBlock() {
    const double level = 10 * std::log10(blockEnergy_ / static_cast<double>(blockFill_) + 1e-20);
    const double quietest = *std::min_element(levels_.begin(), levels_.end());
    const std::int64_t blockStart = framesFed_ - static_cast<std::int64_t>(blockFill_);
    const bool apart =
        lastOnset_ < 0 || double(blockStart - lastOnset_) * 1000 / rate_ >= SameChordMs;
    // A strike while the last one waits for its window belongs to it.
    if (!notes_.empty() && onset_ < 0 && apart && level > OnsetFloorDb &&
        level - quietest >= OnsetRiseDb) {
        lastOnset_ = blockStart;
        onset_ = blockStart;
        window_ = std::min(framesToJudge(notes_, anyOctave_, rate_), ring_.size() - 1);
    }
    levels_[levelAt_] = level;
    levelAt_ = (levelAt_ + 1) % levels_.size();
    blockEnergy_ = 0;
    blockFill_ = 0;
}

StackHearing::StackHearing(unsigned rate) : listener_(rate), rate_(rate), own_(rate) {}

void StackHearing::setStack(std::vector<int> notes, bool anyOctave) {
    stack_ = !notes.empty();
    listener_.setStack(std::move(notes), anyOctave);
    // The strike judged last stays judged: the next stack comes while it still rings, and the
    // detector may name its notes only now.
    waiting_.clear();
}

void StackHearing::ownSound(int note, std::int64_t startFrame, double lengthMs) {
    own_.add(note, startFrame, lengthMs, listener_.framesFed());
}

bool StackHearing::sameStrike(std::int64_t a, std::int64_t b) const {
    return b >= 0 && std::abs(double(a - b)) * 1000 / rate_ < SameChordMs;
}

void StackHearing::feed(std::span<const float> samples, std::span<const HeardNote> heard,
                        std::vector<Report>& out) {
    struck_.clear();
    // Fed without a stack too, so that its level has a past to rise from once one is asked.
    listener_.feed(samples, struck_);
    if (!stack_) {
        for (const HeardNote& note : heard) {
            out.push_back({false, note, {}});
        }
        return;
    }
    for (StruckChordListener::Struck& chord : struck_) {
        // A key sound of the program's own coming back sounds as struck, and most often as a
        // key outside the stack.
        const bool found = !own_.beginning(chord.onsetFrame) &&
                           (chord.verdict.extraNote >= 0 ||
                            std::any_of(chord.verdict.present.begin(), chord.verdict.present.end(),
                                        [](bool present) { return present; }));
        const std::int64_t onset = chord.onsetFrame;
        if (found) {
            judgedOnset_ = onset;
            out.push_back({true, {}, std::move(chord)});
        }
        std::erase_if(waiting_, [&](const HeardNote& note) {
            if (!sameStrike(note.onsetFrame, onset)) {
                return false;
            }
            if (!found) {
                out.push_back({false, note, {}});
            }
            return true;
        });
    }
    for (const HeardNote& note : heard) {
        if (sameStrike(note.onsetFrame, listener_.pendingOnset())) {
            waiting_.push_back(note);
        } else if (!sameStrike(note.onsetFrame, judgedOnset_)) {
            out.push_back({false, note, {}});
        }
    }
}

}  // namespace melvanda
