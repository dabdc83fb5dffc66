#pragma once

// What is kept of the pupil's practice: every answer and every finished exercise, in records
// small enough to keep a million of them in memory, and the notes they are about.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exercise/answer_source.h"
#include "music/chords.h"
#include "music/note_names.h"
#include "music/tables.h"

namespace melvanda {

struct ClickedKey;
struct NoteChoice;
struct StackChoice;

// The clef-and-range buttons, 0..3, as the window labels them.
std::string_view rangeName(int range);

// The key an exercise was in: an entry of the key list (the last one is random accidentals), or
// a text the pupil typed, which counts by its first five characters as the list's do.
struct KeySetting {
    static constexpr int typed = -1;
    int entry = 0;     // index into KeyEntries, or typed
    std::string text;  // the typed text; empty for an entry of the list
    std::string_view shownText() const;
    friend bool operator==(const KeySetting&, const KeySetting&) = default;
};
inline constexpr int RandomAccidentalsEntry = static_cast<int>(KeyEntries.size()) - 1;

// The setting of a key text: the list entry it is, or a typed text.
KeySetting keySettingOf(std::string_view keyText);

// A note as the pupil reads it: the clef, the staff position (1 = top line, -3..13) and how the
// letter sounds altered, -1 flat, 0 natural, +1 sharp (the key signature's sign counts; a
// natural sign makes it 0). E sharp is not F: it is read differently, though the same key
// answers both.
struct StaffNote {
    Clef clef = Clef::Treble;
    int position = 1;
    int alteration = 0;
    friend bool operator==(const StaffNote&, const StaffNote&) = default;
};

// The sign drawn beside the head: none, flat, sharp, or a natural that cancels the key signature.
enum class DrawnSign : std::int8_t { None = 0, Flat = -1, Sharp = 1, Natural = 2 };

// One answer: the pupil pressed a key while a note stood on the staff.
struct AnswerRecord {
    std::int64_t whenMs = 0;  // UTC, milliseconds since 1970
    std::int32_t timeMs = 0;  // from the note appearing on the staff to this answer
    std::int8_t range = 0;    // the clef-and-range button, 0..3, or -1 for a set of one's own
    std::int8_t position = 0;
    std::int8_t alteration = 0;
    DrawnSign sign = DrawnSign::None;
    std::int8_t midi = 0;      // the pitch of the key that answers the note
    std::int8_t answered = 0;  // the key pressed, as an entry of the key sound names; -1 none
    bool right = false;
    // A set of one's own: the clef of the staff the note stood on (the grand staff's treble or
    // bass clef), and the set's code (NoteSet::code; 0 for the clef-and-range buttons, whose
    // range tells the clef).
    Clef clef = Clef::Treble;
    AnswerSource source = AnswerSource::Mouse;
    KeySetting key;
    std::uint64_t set = 0;
    // A stack of notes read at once (an interval or a chord) rather than one note: its kind
    // (StackKind), its root (a diatonic index and an alteration) and which chord tone is in the
    // bass, from which notesOf gives its notes; -1 for a single note. The fields above then tell
    // the stack's lowest note, and `answered` the key that made it wrong (-1 when it was right).
    std::int8_t stackKind = -1;
    std::int8_t stackRoot = 0;
    std::int8_t stackRootAlteration = 0;
    std::int8_t stackInversion = 0;

    StaffNote note() const;
    bool isStack() const { return stackKind >= 0; }
    std::optional<Stack> stack() const;
    friend bool operator==(const AnswerRecord&, const AnswerRecord&) = default;
};

// One exercise that ran to its result.
struct ExerciseRecord {
    std::int64_t whenMs = 0;  // UTC, when the result was shown
    std::int32_t notes = 0;
    std::int32_t wrong = 0;
    std::int32_t timeMs = 0;
    friend bool operator==(const ExerciseRecord&, const ExerciseRecord&) = default;
};

// The record of an answer judged by the session: `choice` is the note on the staff (what
// chooseNote or Rita_Not returned, or chooseFromSet for the set of code `set`, range -1),
// `clicked` the key pressed.
AnswerRecord makeAnswerRecord(std::int64_t whenMs, int range, std::string_view keyText,
                              const NoteChoice& choice, const ClickedKey& clicked, bool right,
                              std::int32_t timeMs, AnswerSource source, std::uint64_t set = 0);

// The record of a stack answered: `choice` is the stack on the staff, its lowest note on a staff
// of `clef`; `key` the MIDI key that made it wrong, -1 for none.
AnswerRecord makeStackRecord(std::int64_t whenMs, int range, std::string_view keyText,
                             const StackChoice& choice, Clef clef, int key, bool right,
                             std::int32_t timeMs, AnswerSource source, std::uint64_t set = 0);
// Whether the fields of a stack could be a stack's.
bool validStack(int kind, int root, int alteration, int inversion);

// The MIDI pitch of a note (E sharp sounds F).
int midiOf(const StaffNote& note);
// The entry of the key sound names of the key that answers `note`, or -1 off the keyboard.
int soundEntryOfNote(const StaffNote& note);
// The note's name as it is written on the staff, in its key: "Ass1", "Eiss3", "B1" (in `style`).
std::string spelledNameOf(const StaffNote& note, NameStyle style = NameStyle::Swedish);
// The note's name as the answer panel names its key ("Fiss2"), with its own spelling after it
// where that differs ("Aiss1 (noterad B1)"), in the names of `style`.
std::string panelNameOf(const StaffNote& note, NameStyle style = NameStyle::Swedish);
// The name of the key of a key sound entry in the names of `style` ("C2", "C4", "do2"), or "-".
std::string keyNameOfEntry(int entry, NameStyle style);
// The name of a key sound entry ("C2"), or "-" for none.
std::string_view soundNameOfEntry(int entry);

// The time now, UTC milliseconds since 1970.
std::int64_t nowUtcMs();

}  // namespace melvanda
