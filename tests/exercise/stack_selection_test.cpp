// The stacks an exercise of intervals, triads and seventh chords asks, for every key of the key
// list and every range: in the range, on the keyboard, in the key, never the same twice in a row.

#include "exercise/stack_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "music/tables.h"
#include "support/doubles.h"

namespace melvanda {
namespace {

std::vector<int> span(int first, int last) {
    std::vector<int> v;
    for (int d = first; d <= last; ++d) {
        v.push_back(d);
    }
    return v;
}

// The four ranges as diatonic indices: treble index 25 - position, bass 13 - position.
struct RangeCase {
    const char* name;
    std::vector<int> range;
};
const std::vector<RangeCase> Ranges{
    {"treble small", span(16, 24)},
    {"treble large", span(12, 28)},
    {"bass small", span(4, 12)},
    {"bass large", span(0, 16)},
};

// Each key's scale written out (letter -> alteration) and the relative minor's raised seventh.
struct KeyCase {
    std::string_view text;
    std::map<char, int> altered;
    char leadingLetter;
    int leadingAlteration;
};
const std::vector<KeyCase> Keys{
    {"C-dur  A-moll", {}, 'G', 1},
    {"G-dur  E-moll  (1 #)", {{'F', 1}}, 'D', 1},
    {"D-dur  H-moll  (2 #)", {{'F', 1}, {'C', 1}}, 'A', 1},
    {"A-dur  F#-moll  (3 #)", {{'F', 1}, {'C', 1}, {'G', 1}}, 'E', 1},
    {"E-dur  C#-moll  (4 #)", {{'F', 1}, {'C', 1}, {'G', 1}, {'D', 1}}, 'H', 1},
    {"H-dur  G#-moll  (5 #)", {{'F', 1}, {'C', 1}, {'G', 1}, {'D', 1}, {'A', 1}}, 'F', 2},
    {"F#-dur  D#-moll  (6 #)",
     {{'F', 1}, {'C', 1}, {'G', 1}, {'D', 1}, {'A', 1}, {'E', 1}},
     'C',
     2},
    {"F-dur  D-moll  (1 b)", {{'H', -1}}, 'C', 1},
    {"B-dur  G-moll  (2 b)", {{'H', -1}, {'E', -1}}, 'F', 1},
    {"Eb-dur  C-moll  (3 b)", {{'H', -1}, {'E', -1}, {'A', -1}}, 'H', 0},
    {"Ab-dur  F-moll  (4 b)", {{'H', -1}, {'E', -1}, {'A', -1}, {'D', -1}}, 'E', 0},
    {"Db-dur  B-moll  (5 b)", {{'H', -1}, {'E', -1}, {'A', -1}, {'D', -1}, {'G', -1}}, 'A', 0},
    {"Gb-dur  Eb-moll  (6 b)",
     {{'H', -1}, {'E', -1}, {'A', -1}, {'D', -1}, {'G', -1}, {'C', -1}},
     'D',
     0},
    {"Tillfälliga förtecken", {}, 0, 0},
};

constexpr std::array<StackFamily, 3> Families{StackFamily::Interval, StackFamily::Triad,
                                              StackFamily::Seventh};

bool inKey(const KeyCase& key, const Pitch& p, bool chord) {
    if (key.text.starts_with("Tillf")) {
        return p.alteration >= -1 && p.alteration <= 1;
    }
    const char letter = NoteLetters[static_cast<std::size_t>(stepOf(p))];
    const auto found = key.altered.find(letter);
    const int scale = found == key.altered.end() ? 0 : found->second;
    return p.alteration == scale ||
           (chord && letter == key.leadingLetter && p.alteration == key.leadingAlteration);
}

// Every stack allowed, for every key, range and family: its notes in the range, on the keys
// 36..85, in the key, no letter twice with different signs; every kind the key has comes.
TEST(StackSelection, EveryStackAllowedIsInRangeOnTheKeyboardAndInKey) {
    for (const KeyCase& key : Keys) {
        for (const RangeCase& range : Ranges) {
            for (StackFamily family : Families) {
                const StackSettings settings{family, range.range, key.text, 36, 85};
                const std::vector<Stack> stacks = allowedStacks(settings);
                std::set<StackKind> kinds;
                for (const Stack& stack : stacks) {
                    kinds.insert(stack.kind);
                    EXPECT_EQ(familyOf(stack.kind), family);
                    const std::vector<Pitch> notes = notesOf(stack);
                    for (const Pitch& p : notes) {
                        SCOPED_TRACE(std::string(key.text) + ", " + range.name + ", " +
                                     stackName(stack, NameStyle::Swedish));
                        EXPECT_GE(p.diatonic, range.range.front());
                        EXPECT_LE(p.diatonic, range.range.back());
                        EXPECT_GE(midiOf(p), 36);
                        EXPECT_LE(midiOf(p), 85);
                        EXPECT_TRUE(inKey(key, p, family != StackFamily::Interval));
                        for (const Pitch& q : notes) {
                            EXPECT_TRUE(stepOf(p) != stepOf(q) || p.alteration == q.alteration);
                        }
                    }
                }
                // The raised seventh of G sharp and D sharp minor is a double sharp, which the
                // staff cannot draw: H and F sharp major have neither augmented triads nor
                // diminished sevenths. A small range leaves out the kinds that do not fit.
                const bool doubleSharp = key.leadingAlteration == 2;
                const std::size_t all =
                    kindsOf(family).size() - (doubleSharp && family != StackFamily::Interval);
                if (range.range.size() > 9) {
                    EXPECT_EQ(kinds.size(), all) << key.text << ", " << range.name;
                } else {
                    EXPECT_GE(kinds.size(), all - 2) << key.text << ", " << range.name;
                }
            }
        }
    }
}

// Drawn one after another: never the previous stack, always one allowed, every kind in turn.
TEST(StackSelection, DrawsNeverRepeatTheStackBefore) {
    SeededRandom random(31);
    for (const KeyCase& key : Keys) {
        for (const RangeCase& range : Ranges) {
            for (StackFamily family : Families) {
                const StackSettings settings{family, range.range, key.text, 36, 85};
                const std::vector<Stack> allowed = allowedStacks(settings);
                std::vector<Pitch> previous;
                std::set<StackKind> kinds;
                for (int i = 0; i < 15; ++i) {
                    const std::optional<StackChoice> choice =
                        chooseStack(random, settings, previous);
                    ASSERT_TRUE(choice.has_value());
                    EXPECT_NE(choice->notes, previous);
                    EXPECT_NE(std::find(allowed.begin(), allowed.end(), choice->stack),
                              allowed.end());
                    ASSERT_EQ(choice->keys.size(), choice->notes.size());
                    EXPECT_TRUE(std::is_sorted(choice->keys.begin(), choice->keys.end()));
                    kinds.insert(choice->stack.kind);
                    previous = choice->notes;
                }
                EXPECT_GE(kinds.size(), family == StackFamily::Interval ? 6U : 2U)
                    << key.text << ", " << range.name;
            }
        }
    }
}

TEST(StackSelection, ConsumesTwoNumbersAndSkipsThePreviousStack) {
    const StackSettings settings{StackFamily::Triad, span(16, 24), "C-dur  A-moll", 36, 85};
    ScriptedRandom random({0.0, 0.0});
    const std::optional<StackChoice> first = chooseStack(random, settings, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(random.drawn, 2U);
    // The lowest major triad in root position: E G# H, A minor's dominant.
    EXPECT_EQ(first->stack, (Stack{StackKind::MajorTriad, {16, 0}, 0}));
    EXPECT_EQ(first->signs, (std::vector<Sign>{Sign::None, Sign::Sharp, Sign::None}));
    random.setScript({0.0, 0.0});
    const std::optional<StackChoice> second = chooseStack(random, settings, first->notes);
    ASSERT_TRUE(second);
    EXPECT_NE(second->notes, first->notes);
    EXPECT_EQ(second->stack.kind, StackKind::MajorTriad);
    // A range of one position holds no interval.
    EXPECT_FALSE(chooseStack(random, {StackFamily::Interval, {14}, "C-dur", 36, 85}, {}));
    // Keys beyond the keyboard are never asked.
    for (const Stack& s : allowedStacks({StackFamily::Interval, span(12, 28), "Tillf", 60, 72})) {
        for (int key : std::vector<int>{midiOf(notesOf(s).front()), midiOf(notesOf(s).back())}) {
            EXPECT_TRUE(key >= 60 && key <= 72);
        }
    }
}

TEST(StackSelection, WeightsFavourKindsAndNotes) {
    const StackSettings settings{StackFamily::Seventh, span(12, 28), "G-dur  E-moll  (1 #)", 36,
                                 85};
    StackWeights weights;
    weights.kinds.fill(0.0);
    weights.kinds[static_cast<std::size_t>(StackKind::DiminishedSeventh)] = 1.0;
    // Only stacks with the raised seventh D sharp carry weight.
    weights.note = [](const Pitch& p) { return stepOf(p) == 1 && p.alteration == 1 ? 1.0 : 0.0; };
    SeededRandom random(5);
    std::vector<Pitch> previous;
    for (int i = 0; i < 30; ++i) {
        const std::optional<StackChoice> choice = chooseStack(random, settings, previous, &weights);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->stack.kind, StackKind::DiminishedSeventh);
        previous = choice->notes;
    }
}

TEST(StackSelection, SignsFollowTheKeySignature) {
    struct Row {
        Pitch note;
        std::string_view key;
        Sign sign;
    };
    for (const Row& row : {
             Row{{17, 1}, "G-dur", Sign::None},
             Row{{17, 0}, "G-dur", Sign::Natural},
             Row{{18, 1}, "G-dur", Sign::Sharp},
             Row{{20, -1}, "F-dur", Sign::None},
             Row{{20, 0}, "F-dur", Sign::Natural},
             Row{{17, 1}, "Tillfälliga förtecken", Sign::Sharp},
             Row{{17, -1}, "Tillfälliga förtecken", Sign::Flat},
             Row{{17, 0}, "Tillfälliga förtecken", Sign::None},
             Row{{19, 1}, "C-dur  A-moll", Sign::Sharp},
         }) {
        EXPECT_EQ(signInKey(row.note, row.key), row.sign) << row.key << " " << row.note.diatonic;
    }
}

}  // namespace
}  // namespace melvanda
