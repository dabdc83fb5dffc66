#pragma once

// A set of notes of one's own ("Inställningar > Välj toner…"): the clef, or the grand staff, and
// the staff positions the pupil has chosen on each staff, from four ledger lines above the staff
// to four below. The presets teachers start from, the set's short code (which every kept answer
// carries, so that the statistics and the weights of hard notes can tell sets apart), the words
// that name it, the keys of the answer panel it needs, and the choice of each exercise note from
// it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "music/note_names.h"
#include "music/pitch.h"
#include "panel/panel.h"

namespace melvanda {

class RandomSource;
struct NoteChoice;
struct NoteWeights;

inline constexpr int LowestSetPosition = -7;   // the fourth ledger line above the staff
inline constexpr int HighestSetPosition = 17;  // the fourth ledger line below
inline constexpr int SetPositions = HighestSetPosition - LowestSetPosition + 1;

// A place on a staff: the staff (0 the upper or only one, 1 the grand staff's lower) and the
// position on it (1 = the top line, +1 per step down).
struct StaffSpot {
    int staff = 0;
    int position = 1;
    friend bool operator==(const StaffSpot&, const StaffSpot&) = default;
};

struct NoteSet {
    ClefChoice clef = ClefChoice::Treble;
    // Per staff, bit (position - LowestSetPosition) for each position in the set.
    std::array<std::uint32_t, 2> staves{};

    bool has(StaffSpot spot) const;
    // Puts the spot in or out of the set; spots off the clef's staves are left alone.
    void put(StaffSpot spot, bool in);
    int size() const;
    bool empty() const { return size() == 0; }
    // The set's spots, upper staff first, each staff from the top down.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (int staff = 0; staff < staffCount(clef); ++staff) {
            for (int p = LowestSetPosition; p <= HighestSetPosition; ++p) {
                if (has({staff, p})) {
                    visit(StaffSpot{staff, p});
                }
            }
        }
    }
    // A number that tells sets apart, never 0 (which the kept answers use for "no set"), and
    // the set it stands for; nothing for a number no set gives.
    std::uint64_t code() const;
    static std::optional<NoteSet> fromCode(std::uint64_t code);
    friend bool operator==(const NoteSet&, const NoteSet&) = default;
};

// The presets of the dialog: the four ranges of the clef-and-range buttons (with their clefs),
// then the landmarks, only lines, only spaces and only ledger lines of the clef chosen.
inline constexpr int Presets = 8;
inline constexpr int LandmarksPreset = 4;
std::string_view presetCaption(int preset);
NoteSet presetSet(int preset, ClefChoice clef);
// The clef-and-range button (0..3) whose range the set is, if it is one.
std::optional<int> rangeOfSet(const NoteSet& set);

// The pitch a spot sounds at, unaltered.
Pitch pitchOf(ClefChoice clef, StaffSpot spot);

// "Landmärken i altklav", or "Egna toner i ackolad: C1 F1 G1 C2" with the notes named in
// `style` (many notes by their count, the lowest and the highest).
std::string describeSet(const NoteSet& set, NameStyle style);

// The white keys the answer panel shows for a set: the four octaves and the top C of the
// clef-and-range buttons, and whole octaves more below or above where the set asks for notes
// there, flat or sharp included.
PanelKeys panelKeysOf(const NoteSet& set);

// The next note of a set: a spot other than `previous` (unless the set has only that one), with
// the accidental the key gives it as chooseNote gives it to a range (one random number for the
// spot, one for the sign); with `weights`, each note the rules allow is drawn with its normal
// chance times its weight, from one random number. `set` must not be empty.
NoteChoice chooseFromSet(RandomSource& random, StaffSpot previous, const NoteSet& set,
                         std::string_view keyText, const NoteWeights* weights = nullptr);

}  // namespace melvanda
