/*
 * Turns what the session showed and judged into AnswerRecords, and maps staff notes to keyboard
 * keys, MIDI pitches and printable names. A single note's record settles its clef from the range
 * and its sounding alteration from the key text, then stores the pressed key as a key sound entry.
 * A stack's record stores its lowest note and its kind, root and inversion. Name lookups go
 * through answerOf, which moves the spellings that share a white key (E sharp, C flat and the
 * like) onto that key before the keyboard tables are asked. The sound names are built once and
 * cached.
 */
#include "progress/records.h"

#include <array>
#include <chrono>

#include "exercise/answer.h"
#include "exercise/note_selection.h"
#include "exercise/session.h"
#include "exercise/stack_selection.h"
#include "music/pitch.h"
#include "panel/panel.h"

namespace melvanda {

namespace {

// Gives the panel's view of a note (position, accidental, letter read in the note's clef), which
// answerOnKeyboard and expectedKey take.
NoteState answerOf(const StaffNote& note) {
    NoteState state;
    state.CurrentNote = static_cast<std::int16_t>(note.position);
    state.NoteAccidental = static_cast<std::int16_t>(note.alteration);
    state.NoteName = letterOfPosition(note.position, note.clef);
    // E sharp and H sharp are answered by the white key above, C flat and F flat by the one below.
    const char letter = state.NoteName;
    // Position numbers grow downward from the top line, so decrementing moves one step up the
    // staff: E sharp becomes a plain F and H sharp a plain C, and the accidental is cleared.
    if ((letter == 'E' || letter == 'H') && note.alteration == 1) {
        --state.CurrentNote;
        state.NoteAccidental = 0;
    } else if ((letter == 'C' || letter == 'F') && note.alteration == -1) {
        ++state.CurrentNote;
        state.NoteAccidental = 0;
    }
    return state;
}

// Built on the first call and kept for the program's life; a function-local static is initialised
// once, even with threads.
const std::array<std::string, SoundNameEntries>& soundNames() {
    static const std::array<std::string, SoundNameEntries> names = makeKeySoundNames();
    return names;
}

}  // namespace

std::string_view rangeName(int range) {
    if (range == OwnSetRange) {
        return "Egna toner";
    }
    // Any other number, including a negative one that is not OwnSetRange, is shown as "?".
    return range >= 0 && range < 4 ? RangeCaptions[static_cast<std::size_t>(range)] : "?";
}

// Any entry outside KeyEntries, typed (-1) among them, shows the stored typed text instead.
std::string_view KeySetting::shownText() const {
    return entry >= 0 && entry < static_cast<int>(KeyEntries.size())
               ? KeyEntries[static_cast<std::size_t>(entry)]
               : std::string_view(text);
}

// The whole text must equal an entry. Any other text, even one close to an entry, is kept whole as
// a typed setting.
KeySetting keySettingOf(std::string_view keyText) {
    for (std::size_t i = 0; i < KeyEntries.size(); ++i) {
        if (KeyEntries[i] == keyText) {
            return {static_cast<int>(i), {}};
        }
    }
    return {KeySetting::typed, std::string(keyText)};
}

StaffNote AnswerRecord::note() const {
    // A range's clef is derived from the range, so the stored clef field only counts for a set of
    // one's own (range -1).
    return {range >= 0 ? clefOfRange(range) : clef, position, alteration};
}

AnswerRecord makeAnswerRecord(std::int64_t whenMs, int range, std::string_view keyText,
                              const NoteChoice& choice, const ClickedKey& clicked, bool right,
                              std::int32_t timeMs, AnswerSource source, std::uint64_t set) {
    // The drawn accidental is the starting point. Unless the key draws random accidentals or a
    // natural sign stands, a letter that the key signature names takes the key's accidental
    // instead. For example, in a key whose letters hold F with accidental +1, an F drawn with no
    // sign is stored with alteration 1.
    const Clef clef = range >= 0 ? clefOfRange(range) : choice.clef;
    const Key key = keyFromText(keyText);
    const char letter = letterOfPosition(choice.drawnPosition, clef);
    int alteration = choice.drawnAccidental;
    if (key.kind != KeyKind::RandomAccidentals && !choice.naturalSign &&
        key.letters.find(letter) != std::string_view::npos) {
        alteration = key.accidental();
    }
    AnswerRecord record;
    record.whenMs = whenMs;
    record.timeMs = timeMs;
    record.range = static_cast<std::int8_t>(range);
    record.position = static_cast<std::int8_t>(choice.drawnPosition);
    record.alteration = static_cast<std::int8_t>(choice.naturalSign ? 0 : alteration);
    // The sign comes from what was drawn, not from the settled alteration, so a sharp that comes
    // only from the key signature is stored as None.
    record.sign = choice.naturalSign           ? DrawnSign::Natural
                  : choice.drawnAccidental < 0 ? DrawnSign::Flat
                  : choice.drawnAccidental > 0 ? DrawnSign::Sharp
                                               : DrawnSign::None;
    record.clef = clef;
    // The set code is kept only for range -1. Button records always store 0, which statistics use
    // to tell them apart.
    record.set = range >= 0 ? 0 : set;
    // A set's notes beyond the four octaves are off the keyboard of midiOf; the choice knows.
    record.midi =
        static_cast<std::int8_t>(range >= 0 ? midiOf(record.note()) : choice.pitch.midi());
    // The keys a set adds beyond the four octaves have no entry.
    const bool beyond = clicked.whiteKey < 1 || clicked.whiteKey > WhiteKeys ||
                        (clicked.blackKey != ClickedKey::noBlackKey &&
                         (clicked.blackKey < 1 || clicked.blackKey > WhiteKeys));
    const int entry = beyond ? -1 : soundEntryOf(clicked);
    record.answered = static_cast<std::int8_t>(midiKeyOfEntry(entry) < 0 ? -1 : entry);
    record.right = right;
    record.source = source;
    record.key = keySettingOf(keyText);
    return record;
}

// A single note (stackKind -1) has no stack. A stored inversion is passed on as it stands.
std::optional<Stack> AnswerRecord::stack() const {
    if (!isStack()) {
        return std::nullopt;
    }
    return Stack{
        static_cast<StackKind>(stackKind), {stackRoot, stackRootAlteration}, stackInversion};
}

// The inversion may equal inversionsOf(kind), so the bound is inclusive. The root's diatonic index
// is limited to -30..60.
bool validStack(int kind, int root, int alteration, int inversion) {
    return kind >= 0 && kind < StackKindCount && root >= -30 && root <= 60 && alteration >= -1 &&
           alteration <= 1 && inversion >= 0 &&
           inversion <= inversionsOf(static_cast<StackKind>(kind));
}

AnswerRecord makeStackRecord(std::int64_t whenMs, int range, std::string_view keyText,
                             const StackChoice& choice, Clef clef, int key, bool right,
                             std::int32_t timeMs, AnswerSource source, std::uint64_t set) {
    AnswerRecord record;
    record.whenMs = whenMs;
    record.timeMs = timeMs;
    record.range = static_cast<std::int8_t>(range);
    // choice.notes, signs and keys must not be empty, since their first elements give the stored
    // lowest note.
    const Pitch& lowest = choice.notes.front();
    record.position = static_cast<std::int8_t>(positionOfDiatonic(lowest.diatonic, clef));
    record.alteration = static_cast<std::int8_t>(lowest.alteration);
    switch (choice.signs.front()) {
        case Sign::Sharp:
            record.sign = DrawnSign::Sharp;
            break;
        case Sign::Flat:
            record.sign = DrawnSign::Flat;
            break;
        case Sign::Natural:
            record.sign = DrawnSign::Natural;
            break;
        // No sign leaves the record's default DrawnSign::None.
        case Sign::None:
            break;
    }
    record.midi = static_cast<std::int8_t>(choice.keys.front());
    // Only a key on the panel gets an entry. A key of -1, meaning right, and a key off the panel
    // both store -1.
    record.answered = static_cast<std::int8_t>(
        key >= 0 && isPanelMidiKey(key) ? soundEntryOf(keyOfMidiNote(key)) : -1);
    record.right = right;
    record.clef = clef;
    record.source = source;
    record.key = keySettingOf(keyText);
    record.set = range >= 0 ? 0 : set;
    record.stackKind = static_cast<std::int8_t>(choice.stack.kind);
    record.stackRoot = static_cast<std::int8_t>(choice.stack.root.diatonic);
    record.stackRootAlteration = static_cast<std::int8_t>(choice.stack.root.alteration);
    record.stackInversion = static_cast<std::int8_t>(choice.stack.inversion);
    return record;
}

// Returns -1 when the white key that the folded spelling lands on lies off the keyboard.
int soundEntryOfNote(const StaffNote& note) {
    const NoteState answer = answerOf(note);
    if (!answerOnKeyboard(answer, note.clef)) {
        return -1;
    }
    return soundEntryOf(expectedKey(answer, note.clef));
}

int midiOf(const StaffNote& note) {
    const int entry = soundEntryOfNote(note);
    // On the keyboard, the key's own MIDI number is used, so E sharp gives F's pitch.
    if (entry >= 0) {
        return midiKeyOfEntry(entry);
    }
    // Off the keyboard (C flat below its lowest key): one semitone below the white key.
    static constexpr std::array<int, 7> semitones{0, 2, 4, 5, 7, 9, 11};
    // w is the zero-based white key, and the octave is floored so that keys below the first land
    // in octave -1. With w = 0 and a flat this gives 36 + 0 - 1 = 35. With w = -1 the octave is
    // (-7) / 7 = -1 and the index is 6, giving 36 - 12 + 11 = 35.
    const int w = whiteKeyNumberOf(note.position, note.clef) - 1;
    const int octave = w >= 0 ? w / 7 : (w - 6) / 7;
    return 36 + 12 * octave + semitones[static_cast<std::size_t>(w - 7 * octave)] + note.alteration;
}

// An entry out of range, or one whose cached name is empty, reads as "-".
std::string_view soundNameOfEntry(int entry) {
    if (entry < 0 || entry >= SoundNameEntries ||
        soundNames()[static_cast<std::size_t>(entry)].empty()) {
        return "-";
    }
    return soundNames()[static_cast<std::size_t>(entry)];
}

std::string keyNameOfEntry(int entry, NameStyle style) {
    const int midi = midiKeyOfEntry(entry);
    if (midi < 0) {
        return "-";
    }
    const ClickedKey key = keyOfMidiNote(midi);
    const bool black = key.blackKey != ClickedKey::noBlackKey;
    // A black key is named as the sharp of the white key left of it, as the sound names are.
    const Pitch white{(black ? key.blackKey : key.whiteKey) - 1, 0};
    return noteNameInOctave(white.step(), black ? 1 : 0, white.octave(), style);
}

std::string spelledNameOf(const StaffNote& note, NameStyle style) {
    // The written alteration is kept as is, so E sharp stays E sharp here, unlike in midiOf.
    const Pitch written{whiteKeyNumberOf(note.position, note.clef) - 1, note.alteration};
    return noteNameInOctave(written.step(), note.alteration, written.octave(), style);
}

std::string panelNameOf(const StaffNote& note, NameStyle style) {
    const std::string spelled = spelledNameOf(note, style);
    // Off the keyboard there is no panel name, and the spelling is returned alone. The suffix
    // appears only when the two names differ.
    const int entry = soundEntryOfNote(note);
    if (entry < 0) {
        return spelled;
    }
    const std::string panel = keyNameOfEntry(entry, style);
    if (panel == spelled) {
        return spelled;
    }
    return panel + " (noterad " + spelled + ")";
}

std::int64_t nowUtcMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace melvanda
