#pragma once

// Whether a struck chord holds the notes it should: given the sound from a chord's onset and the
// notes of the stack asked, is each of them sounding, and is some other key sounding as loudly
// as a struck note does (a wrong key)? Not a transcription: only the stack's notes are looked
// for, by the partials each has that no other note of the stack shares, in one spectrum of a
// short window after the onset. Made for the piano and the guitar, whose notes are struck or
// plucked together and whose partials stay put while they ring.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "listen/note_detector.h"
#include "listen/own_sounds.h"

namespace melvanda {

struct ChordVerdict {
    std::vector<bool> present;  // each note of the stack, in the order given
    int extraNote = -1;         // the MIDI key of a note sounding outside the stack, or -1
    bool complete() const;      // every note present and none added
};

// How much sound after the onset a verdict needs, by the stack's lowest MIDI key: the window
// that resolves a semitone in its partials, plus the moment the strike's noise takes.
double chordWindowMs(int lowestNote);
std::size_t chordWindowFrames(int lowestNote, unsigned rate);

// The verdict on the sound from the onset on (at least chordWindowFrames of it; less is judged
// on what there is). With `anyOctave` the stack may sound in any octave, as a guitar sounds an
// octave below its staff: each transposition by whole octaves that keeps it in 36..96 is tried
// and the best verdict kept.
ChordVerdict judgeChord(std::span<const float> afterOnset, unsigned rate,
                        std::span<const int> notes, bool anyOctave = false);

// The microphone's stream, for struck chords: each onset (a sudden rise in level) and, once the
// window after it has been captured, the verdict on the stack then asked. It stands beside the
// note detector, which hears the same stream one note at a time.
class StruckChordListener {
  public:
    struct Struck {
        ChordVerdict verdict;
        std::int64_t onsetFrame = 0;    // where the chord began, in frames of the input
        std::int64_t verdictFrame = 0;  // the input frame at which its verdict was ready
    };

    explicit StruckChordListener(unsigned rate);

    // The stack now asked; nothing is judged while it is empty. A chord struck before it was
    // set is not judged against it.
    void setStack(std::vector<int> notes, bool anyOctave);

    // Mono samples in the order captured; each verdict ready is appended to `struck`.
    void feed(std::span<const float> samples, std::vector<Struck>& struck);

    std::int64_t framesFed() const { return framesFed_; }
    // The onset waiting for its window, or -1.
    std::int64_t pendingOnset() const { return onset_; }

  private:
    void endBlock();

    unsigned rate_;
    std::size_t blockFrames_;
    std::vector<int> notes_;
    bool anyOctave_ = false;
    std::vector<float> ring_;  // the last ring_.size() input samples
    std::int64_t framesFed_ = 0;
    double blockEnergy_ = 0;
    std::size_t blockFill_ = 0;
    std::vector<double> levels_;  // the last blocks' levels, dB
    std::size_t levelAt_ = 0;
    std::int64_t onset_ = -1;      // the onset waiting for its window, or -1
    std::int64_t lastOnset_ = -1;  // the last onset taken
    std::size_t window_ = 0;       // its window, in frames
};

// The microphone's stream while a stack is asked, heard two ways at once: note by note by the
// note detector, and struck at once by the struck chord listener, so that one strike is judged
// once. A note the detector hears from a strike that waits for its verdict waits with it, and
// is passed over when the verdict found any note of the stack or a key outside it: the verdict
// is the strike's judgement, and a chord's sound may hold a pitch that none of its notes is,
// which the detector could report. A strike in which the verdict found nothing (a voice, a note
// bowed in softly) leaves its notes to the detector; notes of no strike pass at once. Without
// a stack every note passes as it comes. The program's own key sounds, told as the detector is
// told them, are no strike when they come back: their notes too are left to the detector, which
// knows to pass over their pitch.
class StackHearing {
  public:
    struct Report {
        bool chord = false;  // a struck chord's verdict, else a note heard
        HeardNote note{};
        StruckChordListener::Struck struck{};
    };

    explicit StackHearing(unsigned rate);

    // The stack now asked (empty: single notes); what waits for a verdict on the last one is
    // dropped.
    void setStack(std::vector<int> notes, bool anyOctave);

    // The program's own key sound of `note` begins at input frame `startFrame` and lasts
    // `lengthMs`, as NoteDetector::ownSound.
    void ownSound(int note, std::int64_t startFrame, double lengthMs);

    // `samples` as the note detector was fed them, and the notes it heard in them: what is to
    // be judged is appended to `out`, in order.
    void feed(std::span<const float> samples, std::span<const HeardNote> heard,
              std::vector<Report>& out);

  private:
    bool sameStrike(std::int64_t a, std::int64_t b) const;

    StruckChordListener listener_;
    unsigned rate_;
    bool stack_ = false;
    std::vector<HeardNote> waiting_;
    std::int64_t judgedOnset_ = -1;  // the last strike whose verdict found something
    OwnSounds own_;
    std::vector<StruckChordListener::Struck> struck_;
};

}  // namespace melvanda
