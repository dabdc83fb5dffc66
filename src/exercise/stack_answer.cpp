// Marks, wrong keys and the right answer of a stack, for each way of answering.

#include "exercise/stack_answer.h"

#include <algorithm>

namespace melvanda {

StackAnswer::StackAnswer(std::vector<int> keys)
    : keys_(std::move(keys)), marked_(keys_.size(), false) {}

// Returns the first position holding the key, or -1 when the key is not in the stack.
int StackAnswer::indexOf(int key) const {
    const auto found = std::find(keys_.begin(), keys_.end(), key);
    return found == keys_.end() ? -1 : static_cast<int>(found - keys_.begin());
}

// Clears every mark and the held set, so a key still down at a wrong answer counts again only when
// keyDown inserts it anew.
StackVerdict StackAnswer::wrong() {
    std::fill(marked_.begin(), marked_.end(), false);
    held_.clear();
    return StackVerdict::Wrong;
}

// Once right, done_ makes press, keyDown, keyUp, heard and struck ignore all further input.
StackVerdict StackAnswer::rightIfAllMarked() {
    if (!keys_.empty() && std::all_of(marked_.begin(), marked_.end(), [](bool m) { return m; })) {
        done_ = true;
        return StackVerdict::Right;
    }
    return StackVerdict::Pending;
}

StackVerdict StackAnswer::mark(std::size_t index) {
    marked_[index] = true;
    return rightIfAllMarked();
}

// Pressing a stack key toggles it. With keys {60,64,67}, pressing 64 twice leaves it unmarked.
StackVerdict StackAnswer::press(int key) {
    if (done_) {
        return StackVerdict::Pending;
    }
    const int index = indexOf(key);
    if (index < 0) {
        return wrong();
    }
    const auto i = static_cast<std::size_t>(index);
    if (marked_[i]) {
        marked_[i] = false;
        return StackVerdict::Pending;
    }
    return mark(i);
}

StackVerdict StackAnswer::keyDown(int key) {
    if (done_) {
        return StackVerdict::Pending;
    }
    const int index = indexOf(key);
    if (index < 0) {
        return wrong();
    }
    held_.insert(key);
    return mark(static_cast<std::size_t>(index));
}

void StackAnswer::keyUp(int key) {
    // An erase count of 0 means the key was not held since the last wrong answer, so the index
    // lookup below only runs for a stack key.
    if (done_ || held_.erase(key) == 0) {
        return;
    }
    marked_[static_cast<std::size_t>(indexOf(key))] = false;
}

StackVerdict StackAnswer::heard(int note, double seconds, std::int64_t onsetFrame, bool anyOctave) {
    // An onset already judged right or wrong is not judged again.
    if (done_ || onsetFrame == judgedOnset_) {
        return StackVerdict::Pending;
    }
    // Notes at 10.0 s and then 14.5 s are more than 4 s apart, so the second note starts with no
    // marks.
    if (seconds - lastHeard_ > NoteByNoteSeconds) {
        std::fill(marked_.begin(), marked_.end(), false);
    }
    lastHeard_ = seconds;
    // The note itself, or with any octave the first note of its name not yet marked.
    int index = indexOf(note);
    if (index < 0 && anyOctave) {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            // With keys {48,60} and note 72, slot 0 is taken if unmarked, otherwise slot 1 if
            // unmarked, otherwise slot 0 stays.
            if ((keys_[i] - note) % 12 == 0 && (index < 0 || !marked_[i])) {
                index = static_cast<int>(i);
                if (!marked_[i]) {
                    break;
                }
            }
        }
    }
    if (index < 0) {
        judgedOnset_ = onsetFrame;
        return wrong();
    }
    return mark(static_cast<std::size_t>(index));
}

StackVerdict StackAnswer::struck(const ChordVerdict& verdict, double seconds,
                                 std::int64_t onsetFrame) {
    // A verdict whose presence list differs in length from the keys is left Pending.
    if (done_ || verdict.present.size() != keys_.size()) {
        return StackVerdict::Pending;
    }
    if (seconds - lastHeard_ > NoteByNoteSeconds) {
        std::fill(marked_.begin(), marked_.end(), false);
    }
    lastHeard_ = seconds;
    if (verdict.extraNote >= 0) {
        judgedOnset_ = onsetFrame;
        return wrong();
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // Presence is OR-ed in, so notes marked earlier within the window stay marked.
        marked_[i] = marked_[i] || verdict.present[i];
    }
    const StackVerdict result = rightIfAllMarked();
    if (result == StackVerdict::Right) {
        judgedOnset_ = onsetFrame;
    }
    return result;
}

}  // namespace melvanda
