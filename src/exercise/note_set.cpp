// Sets of one's own: their presets, code, words and panel keys, and the choice of a note from
// one, with the key's signs as the ranges have them (see exercise/note_set.h).

#include "exercise/note_set.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "exercise/note_selection.h"
#include "exercise/session.h"
#include "services/random.h"

namespace melvanda {

namespace {

constexpr int StaffBits = SetPositions;
constexpr std::uint32_t AllPositions = (std::uint32_t{1} << StaffBits) - 1;

// The C's, F's and G's teachers hang the staff on: C and G of the great octave, C and F of the
// small one, middle C, G and C above it, the F on the treble clef's top line and the C two
// ledger lines above (diatonic indices).
constexpr std::array<int, 9> Landmarks{0, 4, 7, 10, 14, 18, 21, 24, 28};

// The staff a spot's pitch is read from: the octave-lower treble clef is written as the treble
// clef, and its landmarks, lines and spaces are the treble clef's.
Clef writtenClef(Clef clef) {
    return clef == Clef::TrebleOctaveLower ? Clef::Treble : clef;
}

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The white key (diatonic index) a sounding MIDI note lies on, or the white key left of it for
// a black key.
int whiteKeyOfMidi(int midi) {
    static constexpr std::array<int, 12> whiteOfSemitone{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    const int fromC0 = midi - 36;
    const int octave = floorDiv(fromC0, 12);
    return 7 * octave + whiteOfSemitone[static_cast<std::size_t>(fromC0 - 12 * octave)];
}

int rollSign(RandomSource& random) {
    return static_cast<int>(std::floor(3 * random.next() - 1));
}

NoteChoice buildChoice(const NoteSet& set, StaffSpot spot, const Key& key, int randomAccidental,
                       bool naturalRoll) {
    const Clef clef = clefOfStaff(set.clef, spot.staff);
    const char letter = letterOfPosition(spot.position, clef);
    const bool randomMode = key.kind == KeyKind::RandomAccidentals;
    const bool inSignature = !randomMode && key.letters.find(letter) != std::string_view::npos;
    NoteChoice choice;
    choice.drawnPosition = spot.position;
    choice.drawnAccidental = randomMode ? randomAccidental : 0;
    choice.naturalSign = inSignature && naturalRoll;
    const int sounding = randomMode                    ? randomAccidental
                         : inSignature && !naturalRoll ? key.accidental()
                                                       : 0;
    choice.staff = spot.staff;
    choice.clef = clef;
    choice.pitch = {diatonicOfPosition(spot.position, clef), sounding};
    choice.answer = answerOf(spot.position, sounding, clef);
    return choice;
}

}  // namespace

bool NoteSet::has(StaffSpot spot) const {
    if (spot.staff < 0 || spot.staff >= staffCount(clef) || spot.position < LowestSetPosition ||
        spot.position > HighestSetPosition) {
        return false;
    }
    return (staves[static_cast<std::size_t>(spot.staff)] >> (spot.position - LowestSetPosition) &
            1U) != 0;
}

void NoteSet::put(StaffSpot spot, bool in) {
    if (spot.staff < 0 || spot.staff >= staffCount(clef) || spot.position < LowestSetPosition ||
        spot.position > HighestSetPosition) {
        return;
    }
    const std::uint32_t bit = std::uint32_t{1} << (spot.position - LowestSetPosition);
    std::uint32_t& staff = staves[static_cast<std::size_t>(spot.staff)];
    staff = in ? staff | bit : staff & ~bit;
}

int NoteSet::size() const {
    return std::popcount(staves[0]) + std::popcount(staves[1]);
}

std::uint64_t NoteSet::code() const {
    // The clef counts from 1, so that no set's number is 0; 53 bits at most, which a number of
    // the page's script holds exactly.
    return std::uint64_t{staves[0]} | std::uint64_t{staves[1]} << StaffBits |
           std::uint64_t{static_cast<std::uint8_t>(clef) + 1U} << (2 * StaffBits);
}

std::optional<NoteSet> NoteSet::fromCode(std::uint64_t code) {
    const std::uint64_t clefNumber = code >> (2 * StaffBits);
    if (clefNumber < 1 || clefNumber > ClefChoices) {
        return std::nullopt;
    }
    NoteSet set;
    set.clef = static_cast<ClefChoice>(clefNumber - 1);
    set.staves[0] = static_cast<std::uint32_t>(code & AllPositions);
    set.staves[1] = static_cast<std::uint32_t>(code >> StaffBits & AllPositions);
    if (set.empty() || (staffCount(set.clef) == 1 && set.staves[1] != 0)) {
        return std::nullopt;
    }
    return set;
}

std::string_view presetCaption(int preset) {
    static constexpr std::array<std::string_view, Presets - 4> own{"Landmärken", "Bara linjer",
                                                                   "Bara mellanrum", "Hjälplinjer"};
    return preset < 4 ? RangeCaptions[static_cast<std::size_t>(preset)]
                      : own[static_cast<std::size_t>(preset - 4)];
}

NoteSet presetSet(int preset, ClefChoice clef) {
    NoteSet set;
    if (preset < 4) {
        set.clef = clefOfRange(preset) == Clef::Treble ? ClefChoice::Treble : ClefChoice::Bass;
        const bool small = isSmallRange(preset);
        for (int p = small ? 1 : -3; p <= (small ? 9 : 13); ++p) {
            set.put({0, p}, true);
        }
        return set;
    }
    set.clef = clef;
    for (int staff = 0; staff < staffCount(clef); ++staff) {
        const Clef written = writtenClef(clefOfStaff(clef, staff));
        for (int p = LowestSetPosition; p <= HighestSetPosition; ++p) {
            const bool line = p % 2 != 0;
            const bool onStaff = p >= 1 && p <= 9;
            bool in = false;
            switch (preset) {
                case LandmarksPreset:
                    // Within two ledger lines, where a landmark is read off its own staff.
                    in = p >= -3 && p <= 13 &&
                         std::find(Landmarks.begin(), Landmarks.end(),
                                   diatonicOfPosition(p, written)) != Landmarks.end();
                    break;
                case LandmarksPreset + 1:
                    in = onStaff && line;
                    break;
                case LandmarksPreset + 2:
                    in = onStaff && !line;
                    break;
                default:
                    in = !onStaff && line;
                    break;
            }
            set.put({staff, p}, in);
        }
    }
    return set;
}

std::optional<int> rangeOfSet(const NoteSet& set) {
    for (int range = 0; range < 4; ++range) {
        if (presetSet(range, set.clef) == set) {
            return range;
        }
    }
    return std::nullopt;
}

Pitch pitchOf(ClefChoice clef, StaffSpot spot) {
    return {diatonicOfPosition(spot.position, clefOfStaff(clef, spot.staff)), 0};
}

std::string describeSet(const NoteSet& set, NameStyle style) {
    const std::string where = set.clef == ClefChoice::Grand
                                  ? std::string("ackolad")
                                  : std::string(clefNoun(clefOfStaff(set.clef, 0)));
    for (int preset = 0; preset < Presets; ++preset) {
        if (presetSet(preset, set.clef) == set) {
            // The ranges' captions name their clef.
            return std::string(presetCaption(preset)) + (preset < 4 ? "" : " i " + where);
        }
    }
    // The grand staff may hold a pitch on both staves; it is named once.
    std::vector<int> pitches;
    set.forEach([&](StaffSpot spot) { pitches.push_back(pitchOf(set.clef, spot).diatonic); });
    std::sort(pitches.begin(), pitches.end());
    pitches.erase(std::unique(pitches.begin(), pitches.end()), pitches.end());
    const auto name = [style](int diatonic) {
        const Pitch p{diatonic, 0};
        return noteNameInOctave(p.step(), 0, p.octave(), style);
    };
    std::string text = "Egna toner i " + where + ":";
    if (pitches.size() > 10) {
        return text + " " + std::to_string(pitches.size()) + " toner från " +
               name(pitches.front()) + " till " + name(pitches.back());
    }
    for (const int diatonic : pitches) {
        text += ' ';
        text += name(diatonic);
    }
    return text;
}

PanelKeys panelKeysOf(const NoteSet& set) {
    // Whole octaves from a C to a C hold every natural of the set, and every sharp and flat of
    // them but the flat of the lowest C, which is never asked (as on the ranges' panel).
    int lowest = StandardPanelKeys.first;
    int highest = StandardPanelKeys.last;
    set.forEach([&](StaffSpot spot) {
        lowest = std::min(lowest, pitchOf(set.clef, spot).diatonic);
        highest = std::max(highest, pitchOf(set.clef, spot).diatonic);
    });
    return {7 * floorDiv(lowest, 7), 7 * floorDiv(highest + 6, 7)};
}

namespace {

bool onPanel(const NoteChoice& choice, const PanelKeys& keys) {
    return whiteKeyOfMidi(choice.pitch.midi()) >= keys.first;
}

}  // namespace

NoteChoice chooseFromSet(RandomSource& random, StaffSpot previous, const NoteSet& set,
                         std::string_view keyText, const NoteWeights* weights) {
    std::vector<StaffSpot> spots;
    set.forEach([&](StaffSpot spot) {
        if (spot != previous || set.size() == 1) {
            spots.push_back(spot);
        }
    });
    const Key key = keyFromText(keyText);
    const bool randomMode = key.kind == KeyKind::RandomAccidentals;
    const PanelKeys keys = panelKeysOf(set);
    if (weights == nullptr) {
        const auto count = static_cast<int>(spots.size());
        NoteChoice choice;
        // A note off the panel (the lowest C flattened) is drawn again from the start.
        do {
            const int i =
                std::clamp(static_cast<int>(std::floor(count * random.next())), 0, count - 1);
            const int sign = rollSign(random);
            choice = buildChoice(set, spots[static_cast<std::size_t>(i)], key,
                                 randomMode ? sign : 0, !randomMode && sign == 1);
        } while (!onPanel(choice, keys));
        return choice;
    }
    struct Candidate {
        NoteChoice choice;
        double weight;
    };
    std::vector<Candidate> candidates;
    double total = 0;
    const auto consider = [&](const NoteChoice& choice, double share) {
        const double weight =
            share * weights->of(choice.staff, choice.drawnPosition, choice.pitch.alteration);
        if (weight > 0 && onPanel(choice, keys)) {
            candidates.push_back({choice, weight});
            total += weight;
        }
    };
    for (const StaffSpot spot : spots) {
        const char letter = letterOfPosition(spot.position, clefOfStaff(set.clef, spot.staff));
        if (randomMode) {
            for (int sign = -1; sign <= 1; ++sign) {
                consider(buildChoice(set, spot, key, sign, false), 1.0 / 3);
            }
        } else if (key.letters.find(letter) != std::string_view::npos) {
            consider(buildChoice(set, spot, key, 0, false), 2.0 / 3);
            consider(buildChoice(set, spot, key, 0, true), 1.0 / 3);
        } else {
            consider(buildChoice(set, spot, key, 0, false), 1.0);
        }
    }
    if (candidates.empty()) {
        return chooseFromSet(random, previous, set, keyText, nullptr);
    }
    double r = random.next() * total;
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        if (r < candidates[i].weight) {
            return candidates[i].choice;
        }
        r -= candidates[i].weight;
    }
    return candidates.back().choice;
}

}  // namespace melvanda
