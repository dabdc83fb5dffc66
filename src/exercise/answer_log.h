#pragma once

// What an exercise tells whoever keeps the pupil's progress, and the one thing it asks of it:
// how much more often each note should come. The exercise defines this interface and knows
// nothing of how answers are kept; the keeper (progress/) implements it.

#include <cstdint>
#include <string_view>

#include "exercise/answer_source.h"
#include "exercise/note_selection.h"
#include "exercise/note_set.h"
#include "exercise/stack_selection.h"

namespace melvanda {

struct ClickedKey;

class AnswerLog {
  public:
    virtual ~AnswerLog() = default;
    // The weights to draw the next note with (handed to Rita_Not), or null to draw exactly as
    // without any. Valid until the next call.
    virtual const NoteWeights* weightsFor(int range, std::string_view keyText) = 0;
    // The same for a set of one's own (chooseFromSet); none draws as without weights.
    virtual const NoteWeights* weightsFor(const NoteSet& /*set*/, std::string_view /*keyText*/) {
        return nullptr;
    }
    // A note appeared on the staff: the answers to it are timed from now.
    virtual void noteShown(const NoteChoice& choice) = 0;
    // `clicked` was judged against the note shown last; `set` is the code of the set of one's own
    // practised (range OwnSetRange), 0 for a range.
    virtual void answered(int range, std::string_view keyText, const ClickedKey& clicked,
                          bool right, AnswerSource source, std::uint64_t set = 0) = 0;
    // An exercise of intervals or chords: the weights to draw the next stack with, or null to
    // draw as without any. Valid until the next call.
    virtual const StackWeights* stackWeightsFor(int /*range*/, const NoteSet& /*set*/,
                                                std::string_view /*keyText*/) {
        return nullptr;
    }
    // A stack appeared on the staff (its lowest note on a staff of `clef`): the answer to it is
    // timed from now.
    virtual void stackShown(const StackChoice& /*choice*/, Clef /*clef*/) {}
    // The stack shown last was answered, right or wrong; `key` is the MIDI key that made it
    // wrong, -1 for none (right, or a chord whose notes the microphone heard too few of).
    virtual void stackAnswered(int /*range*/, std::string_view /*keyText*/, int /*key*/,
                               bool /*right*/, AnswerSource /*source*/, std::uint64_t /*set*/) {}
    // The exercise ended with its result.
    virtual void finished(int notes, int wrong, double seconds) = 0;
};

}  // namespace melvanda
