#pragma once

// Hears the notes played on one instrument, or sung, in a stream of sound: the pitch of each
// note and where it starts. Plain C++ without threads or allocation in the steady state, so that
// the desktop's capture thread and the browser's audio worklet run the same code. It is made of
// parts that each keep their own constants and reasons: the band limiter brings any input rate
// down to the analysis rate, the pitch estimator finds the period of each hop, the level meter
// finds strikes and how a note falls, the pitch track holds the pitch since the note began, the
// talk rules tell a note from speech, and the program's own sounds are kept out.
//
// One note answers once its pitch has held steady for a few milliseconds; a held or ringing note
// does not answer again until it is struck again (a new rise in level). A pitch outside the
// panel's keys (MIDI 36..85), one that never settles, and sound without a pitch (speech between
// its vowels, claps, knocks, typing, noise) answer nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "listen/band_limiter.h"
#include "listen/level_meter.h"
#include "listen/own_sounds.h"
#include "listen/pitch_estimator.h"
#include "listen/pitch_track.h"
#include "listen/talk_rules.h"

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
    // `lengthMs`: that pitch, in any octave, answers nothing until it has died away in the room;
    // any other note still answers.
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
    void take(float sample, std::vector<HeardNote>& heard);
    void analyse(std::vector<HeardNote>& heard);
    // Whether the note now steady may answer, by the rules of legato steps, voices and talk,
    // strikes and the level.
    bool mayAnswer(int note);
    // The least clarity of a pitch now, for the room's noise under the sound.
    double minClarity() const;

    unsigned inputRate_;
    std::int64_t framesFed_ = 0;
    BandLimiter input_;
    double rate_;  // analysed samples per second
    PitchEstimator pitch_;
    LevelMeter levels_;
    PitchTrack track_;
    TalkRules talk_;
    OwnSounds own_;

    // The analysed signal: a ring of the last ring_.size() / 2 samples, written twice so that
    // any window of it is one contiguous run.
    std::vector<float> ring_;
    std::size_t ringAt_ = 0;
    std::size_t windowMax_;
    std::int64_t analysed_ = 0;  // analysed samples so far
    std::size_t hop_;            // analysed samples between two analyses

    std::int64_t lastAboveFloor_ = 0;  // analysed sample at which the level was above the floor
    double quietestSinceHeld_ = 0;
    double heldLevel_ = 0;         // the level at which the held note answered
    std::int64_t heldSince_ = 0;   // analysed sample at which the held note answered
    std::int64_t trackStart_ = 0;  // analysed sample at which the tracked sound began
    int heldNote_ = -1;            // the note answered last and still sounding
    bool attackPending_ = false;   // an onset came after the held note answered
    int changeNote_ = -1;          // a different steady pitch without a new onset
    int changeCount_ = 0;
};

}  // namespace melvanda
