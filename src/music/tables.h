#pragma once

// The program's fixed musical vocabulary: the key list, how a key text is recognised, the Swedish
// note names, the letters of the staff positions and the sound names of the answer keys.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace melvanda {

// The 14 entries of the key list, in list order.
inline constexpr std::array<std::string_view, 14> KeyEntries{
    "C-dur  A-moll",          "G-dur  E-moll  (1 #)",  "D-dur  H-moll  (2 #)",
    "A-dur  F#-moll  (3 #)",  "E-dur  C#-moll  (4 #)", "H-dur  G#-moll  (5 #)",
    "F#-dur  D#-moll  (6 #)", "F-dur  D-moll  (1 b)",  "B-dur  G-moll  (2 b)",
    "Eb-dur  C-moll  (3 b)",  "Ab-dur  F-moll  (4 b)", "Db-dur  B-moll  (5 b)",
    "Gb-dur  Eb-moll  (6 b)", "Tillfälliga förtecken",
};

enum class KeyKind { Natural, Sharps, Flats, RandomAccidentals };

struct Key {
    KeyKind kind = KeyKind::Natural;
    int signs = 0;             // signs in the key signature, 0..6
    std::string_view prefix;   // the matched prefix, empty for C major and unknown texts
    std::string_view letters;  // the letters the signature raises or lowers, in sign order
    int accidental() const { return kind == KeyKind::Sharps ? 1 : kind == KeyKind::Flats ? -1 : 0; }
};

// The first five characters (code points, not bytes) of a key text, or the whole text if shorter.
std::string_view keyPrefix(std::string_view keyText);

// The key in force for a key text: its first five characters compared exactly, with case, with
// the prefixes of the list. A text that matches none is C major.
Key keyFromText(std::string_view keyText);

// The clefs a staff can have. The clef-and-range buttons use the first two; a set of one's own any
// of them (see music/pitch.h for where each puts the notes).
enum class Clef : std::uint8_t { Treble, Bass, Alto, Tenor, TrebleOctaveLower };

// Staff positions an exercise draws from: the nine of the staff (1..9), or those and two ledger
// lines above and below (-3..13).
inline constexpr int SmallRangeSize = 9;
inline constexpr int LargeRangeSize = 17;

// The letters C D E F G A H, in order within an octave.
inline constexpr std::string_view NoteLetters = "CDEFGAH";

// The letter of a staff position (1 = top line, +1 per diatonic step down) in a clef.
char letterOfPosition(int position, Clef clef);

inline constexpr int WhiteKeys = 29;
inline constexpr int SoundNameEntries = 59;
// The entry of the black key right of white key w is FirstBlackKeyEntry + w.
inline constexpr int FirstBlackKeyEntry = 30;

// Entry w: white key w; entry 30 + w: the black key right of white key w; the rest empty.
std::array<std::string, SoundNameEntries> makeKeySoundNames();

// The MIDI key that sounds for an entry of the key sound names: "C0" (entry 0) is 36, "C2"
// (entry 14, middle C) is 60 and "Ciss4" (entry 58) is 85; -1 for an empty or unknown entry.
int midiKeyOfEntry(int entry);

// The MIDI key of a key sound name, "C0" to "Ciss4"; anything else has no pitch.
std::optional<int> midiKeyOfSoundName(std::string_view name);

// Whether the answer keyboard has a black key right of white key w (w mod 7 is 0, 1, 3, 4, 5).
constexpr bool hasBlackKeyRightOf(int whiteKey) {
    const int letter = ((whiteKey % 7) + 7) % 7;
    return letter != 2 && letter != 6;
}

}  // namespace melvanda
