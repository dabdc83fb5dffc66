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
    // The straight-line trend of the last `hops` estimates across them, in semitones.
    double trend(std::size_t hops) const;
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
