#pragma once

// What an exercise hands to the kept answers, in the few calls a front end or the window's core
// makes: a note was shown, an answer was judged, an exercise ended; and the weights of "Öva mest
// på svåra toner" for the next note.

#include <cstdint>
#include <functional>
#include <string_view>

#include "exercise/answer_source.h"
#include "exercise/note_selection.h"

namespace melvanda {

class ProgressStore;
struct ClickedKey;

// Milliseconds of a clock that only goes forward, for the time an answer took.
std::int64_t steadyNowMs();

class ProgressRecorder {
  public:
    using MsClock = std::function<std::int64_t()>;
    // `store` must outlive the recorder; the clocks are for tests.
    explicit ProgressRecorder(ProgressStore& store, MsClock utcMs = nowUtcMsClock(),
                              MsClock steadyMs = steadyNowMs);

    // Where the answers are kept, for the statistics, the export and clearing.
    ProgressStore& store() const { return store_; }

    // "Öva mest på svåra toner": off at start.
    void setHardNotes(bool on) { hardNotes_ = on; }
    bool hardNotes() const { return hardNotes_; }
    // The weights to draw the next note with (pass to Rita_Not), or null while practice of hard
    // notes is off, which draws exactly as without them. Valid until the next call.
    const NoteWeights* weightsFor(int range, std::string_view keyText);

    // A note appeared on the staff: the answers to it are timed from now.
    void noteShown(const NoteChoice& choice);
    // The session judged `clicked` against the note shown last.
    void answered(int range, std::string_view keyText, const ClickedKey& clicked, bool right,
                  AnswerSource source);
    // The exercise ended with its result.
    void finished(int notes, int wrong, double seconds);

  private:
    static MsClock nowUtcMsClock();

    ProgressStore& store_;
    MsClock utcMs_;
    MsClock steadyMs_;
    bool hardNotes_ = false;
    bool shown_ = false;
    NoteChoice choice_;
    std::int64_t shownAt_ = 0;
    NoteWeights weights_;
};

}  // namespace melvanda
