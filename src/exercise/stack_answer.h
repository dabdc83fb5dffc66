#pragma once

// The rule of answering a stack of notes, whatever the window: keys pressed on the panel one by
// one are marked, a key outside the stack is wrong at once (the marks clear, the stack stays), a
// marked key pressed again is unmarked, and when every note is marked the answer is right. A
// MIDI keyboard answers with the stack's keys held down together; the microphone with the notes
// played one by one within a few seconds of each other, or struck at once.

#include <cstdint>
#include <set>
#include <vector>

#include "listen/chord_presence.h"

namespace melvanda {

enum class StackVerdict { Pending, Right, Wrong };

class StackAnswer {
  public:
    // A pupil reading a chord note by note finds the next note in about the time a single note
    // takes (teachers' one-minute tests: 32-38 notes a minute, under 2 s each); a note heard
    // more than twice that after the one before starts the stack over, since the earlier notes
    // were most likely another attempt.
    static constexpr double NoteByNoteSeconds = 4.0;

    // The MIDI keys of the stack.
    explicit StackAnswer(std::vector<int> keys);

    // A key of the panel (mouse or touch).
    StackVerdict press(int key);

    // A MIDI keyboard: right when the stack's keys, and no other, are held down together; a key
    // outside the stack is wrong at once. Keys held at a wrong answer count again only once
    // pressed anew.
    StackVerdict keyDown(int key);
    void keyUp(int key);

    // A note heard through the microphone, at `seconds` on any steady clock, from the onset at
    // `onsetFrame`. It marks its note (with `anyOctave`, a note of its name in any octave); a
    // note heard again stays marked, since a ringing or repeated note is no change of mind.
    StackVerdict heard(int note, double seconds, std::int64_t onsetFrame, bool anyOctave);

    // A chord struck at once, at `seconds`: the verdict on the sound from its onset. Every note
    // present and none added is right; a note added is wrong; otherwise the notes present are
    // marked, as if heard one by one. A note the detector hears from the same onset afterwards
    // is not judged again.
    StackVerdict struck(const ChordVerdict& verdict, double seconds, std::int64_t onsetFrame);

    // The stack's keys, each marked or not, for the panel's colours.
    const std::vector<int>& keys() const { return keys_; }
    const std::vector<bool>& marked() const { return marked_; }
    bool done() const { return done_; }

  private:
    StackVerdict mark(std::size_t index);
    StackVerdict wrong();
    StackVerdict rightIfAllMarked();
    int indexOf(int key) const;

    std::vector<int> keys_;
    std::vector<bool> marked_;
    std::set<int> held_;  // MIDI keys down since the last wrong answer
    double lastHeard_ = -1e9;
    std::int64_t judgedOnset_ = -1;
    bool done_ = false;
};

}  // namespace melvanda
