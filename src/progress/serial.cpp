/*
 * Writes answer and exercise records as ';'-separated text lines and reads them back into a
 * ProgressStore. The prefix chooses the layout: "A1" for a clef-and-range answer, "A2" for a
 * set's, "A3" for a stack of either, and "E1" for an exercise. Decoding checks every number with
 * take against bounds per field and kind of line. It appends only once the whole line has passed,
 * so a rejected line leaves the store unchanged.
 */
#include "progress/serial.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "exercise/note_set.h"
#include "progress/store.h"

namespace melvanda {

namespace {

// The next ';'-separated number of `line`, which it leaves after the separator.
bool take(std::string_view& line, std::int64_t& value, std::int64_t lowest, std::int64_t highest) {
    // The field runs to the next ';', or to the end. from_chars must consume all of it, so an
    // empty field, a leading '+' or a space fails, as does a value outside lowest..highest.
    const auto end = line.find(';');
    const std::string_view field = line.substr(0, end);
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (result.ec != std::errc() || result.ptr != field.data() + field.size() || value < lowest ||
        value > highest) {
        return false;
    }
    // After a field with no ';' behind it, nothing is left. After a separator, the rest follows
    // it.
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    return true;
}

// Timestamps and set codes are bounded by ±2^53.
constexpr std::int64_t Big = std::int64_t{1} << 53;

}  // namespace

std::string encodeRecord(const AnswerRecord& a) {
    const bool set = a.range < 0;
    // A stack is "A3" even when it belongs to a set, so the "A2" layout holds only single notes.
    std::string line = a.isStack() ? "A3" : set ? "A2" : "A1";
    for (const std::int64_t v :
         std::array<std::int64_t, 11>{a.whenMs, a.timeMs, a.range, a.key.entry, a.position,
                                      a.alteration, static_cast<int>(a.sign), a.midi, a.answered,
                                      a.right ? 1 : 0, static_cast<int>(a.source)}) {
        line += ';';
        line += std::to_string(v);
    }
    if (set || a.isStack()) {
        // A stack of a range also writes its clef and a set code of 0, which stackBounds and the
        // decoder's code check expect.
        line += ';' + std::to_string(static_cast<int>(a.clef)) + ';' + std::to_string(a.set);
    }
    if (a.isStack()) {
        for (const int v : {a.stackKind, a.stackRoot, a.stackRootAlteration, a.stackInversion}) {
            line += ';' + std::to_string(v);
        }
    }
    // The closing ';' is always written, so the last number is separated even when no text
    // follows. The typed text is not escaped: the decoder takes everything left, so a ';' inside
    // it survives.
    line += ';';
    line += a.key.entry == KeySetting::typed ? a.key.text : std::string();
    return line;
}

std::string encodeRecord(const ExerciseRecord& e) {
    // For example, "E1;1700;12;3;45000" holds when, notes, wrong and time in milliseconds.
    return "E1;" + std::to_string(e.whenMs) + ';' + std::to_string(e.notes) + ';' +
           std::to_string(e.wrong) + ';' + std::to_string(e.timeMs);
}

bool decodeRecord(std::string_view line, ProgressStore& store) {
    std::array<std::int64_t, 11> v{};
    if (line.starts_with("E1;")) {
        line.remove_prefix(3);
        // All four numbers must be in bounds and must use up the line. If any check fails, nothing
        // is appended.
        const bool ok = take(line, v[0], -Big, Big) && take(line, v[1], 0, INT32_MAX) &&
                        take(line, v[2], 0, INT32_MAX) && take(line, v[3], 0, INT32_MAX) &&
                        line.empty();
        if (ok) {
            store.append(ExerciseRecord{v[0], static_cast<std::int32_t>(v[1]),
                                        static_cast<std::int32_t>(v[2]),
                                        static_cast<std::int32_t>(v[3])});
        }
        return ok;
    }
    const bool stack = line.starts_with("A3;");
    bool set = line.starts_with("A2;");
    // Only these prefixes are read. Any other line is refused before anything is parsed.
    if (!line.starts_with("A1;") && !set && !stack) {
        return false;
    }
    line.remove_prefix(3);
    // Each field with the values a MELVANDA writes; a set's answers reach four ledger lines
    // beyond the staff.
    static constexpr std::array<std::array<std::int64_t, 2>, 11> bounds{{
        {-Big, Big},
        {0, INT32_MAX},
        {0, 3},
        {KeySetting::typed, RandomAccidentalsEntry},
        {-3, 13},
        {-1, 1},
        {-1, 2},
        {0, 127},
        {-1, SoundNameEntries - 1},
        {0, 1},
        {0, 3},
    }};
    // A set's answers must have range -1 and may sit at positions -7..17.
    static constexpr std::array<std::array<std::int64_t, 2>, 11> setBounds = [] {
        auto b = bounds;
        b[2] = {-1, -1};
        b[4] = {-7, 17};
        return b;
    }();
    // A stack's: of a range or of a set, its key answered wrong or none.
    static constexpr std::array<std::array<std::int64_t, 2>, 11> stackBounds = [] {
        auto b = setBounds;
        b[2] = {-1, 3};
        return b;
    }();
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The layout of the line picks the bounds. Every field, the eleventh included, must be
        // followed by ';', because take alone would also accept a last field with no separator.
        const auto& field = stack ? stackBounds[i] : set ? setBounds[i] : bounds[i];
        // The last number ends at the separator before the typed text, which may be empty.
        if (line.find(';') == std::string_view::npos || !take(line, v[i], field[0], field[1])) {
            return false;
        }
    }
    std::int64_t clef = 0;
    std::int64_t code = 0;
    const auto next = [&line](std::int64_t& value, std::int64_t lowest, std::int64_t highest) {
        return line.find(';') != std::string_view::npos && take(line, value, lowest, highest);
    };
    // A stack of range -1 is checked as a set's: its code must be nonzero and known to
    // NoteSet::fromCode.
    set = set || (stack && v[2] < 0);
    // Clef 0..4. A set's code is 1..2^53 and must decode to a set. A stack of a range must have
    // code 0.
    if ((set || stack) && (!next(clef, 0, 4) || !next(code, set ? 1 : 0, set ? Big : 0) ||
                           (set && !NoteSet::fromCode(static_cast<std::uint64_t>(code))))) {
        return false;
    }
    std::array<std::int64_t, 4> chord{-1, 0, 0, 0};
    // The field bounds are loose checks, and validStack then narrows the inversion to the kind's
    // own count.
    if (stack && (!next(chord[0], 0, StackKindCount - 1) || !next(chord[1], -30, 60) ||
                  !next(chord[2], -1, 1) || !next(chord[3], 0, 3) ||
                  !validStack(static_cast<int>(chord[0]), static_cast<int>(chord[1]),
                              static_cast<int>(chord[2]), static_cast<int>(chord[3])))) {
        return false;
    }
    AnswerRecord a;
    a.whenMs = v[0];
    a.timeMs = static_cast<std::int32_t>(v[1]);
    a.range = static_cast<std::int8_t>(v[2]);
    a.key.entry = static_cast<int>(v[3]);
    a.position = static_cast<std::int8_t>(v[4]);
    a.alteration = static_cast<std::int8_t>(v[5]);
    a.sign = static_cast<DrawnSign>(v[6]);
    a.midi = static_cast<std::int8_t>(v[7]);
    a.answered = static_cast<std::int8_t>(v[8]);
    a.right = v[9] == 1;
    a.source = static_cast<AnswerSource>(v[10]);
    a.clef = static_cast<Clef>(clef);
    a.set = static_cast<std::uint64_t>(code);
    a.stackKind = static_cast<std::int8_t>(chord[0]);
    a.stackRoot = static_cast<std::int8_t>(chord[1]);
    a.stackRootAlteration = static_cast<std::int8_t>(chord[2]);
    a.stackInversion = static_cast<std::int8_t>(chord[3]);
    // Only a typed key may keep text after the last number. A list entry with anything left over
    // is refused.
    if (a.key.entry == KeySetting::typed) {
        a.key.text = std::string(line);
    } else if (!line.empty()) {
        return false;
    }
    store.append(a);
    return true;
}

}  // namespace melvanda
