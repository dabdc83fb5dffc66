#include "progress/records.h"

#include <array>
#include <chrono>

#include "exercise/answer.h"
#include "exercise/note_selection.h"
#include "exercise/session.h"
#include "panel/panel.h"

namespace melvanda {

namespace {

NoteState answerOf(const StaffNote& note) {
    NoteState state;
    state.CurrentNote = static_cast<std::int16_t>(note.position);
    state.NoteAccidental = static_cast<std::int16_t>(note.alteration);
    state.NoteName = letterOfPosition(note.position, note.clef);
    // E sharp and H sharp are answered by the white key above, C flat and F flat by the one below.
    const char letter = state.NoteName;
    if ((letter == 'E' || letter == 'H') && note.alteration == 1) {
        --state.CurrentNote;
        state.NoteAccidental = 0;
    } else if ((letter == 'C' || letter == 'F') && note.alteration == -1) {
        ++state.CurrentNote;
        state.NoteAccidental = 0;
    }
    return state;
}

const std::array<std::string, SoundNameEntries>& soundNames() {
    static const std::array<std::string, SoundNameEntries> names = makeKeySoundNames();
    return names;
}

}  // namespace

std::string_view rangeName(int range) {
    return range >= 0 && range < 4 ? RangeCaptions[static_cast<std::size_t>(range)] : "?";
}

std::string_view KeySetting::shownText() const {
    return entry >= 0 && entry < static_cast<int>(KeyEntries.size())
               ? KeyEntries[static_cast<std::size_t>(entry)]
               : std::string_view(text);
}

KeySetting keySettingOf(std::string_view keyText) {
    for (std::size_t i = 0; i < KeyEntries.size(); ++i) {
        if (KeyEntries[i] == keyText) {
            return {static_cast<int>(i), {}};
        }
    }
    return {KeySetting::typed, std::string(keyText)};
}

StaffNote AnswerRecord::note() const {
    return {clefOfRange(range), position, alteration};
}

AnswerRecord makeAnswerRecord(std::int64_t whenMs, int range, std::string_view keyText,
                              const NoteChoice& choice, const ClickedKey& clicked, bool right,
                              std::int32_t timeMs, AnswerSource source) {
    const Clef clef = clefOfRange(range);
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
    record.sign = choice.naturalSign           ? DrawnSign::Natural
                  : choice.drawnAccidental < 0 ? DrawnSign::Flat
                  : choice.drawnAccidental > 0 ? DrawnSign::Sharp
                                               : DrawnSign::None;
    record.midi = static_cast<std::int8_t>(midiOf(record.note()));
    const int entry = soundEntryOf(clicked);
    record.answered = static_cast<std::int8_t>(midiKeyOfEntry(entry) < 0 ? -1 : entry);
    record.right = right;
    record.source = source;
    record.key = keySettingOf(keyText);
    return record;
}

int soundEntryOfNote(const StaffNote& note) {
    const NoteState answer = answerOf(note);
    if (!answerOnKeyboard(answer, note.clef)) {
        return -1;
    }
    return soundEntryOf(expectedKey(answer, note.clef));
}

int midiOf(const StaffNote& note) {
    const int entry = soundEntryOfNote(note);
    if (entry >= 0) {
        return midiKeyOfEntry(entry);
    }
    // Off the keyboard (C flat below its lowest key): one semitone below the white key.
    static constexpr std::array<int, 7> semitones{0, 2, 4, 5, 7, 9, 11};
    const int w = whiteKeyNumberOf(note.position, note.clef) - 1;
    const int octave = w >= 0 ? w / 7 : (w - 6) / 7;
    return 36 + 12 * octave + semitones[static_cast<std::size_t>(w - 7 * octave)] + note.alteration;
}

std::string_view soundNameOfEntry(int entry) {
    if (entry < 0 || entry >= SoundNameEntries ||
        soundNames()[static_cast<std::size_t>(entry)].empty()) {
        return "-";
    }
    return soundNames()[static_cast<std::size_t>(entry)];
}

std::string spelledNameOf(const StaffNote& note) {
    const char letter = letterOfPosition(note.position, note.clef);
    const int w = whiteKeyNumberOf(note.position, note.clef) - 1;
    const int octave = w >= 0 ? w / 7 : -1;
    std::string spelled(1, letter);
    if (note.alteration > 0) {
        spelled += "iss";
    } else if (note.alteration < 0) {
        spelled = letter == 'H'   ? "B"
                  : letter == 'E' ? "Ess"
                  : letter == 'A' ? "Ass"
                                  : spelled + "ess";
    }
    return spelled + std::to_string(octave);
}

std::string panelNameOf(const StaffNote& note) {
    const std::string spelled = spelledNameOf(note);
    const std::string_view panel = soundNameOfEntry(soundEntryOfNote(note));
    if (panel == "-") {
        return spelled;
    }
    if (panel == spelled) {
        return spelled;
    }
    return std::string(panel) + " (noterad " + spelled + ")";
}

std::int64_t nowUtcMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace melvanda
