#pragma once

// Whether a struck chord holds the notes it should: given the sound from a chord's onset and the
// notes of the stack asked, is each of them sounding, and is some other key sounding as loudly
// as a struck note does (a wrong key)? Not a transcription: only the stack's notes are looked
// for, by the partials each has that no other note of the stack shares, in one spectrum of a
// short window after the onset. Made for the piano and the guitar, whose notes are struck or
// plucked together and whose partials stay put while they ring.

#include <cstddef>
#include <span>
#include <vector>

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

}  // namespace melvanda
