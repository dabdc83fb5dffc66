#pragma once

// The rules that tell a note played or sung from talk. Speech holds a vowel's pitch now and then
// as long as a short note; what gives it away is what comes with it: a pitch that wandered or
// glided moments before, consonants (bursts of sound without a pitch that rise out of a pause),
// a level that jumps from hop to hop, a pitch sliding into place, and syllables that came and
// went without answering. A sound that shows them must hold its pitch longer before it answers.

#include <cstddef>
#include <cstdint>

#include "listen/level_meter.h"
#include "listen/pitch_track.h"

namespace melvanda {

class TalkRules {
  public:
    // An estimate whose clarity is below this is a burst or hiss without a pitch.
    static constexpr double NoisyClarity = 0.6;

    // `rate`: analysed samples per second; `hop`: analysed samples per hop.
    TalkRules(double rate, std::size_t hop);

    // Each hop, before anything else: older signs of a voice fade.
    void nextHop();
    // The level of this hop, to tell syllables: `heldNote` is the note answered last and still
    // sounding (-1 for none).
    void followSyllable(const LevelMeter& levels, int heldNote, std::int64_t now);
    // A hop with no pitch worth tracking; `noisy` when it is a burst or hiss without one.
    void unpitched(bool noisy, const LevelMeter& levels, std::int64_t now);
    // A pitch is tracked anew after a hop without one.
    void trackStarts(std::int64_t now);
    // The track has taken its latest estimate.
    void tracked(const PitchTrack& track, std::int64_t now);
    // The pitch moved by small steps without settling: a voice's mark.
    void wandered() { unsteadyVoiced_ += 1; }
    // The sound since the last dip answered, or carried on the held note.
    void answered() { syllableAnswered_ = true; }

    // Whether the sound shows a voice's marks now.
    bool voiceLike(const PitchTrack& track, const LevelMeter& levels) const;
    // Whether the pitch has held as a sung note holds it, long enough for a voice. `noteHeld`:
    // a note answered before still sounds (a legato step).
    bool holdsLikeVoice(const PitchTrack& track, bool noteHeld) const;
    // Within moments of talk.
    bool talking(std::int64_t now) const;
    // Whether the pitch has held longer than a spoken vowel holds still.
    bool holdsThroughTalk(const PitchTrack& track) const;
    // Whether the pitch wandered like a voice's just before (a spoken vowel after a stop
    // consonant can rise and fall like a struck string).
    bool unsteadyLately() const;

  private:
    double rate_;
    // Voiced hops that did not hold their pitch, decaying with time; the analysed sample at which
    // the pitch last glided.
    double unsteadyVoiced_ = 0;
    double unsteadyDecay_ = 1;
    std::int64_t lastGlide_ = -1;
    // A burst of sound without a pitch (a consonant): its hops so far, whether it rose out of
    // something quieter, its mean power; where the last one long enough was; whether the pitch
    // now tracked set in within a second of it.
    int burstHops_ = 0;
    bool burstRises_ = false;
    double burstEnergy_ = 0;
    double burstDb_ = 0;
    std::int64_t lastBurst_ = -1;
    bool afterBurst_ = false;
    std::int64_t lastTracked_ = -1;  // analysed sample of the last estimate tracked
    // The sound since it last fell well below its peak: its voiced hops, the sum of their
    // pitches, its peak level, and whether it answered or carried on the held note; and the
    // analysed samples at which the last two such sounds that answered nothing ended.
    int syllableVoiced_ = 0;
    double syllableSum_ = 0;
    double syllablePeak_ = -200;
    bool syllableAnswered_ = false;
    std::int64_t syllableEnds_[2] = {-1, -1};
};

// Intervals by which the partials of one note lie apart: a held note whose estimate moves by one
// of them is the same note heard through another partial.
bool partialInterval(int from, int to);

}  // namespace melvanda
