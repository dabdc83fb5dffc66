#pragma once

// The pitch heard hop by hop since a note began or changed, and the shapes a note, a voice and a
// glide give it: steady, swinging around one note as vibrato does, sliding one way.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace melvanda {

int roundedNote(double note);

// A note answers once this many consecutive estimates (some 24 ms) lie within a quarter of a
// semitone: the vibrato of a voice or a violin passes, a siren's or a singer's quick glide does
// not.
inline constexpr std::size_t SteadyHops = 6;
inline constexpr double SteadySpread = 0.25;
// ... and, unless struck (a struck or plucked string, a bar, whose estimates may drift a little
// as its upper partials die), do not move one way by more than SteadyTrend across them (3
// semitones a second), nor have come gliding, without a jump, from more than GlideFromSemitones
// away within the last GlideFromHops (400 ms): a glide, a siren or a trombone's slide passes
// through each semitone slowly enough to hold within the spread for a moment, and a siren turns
// round slowly enough to seem to hold a note at its top and bottom, but neither ever settles.
inline constexpr double SteadyTrend = 0.06;
// A pitch whose trend across them is at most SlowingTrend (7 semitones a second) and at most
// SlowingShare of its move over as many estimates before them is slowing into its note.
inline constexpr double SlowingTrend = 0.15;
inline constexpr double SlowingShare = 0.5;
// A pitch nearer the edge between two keys than an instrument in tune comes (a siren turning at
// its lowest or highest, or setting off from rest, moves by a few cents only for some 50 ms) must
// hold three times as long, and moving by no more than OffKeyTrend across it (1 semitone a
// second): an instrument tuned as far off still answers, a little later. Not a struck string or
// bar, whose pitch a siren's never falls like, nor a vibrato's crest: one that has turned back
// twice by VibratoTurnSemitones within VibratoHops (190 ms), where a siren turns once a second.
inline constexpr double OffKeySemitones = 0.3;
inline constexpr std::size_t OffKeyHops = 3 * SteadyHops;
inline constexpr double OffKeyTrend = 0.07;
inline constexpr std::size_t VibratoHops = 48;
inline constexpr double VibratoTurnSemitones = 0.2;
// A pitch between two keys that holds but speeds away across the last SteadyHops, by at least
// SpeedingTrend (1.5 semitones a second) and twice as fast as across as many before them, is a
// siren setting off from its lowest or highest: the mirror of a pitch slowing into its note. (On
// a key, the wobble of a bowed or sung attack looks alike too often.)
inline constexpr double SpeedingTrend = 0.03;
// A pitch that has moved one way by DriftSemitones or more across the last DriftHops (72 ms) and
// has not slowed to half its pace there is still gliding: a siren near its turn moves slower than
// SteadyTrend allows for a while, but never slows into a note.
inline constexpr std::size_t DriftHops = 3 * SteadyHops;
inline constexpr double DriftSemitones = 0.15;
inline constexpr std::size_t GlideFromHops = 100;
inline constexpr double GlideFromSemitones = 1.5;
inline constexpr double GlideStepSemitones = 0.8;  // a larger step is a jump between notes

class PitchTrack {
  public:
    // Estimates kept: enough for the longest hold a note is asked for, and a little before it.
    static constexpr std::size_t Limit = 128;

    PitchTrack() { notes_.reserve(Limit); }

    void clear() { notes_.clear(); }
    void push(double note);
    bool empty() const { return notes_.empty(); }
    std::size_t size() const { return notes_.size(); }
    double back() const { return notes_.back(); }
    // The estimate `hops` before the last.
    double ago(std::size_t hops) const { return notes_[notes_.size() - 1 - hops]; }

    // The last `hops` estimates lie within `spread` semitones, all nearest one note.
    bool steadyOver(std::size_t hops, double spread) const;
    // The straight-line trend of `hops` estimates across them, in semitones: the last ones, or
    // those that end `before` estimates before the last.
    double trend(std::size_t hops, std::size_t before = 0) const;
    // Steady, as a note that answers: see SteadyHops; `struck` as a string or a bar is.
    bool settled(bool struck) const;
    // The last `hops` estimates stay within `swing` of their mean, whose nearest note is the last
    // estimate's, and their straight-line trend across the span is within `trend`.
    bool holdsAround(std::size_t hops, double swing, double trend) const;
    // The last `hops` estimates turn back at least twice by `turn` semitones: a peak and a
    // trough, or a trough and a peak.
    bool swingsBack(std::size_t hops, double turn) const;
    // The last `hops` estimates move mostly one way by `semitones` or more, in steps below
    // `step`.
    bool glides(std::size_t hops, double semitones, double step) const;
    // Each of the last `hops` steps is smaller than `step`.
    bool smallSteps(std::size_t hops, double step) const;
    // The highest estimate less the lowest, over all.
    double span() const;

  private:
    std::vector<double> notes_;
};

}  // namespace melvanda
