/*
 * Recognises a key from its list text and gives the fixed names and pitches behind the staff and
 * the answer keys. keyFromText cuts the text to its first five code points with keyPrefix and
 * looks that prefix up in one table, which yields the key's kind, sign count and the letters its
 * signature alters. The sound-name table is built once on first lookup; midiKeyOfSoundName finds a
 * name's entry in it, and midiKeyOfEntry turns that entry into a MIDI key.
 */
#include "music/tables.h"

#include "music/pitch.h"

#include <array>

namespace melvanda {

namespace {

// One key of the list: the exact five-character prefix, its kind and how many letters of the sign
// order its signature takes.
struct KeyRule {
    std::string_view prefix;
    KeyKind kind;
    int signs;
};

// Sign order: sharps F C G D A E, flats H E A D G C.
constexpr std::string_view sharpOrder = "FCGDAE";
constexpr std::string_view flatOrder = "HEADGC";

// C major has no row, so it falls through to the default Key.
constexpr std::array<KeyRule, 13> rules{{
    {"Tillf", KeyKind::RandomAccidentals, 0},
    {"G-dur", KeyKind::Sharps, 1},
    {"D-dur", KeyKind::Sharps, 2},
    {"A-dur", KeyKind::Sharps, 3},
    {"E-dur", KeyKind::Sharps, 4},
    {"H-dur", KeyKind::Sharps, 5},
    {"F#-du", KeyKind::Sharps, 6},
    {"F-dur", KeyKind::Flats, 1},
    {"B-dur", KeyKind::Flats, 2},
    {"Eb-du", KeyKind::Flats, 3},
    {"Ab-du", KeyKind::Flats, 4},
    {"Db-du", KeyKind::Flats, 5},
    {"Gb-du", KeyKind::Flats, 6},
}};

}  // namespace

// Counts code points, not bytes, by skipping UTF-8 continuation bytes; an empty text gives an
// empty prefix.
std::string_view keyPrefix(std::string_view keyText) {
    std::size_t bytes = 0;
    for (int characters = 0; characters < 5 && bytes < keyText.size(); ++characters) {
        // Step over one UTF-8 sequence: a lead byte and its continuation bytes.
        ++bytes;
        while (bytes < keyText.size() &&
               (static_cast<unsigned char>(keyText[bytes]) & 0xC0) == 0x80) {
            ++bytes;
        }
    }
    return keyText.substr(0, bytes);
}

Key keyFromText(std::string_view keyText) {
    const std::string_view prefix = keyPrefix(keyText);
    for (const KeyRule& rule : rules) {
        if (rule.prefix == prefix) {
            // The signature's letters are the first `signs` of the order: "Eb-du" gives "HEA".
            const std::string_view order = rule.kind == KeyKind::Flats ? flatOrder : sharpOrder;
            return {rule.kind, rule.signs, rule.prefix,
                    order.substr(0, static_cast<std::size_t>(rule.signs))};
        }
    }
    return {};
}

// Treble position 1: diatonic 24, 24 mod 7 = 3, 'F'; the double modulo keeps low ledger positions
// in 0..6.
char letterOfPosition(int position, Clef clef) {
    // Position 1 is F in the treble clef and A in the bass clef; each step down is one letter
    // earlier in C D E F G A H.
    const int index = ((diatonicOfPosition(position, clef)) % 7 + 7) % 7;
    return NoteLetters[static_cast<std::size_t>(index)];
}

std::array<std::string, SoundNameEntries> makeKeySoundNames() {
    static constexpr std::array<std::string_view, 7> blackStems{"Ciss", "Diss", "", "Fiss",
                                                                "Giss", "Aiss", ""};
    std::array<std::string, SoundNameEntries> names{};
    // Entry 29 and the black entries right of E and H stay empty.
    for (int w = 0; w < WhiteKeys; ++w) {
        const auto letter = static_cast<std::size_t>(w % 7);
        const std::string octave = std::to_string(w / 7);
        names[static_cast<std::size_t>(w)] = std::string(1, NoteLetters[letter]) + octave;
        if (hasBlackKeyRightOf(w)) {
            names[static_cast<std::size_t>(FirstBlackKeyEntry + w)] =
                std::string(blackStems[letter]) + octave;
        }
    }
    return names;
}

int midiKeyOfEntry(int entry) {
    static constexpr std::array<int, 7> semitones{0, 2, 4, 5, 7, 9, 11};
    const bool black = entry >= FirstBlackKeyEntry;
    const int whiteKey = black ? entry - FirstBlackKeyEntry : entry;
    if (entry < 0 || whiteKey >= WhiteKeys || (black && !hasBlackKeyRightOf(whiteKey))) {
        return -1;
    }
    // Entry 58: black, white key 28, 36 + 48 + 0 + 1 = 85.
    return 36 + 12 * (whiteKey / 7) + semitones[static_cast<std::size_t>(whiteKey % 7)] +
           (black ? 1 : 0);
}

std::optional<int> midiKeyOfSoundName(std::string_view name) {
    static const std::array<std::string, SoundNameEntries> names = makeKeySoundNames();
    // Without this check an empty name would match an empty entry and return -1 as a pitch.
    if (name.empty()) {
        return std::nullopt;
    }
    for (int entry = 0; entry < SoundNameEntries; ++entry) {
        if (names[static_cast<std::size_t>(entry)] == name) {
            return midiKeyOfEntry(entry);
        }
    }
    return std::nullopt;
}

}  // namespace melvanda
