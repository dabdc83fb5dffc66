#pragma once

// Hears the notes played on one instrument, or sung, in a stream of sound: the pitch of each
// note (the McLeod pitch method on the sound brought down to about 8 kHz) and where it starts
// (a rise in level). Plain C++ without threads or allocation in the steady state, so that the
// desktop's capture thread and the browser's audio worklet run the same code.
//
// One note answers once its pitch has held steady for a few milliseconds; a held or ringing note
// does not answer again until it is struck again (a new rise in level). A pitch outside the
// panel's keys (MIDI 36..85), one that never settles, and sound without a pitch (speech between
// its vowels, claps, knocks, typing, noise) answer nothing.
//
// Speech holds a vowel's pitch now and then as long as a short note; right after talk (or the
// rings of knocks), a pitch answers only once it has held some 400 ms, or 100 ms if it was struck
// or plucked.

#include <cstdint>
#include <span>
#include <vector>

namespace melvanda {

inline constexpr int LowestHeardNote = 36;   // C two octaves below middle C, 65.4 Hz
inline constexpr int HighestHeardNote = 85;  // C sharp above the treble staff, 1109 Hz

struct HeardNote {
    int note = 0;                 // MIDI note number, the nearest semitone (A = 440 Hz)
    std::int64_t onsetFrame = 0;  // where the note began, in frames of the input
    std::int64_t heardFrame = 0;  // the input frame at which it was recognised
};

class NoteDetector {
  public:
    // `sampleRate` is the input's, 8 to 192 kHz.
    explicit NoteDetector(unsigned sampleRate);

    // Mono samples, nominally within -1..1, in the order they were captured. Each note heard
    // while they are taken in is appended to `heard`.
    void feed(std::span<const float> samples, std::vector<HeardNote>& heard);

    // The program's own key sound of `note` begins at input frame `startFrame` and lasts
    // `lengthMs`: that pitch, in any octave, answers nothing until it has died away in the room
    // (its length and a margin for the devices' latencies and the room's echo); any other note
    // still answers.
    void ownSound(int note, std::int64_t startFrame, double lengthMs);

    // Frames taken in so far: the frame number of the next sample fed.
    std::int64_t framesFed() const { return framesFed_; }
    unsigned sampleRate() const { return inputRate_; }
    double millisecondsOf(std::int64_t frames) const {
        return 1000.0 * double(frames) / inputRate_;
    }

    // Forgets everything heard, as after a pause in capture.
    void reset();

  private:
    struct Estimate {
        // Fractional MIDI note; 0 when there is no pitch, -1 when too little of the note has
        // been heard yet to tell its octave.
        double note = 0;
        double clarity = 0;
    };

    void takeDecimated(float sample, std::vector<HeardNote>& heard);
    void analyse(std::vector<HeardNote>& heard);
    bool onsetNow(double levelDb);
    Estimate pitchOf(std::size_t length);
    bool steadyOver(std::size_t hops, double spread) const;
    bool glidesNow() const;
    bool holdsLikeVoice() const;
    bool holdsAround(std::size_t hops, double swing, double trend) const;
    bool voiceLike() const;
    bool swingsBack(std::size_t hops) const;
    void noisyBurst(bool noisy, double level);
    bool suppressed(int note, std::int64_t frame) const;
    std::int64_t inputFrameOf(std::int64_t analysisSample) const;

    unsigned inputRate_;
    unsigned factor_;             // input samples per analysed sample
    double rate_;                 // analysed samples per second
    std::vector<float> fir_;      // the low-pass filter before decimation
    std::vector<float> history_;  // the last input samples, for the filter, twice over
    std::size_t historyAt_ = 0;
    unsigned phase_ = 0;  // input samples since the last analysed one
    float highPassX_ = 0;
    float highPassY_ = 0;
    std::int64_t framesFed_ = 0;

    // The analysed signal: a ring of the last ring_.size() / 2 samples, written twice so that
    // any window of it is one contiguous run.
    std::vector<float> ring_;
    std::size_t ringAt_ = 0;
    std::int64_t analysed_ = 0;  // analysed samples so far
    std::size_t hop_;            // analysed samples between two analyses
    std::size_t windowMax_;
    std::size_t minLag_;
    std::size_t maxLag_;
    std::vector<double> nsdf_;

    // Level, per hop, in dB.
    std::vector<double> levels_;
    std::size_t levelAt_ = 0;
    double hopEnergy_ = 0;
    std::int64_t onsetSample_ = -1;  // analysed sample of the last onset; -1 before any
    std::int64_t lastAboveFloor_ =
        0;  // analysed sample at which the level last was above the floor
    double peakSinceOnset_ = -200;
    double quietestSinceHeld_ = 0;
    std::int64_t heldSince_ = 0;  // analysed sample at which the held note answered

    // The pitch track since the last onset or change: recent estimates.
    std::vector<double> track_;
    std::int64_t trackStart_ = 0;  // analysed sample of the first estimate in track_
    int heldNote_ = -1;            // the note answered last and still sounding
    bool attackPending_ = false;   // an onset came after the held note answered
    int changeNote_ = -1;          // a different steady pitch without a new onset
    int changeCount_ = 0;
    // Signs of a voice: voiced hops that did not hold their pitch, decaying with time; the
    // analysed sample at which the pitch last glided.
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
    std::int64_t lastTracked_ = -1;  // analysed sample of the last estimate in track_

    struct OwnSound {
        int pitchClass;
        std::int64_t from;
        std::int64_t until;
    };
    std::vector<OwnSound> ownSounds_;

    // Talk (pitched sounds that came and went without answering), and strikes.
    void followLevel(bool onset);
    bool talking() const;
    bool holdsThroughTalk() const;
    // The sound since it last fell well below its peak: its voiced hops, the sum of their
    // pitches, its peak level, and whether it answered or carried on the held note; and the
    // analysed samples at which the last two such sounds that answered nothing ended.
    int syllableVoiced_ = 0;
    double syllableSum_ = 0;
    double syllablePeak_ = -200;
    bool syllableAnswered_ = false;
    std::int64_t syllableEnds_[2] = {-1, -1};
    // A strike: the level since the last onset, smoothed as the syllables' is: its peak within
    // moments of the onset, its lowest since, and whether it has risen again.
    bool struck() const;
    double strikePeak_ = -200;
    double strikeLow_ = -200;
    std::int64_t strikePeakAt_ = 0;
    bool strikeRose_ = true;
};

}  // namespace melvanda
