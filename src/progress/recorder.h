#pragma once

// The exercise's answer log kept for the pupil's progress: each note shown, answer judged and
// exercise ended goes to the store, and "Öva mest på svåra toner" weighs the next note by what
// the store holds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "exercise/answer_log.h"

namespace melvanda {

class ProgressStore;
struct ClickedKey;

// Milliseconds of a clock that only goes forward, for the time an answer took.
std::int64_t steadyNowMs();

class ProgressRecorder final : public AnswerLog {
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
    // Null while practice of hard notes is off, which draws exactly as without weights.
    const NoteWeights* weightsFor(int range, std::string_view keyText) override;
    const NoteWeights* weightsFor(const NoteSet& set, std::string_view keyText) override;
    void noteShown(const NoteChoice& choice) override;
    // An answer outside an exercise only sounds, and is not kept.
    void answered(int range, std::string_view keyText, const ClickedKey& clicked, bool right,
                  AnswerSource source, std::uint64_t set = 0) override;
    void finished(int notes, int wrong, double seconds) override;
    // Stacks of notes: the kinds weighed by their recent answers, the notes within them as
    // single notes are.
    const StackWeights* stackWeightsFor(int range, const NoteSet& set,
                                        std::string_view keyText) override;
    void stackShown(const StackChoice& choice, Clef clef) override;
    void stackAnswered(int range, std::string_view keyText, int key, bool right,
                       AnswerSource source, std::uint64_t set) override;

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
    std::optional<StackChoice> stack_;
    Clef stackClef_ = Clef::Treble;
    StackWeights stackWeights_;
};

}  // namespace melvanda
