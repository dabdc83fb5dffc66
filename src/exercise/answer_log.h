#pragma once

// What an exercise tells whoever keeps the pupil's progress, and the one thing it asks of it:
// how much more often each note should come. The exercise defines this interface and knows
// nothing of how answers are kept; the keeper (progress/) implements it.

#include <string_view>

#include "exercise/answer_source.h"
#include "exercise/note_selection.h"

namespace melvanda {

struct ClickedKey;

class AnswerLog {
  public:
    virtual ~AnswerLog() = default;
    // The weights to draw the next note with (handed to Rita_Not), or null to draw exactly as
    // without any. Valid until the next call.
    virtual const NoteWeights* weightsFor(int range, std::string_view keyText) = 0;
    // A note appeared on the staff: the answers to it are timed from now.
    virtual void noteShown(const NoteChoice& choice) = 0;
    // `clicked` was judged against the note shown last.
    virtual void answered(int range, std::string_view keyText, const ClickedKey& clicked,
                          bool right, AnswerSource source) = 0;
    // The exercise ended with its result.
    virtual void finished(int notes, int wrong, double seconds) = 0;
};

}  // namespace melvanda
