// Exact geometry of the staff, the key signatures, the sharp, flat and natural signs and the
// note heads, as recorded in twips by the recording surface.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "staff/staff.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

// A recorded line reduced to its two ends and pen width; the defaulted equality makes EXPECT_EQ on
// whole vectors exact, pen width included.
struct Stroke {
    Point a;
    Point b;
    int width = 0;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

// Lets gtest print a mismatched stroke as coordinates and pen rather than raw bytes.
std::ostream& operator<<(std::ostream& os, const Stroke& s) {
    return os << "(" << s.a.x << ", " << s.a.y << ")-(" << s.b.x << ", " << s.b.y << ") pen "
              << s.width;
}

// Keeps only Line ops, in recorded order, dropping clears and ellipses; it also checks each line's
// colour as it goes, so a wrong colour fails the test even when the geometry matches.
std::vector<Stroke> strokesOf(const std::vector<DrawOp>& ops) {
    std::vector<Stroke> strokes;
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Line) {
            EXPECT_EQ(op.colour, (Rgb{0, 0, 255})) << "every staff stroke is light blue";
            strokes.push_back({op.a, op.b, op.width});
        }
    }
    return strokes;
}

// Adds (to - from) to both ends of every stroke and keeps the width; for example, a sharp moved
// from (5700, 1000) to (6030, 1600) shifts by (330, 600), so its first upright starts at (5960,
// 1220).
std::vector<Stroke> translated(const std::vector<Stroke>& shape, Point from, Point to) {
    std::vector<Stroke> moved;
    for (const Stroke& s : shape) {
        moved.push_back({{s.a.x - from.x + to.x, s.a.y - from.y + to.y},
                         {s.b.x - from.x + to.x, s.b.y - from.y + to.y},
                         s.width});
    }
    return moved;
}

// The sharp at (5700, 1000) and the flat at (5700, 1800), stroke by stroke, as an engraver's
// template: every other sign is the same shape moved to its anchor.
const std::vector<Stroke> sharpAt5700_1000{
    {{5630, 620}, {5630, 1420}, 3},
    {{5770, 580}, {5770, 1380}, 3},
    {{5580, 1240}, {5820, 1160}, 5},
    {{5580, 840}, {5820, 760}, 5},
};
// Relative to its anchor (x, y) the flat is a stem from y - 500 to y + 200 and a bowl of eight
// chained segments. The bowl leaves the stem at (x, y - 70) and returns to it at (x, y + 160).
const std::vector<Stroke> flatAt5700_1800{
    {{5700, 1300}, {5700, 2000}, 3}, {{5700, 1730}, {5800, 1630}, 3},
    {{5800, 1630}, {5900, 1600}, 3}, {{5900, 1600}, {6000, 1630}, 3},
    {{6000, 1630}, {6030, 1710}, 3}, {{6030, 1710}, {6000, 1790}, 3},
    {{6000, 1790}, {5900, 1880}, 3}, {{5900, 1880}, {5800, 1930}, 3},
    {{5800, 1930}, {5700, 1960}, 3},
};

// Relative to its anchor the sharp has uprights at x - 70 and x + 70 and bars whose left ends sit
// at y - 160 and y + 240, each rising 80 to the right.
std::vector<Stroke> sharpAt(double x, double y) {
    return translated(sharpAt5700_1000, {5700, 1000}, {x, y});
}
std::vector<Stroke> flatAt(double x, double y) {
    return translated(flatAt5700_1800, {5700, 1800}, {x, y});
}

const std::vector<Stroke> staffLines{
    {{4000, 1000}, {11000, 1000}, 4}, {{4000, 1400}, {11000, 1400}, 4},
    {{4000, 1800}, {11000, 1800}, 4}, {{4000, 2200}, {11000, 2200}, 4},
    {{4000, 2600}, {11000, 2600}, 4},
};

TEST(AccidentalSigns, SharpAtTheTopLineIsExact) {
    RecordingSurface window;
    Staff staff(window);
    staff.Rita_Kors_förtecken(5700, 1000);
    EXPECT_EQ(strokesOf(window.ops()), sharpAt5700_1000);
}

TEST(AccidentalSigns, FlatOnTheMiddleLineIsExact) {
    RecordingSurface window;
    Staff staff(window);
    staff.Rita_b_Förtecken(5700, 1800);
    EXPECT_EQ(strokesOf(window.ops()), flatAt5700_1800);
    // The bowl is one connected stroke: it ends on the stem where the next line would go on.
    EXPECT_EQ(window.currentX(), 5700);
    EXPECT_EQ(window.currentY(), 1960);
}

// The natural is pushed right by 150 plus the key signature's count times its spacing. With two
// sharps that gives 5000 + 150 + 2 * 330 = 5810, and the uprights stand at 5810 - 90 = 5720 and
// 5810 + 90 = 5900.
TEST(AccidentalSigns, NaturalStandsPastTheKeySignature) {
    RecordingSurface window;
    Staff staff(window);
    staff.Rita_Notrader_Förtecken("D-dur  H-moll  (2 #)", Clef::Treble);
    // Drops the staff's ops, so only the natural's strokes are compared.
    window.forget();
    staff.Rita_Återställningstecken(5000, 2000);
    const std::vector<Stroke> expected{
        {{5720, 1620}, {5720, 2190}, 3},
        {{5900, 1810}, {5900, 2380}, 3},
        {{5720, 2190}, {5900, 2110}, 5},
        {{5720, 1890}, {5900, 1810}, 5},
    };
    EXPECT_EQ(strokesOf(window.ops()), expected);
}

TEST(AccidentalSigns, NaturalWithoutKeySignatureStands150Right) {
    // Before any staff is drawn both key-signature values are zero; after a key of C the count
    // is zero and the spacing 330: either way only the fixed 150 remains.
    for (bool staffDrawn : {false, true}) {
        RecordingSurface window;
        Staff staff(window);
        if (staffDrawn) {
            staff.Rita_Notrader_Förtecken("C-dur  A-moll", Clef::Treble);
            window.forget();
        }
        // Only the fixed 150 applies, so 6200 + 150 = 6350 and the uprights stand at 6350 - 90 =
        // 6260 and 6350 + 90 = 6440; the left one spans y - 380 to y + 190.
        staff.Rita_Återställningstecken(6200, 1000);
        const std::vector<Stroke> strokes = strokesOf(window.ops());
        // Asserted first, so a short result stops the test instead of indexing past the end.
        ASSERT_EQ(strokes.size(), 4U);
        EXPECT_EQ(strokes[0], (Stroke{{6260, 620}, {6260, 1190}, 3}));
        EXPECT_EQ(strokes[1], (Stroke{{6440, 810}, {6440, 1380}, 3}));
        EXPECT_EQ(strokes[2], (Stroke{{6260, 1190}, {6440, 1110}, 5}));
        EXPECT_EQ(strokes[3], (Stroke{{6260, 890}, {6440, 810}, 5}));
    }
}

// Whatever width was set before, each sign drawing ends with pen 5.
TEST(AccidentalSigns, EverySignLeavesPenWidthFive) {
    RecordingSurface window;
    Staff staff(window);
    window.setDrawWidth(1);
    staff.Rita_b_Förtecken(5700, 1800);
    EXPECT_EQ(window.drawWidth(), 5);
    window.setDrawWidth(2);
    staff.Rita_Kors_förtecken(5700, 1000);
    EXPECT_EQ(window.drawWidth(), 5);
    window.setDrawWidth(3);
    staff.Rita_Återställningstecken(5000, 2000);
    EXPECT_EQ(window.drawWidth(), 5);
}

// Part of the key table: the prefix, the kind and the number of signs of every list entry.
struct KeyCase {
    // The whole list entry; the staff decides the key from its first five characters only.
    const char* text;
    bool sharps;
    int count;
};
// Fourteen entries; the two with zero signs draw only the staff lines, whatever their sharps flag
// says.
const std::array<KeyCase, 14> keyList{{
    {"C-dur  A-moll", true, 0},
    {"G-dur  E-moll  (1 #)", true, 1},
    {"D-dur  H-moll  (2 #)", true, 2},
    {"A-dur  F#-moll  (3 #)", true, 3},
    {"E-dur  C#-moll  (4 #)", true, 4},
    {"H-dur  G#-moll  (5 #)", true, 5},
    {"F#-dur  D#-moll  (6 #)", true, 6},
    {"F-dur  D-moll  (1 b)", false, 1},
    {"B-dur  G-moll  (2 b)", false, 2},
    {"Eb-dur  C-moll  (3 b)", false, 3},
    {"Ab-dur  F-moll  (4 b)", false, 4},
    {"Db-dur  B-moll  (5 b)", false, 5},
    {"Gb-dur  Eb-moll  (6 b)", false, 6},
    {"Tillfälliga förtecken", true, 0},
}};

// Anchor y of sign k: sharps F C G D A E, flats H E A D G C.
constexpr std::array<double, 6> sharpTrebleY{1000, 1600, 800, 1400, 2000, 1200};
// Each bass sharp sits 400 below its treble counterpart.
constexpr std::array<double, 6> sharpBassY{1400, 2000, 1200, 1800, 2400, 1600};
// Each bass flat sits 400 below its treble counterpart, except the fifth, which is at 1200 rather
// than 2600.
constexpr std::array<double, 6> flatTrebleY{1800, 1200, 2000, 1400, 2200, 1600};
constexpr std::array<double, 6> flatBassY{2200, 1600, 2400, 1800, 1200, 2000};
// Columns step by 330 from 5700, the same as KeySignatureSpacing.
constexpr std::array<double, 6> signX{5700, 6030, 6360, 6690, 7020, 7350};

TEST(KeySignature, EveryKeyInBothClefsDrawsItsSignsAtTheirAnchors) {
    for (const KeyCase& key : keyList) {
        for (Clef clef : {Clef::Treble, Clef::Bass}) {
            SCOPED_TRACE(std::string(key.text) + (clef == Clef::Treble ? " treble" : " bass"));
            RecordingSurface window;
            Staff staff(window);
            staff.Rita_Notrader_Förtecken(key.text, clef);
            std::vector<Stroke> expected = staffLines;
            // Picks the anchor column of y values by sign kind and clef; x comes from signX for
            // both.
            const auto& ys = key.sharps ? (clef == Clef::Treble ? sharpTrebleY : sharpBassY)
                                        : (clef == Clef::Treble ? flatTrebleY : flatBassY);
            // With a count of 0 the expectation is the staff lines alone.
            for (int k = 0; k < key.count; ++k) {
                const auto i = static_cast<std::size_t>(k);
                const auto sign = key.sharps ? sharpAt(signX[i], ys[i]) : flatAt(signX[i], ys[i]);
                expected.insert(expected.end(), sign.begin(), sign.end());
            }
            const std::vector<DrawOp> drawn = window.ops();
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn.front().kind, DrawOp::Kind::Clear) << "the old picture is wiped first";
            EXPECT_EQ(strokesOf(drawn), expected);
            // Only a clear and lines may appear, so no note head or other shape survives a staff
            // drawing.
            for (const DrawOp& op : drawn) {
                EXPECT_TRUE(op.kind == DrawOp::Kind::Clear || op.kind == DrawOp::Kind::Line);
            }
            EXPECT_EQ(staff.KeySignatureCount, key.count);
            EXPECT_EQ(staff.KeySignatureSpacing, 330);
            EXPECT_EQ(window.drawWidth(), 5);
        }
    }
}

TEST(KeySignature, ExamplesFromTheKeyTable) {
    // Anchors read back from the first stroke of each sign: a sharp's left upright starts at
    // (x - 70, y - 380), a flat's stem at (x, y - 500).
    auto anchors = [](const char* text, Clef clef) {
        RecordingSurface window;
        Staff staff(window);
        staff.Rita_Notrader_Förtecken(text, clef);
        const std::vector<Stroke> strokes = strokesOf(window.ops());
        std::vector<Point> found;
        // Index 5 is the first stroke after the staff lines. A sharp's left upright starts at 5700
        // - 70 = 5630, while a flat's stem starts at 5700, so that x tells the kinds apart; the
        // size check avoids indexing when there are no signs.
        const bool sharps = strokes.size() > 5 && strokes[5].a.x == 5630;
        // Each sharp is 4 strokes and each flat 9, so the stride jumps from one sign's first
        // stroke to the next.
        const std::size_t per = sharps ? 4 : 9;
        for (std::size_t i = 5; i < strokes.size(); i += per) {
            found.push_back(sharps ? Point{strokes[i].a.x + 70, strokes[i].a.y + 380}
                                   : Point{strokes[i].a.x, strokes[i].a.y + 500});
        }
        return found;
    };
    EXPECT_EQ(
        anchors("Gb-dur  Eb-moll  (6 b)", Clef::Treble),
        (std::vector<Point>{
            {5700, 1800}, {6030, 1200}, {6360, 2000}, {6690, 1400}, {7020, 2200}, {7350, 1600}}));
    EXPECT_EQ(
        anchors("Gb-dur  Eb-moll  (6 b)", Clef::Bass),
        (std::vector<Point>{
            {5700, 2200}, {6030, 1600}, {6360, 2400}, {6690, 1800}, {7020, 1200}, {7350, 2000}}));
    EXPECT_EQ(
        anchors("H-dur  G#-moll  (5 #)", Clef::Treble),
        (std::vector<Point>{{5700, 1000}, {6030, 1600}, {6360, 800}, {6690, 1400}, {7020, 2000}}));
    EXPECT_EQ(anchors("E-dur  C#-moll  (4 #)", Clef::Bass),
              (std::vector<Point>{{5700, 1400}, {6030, 2000}, {6360, 1200}, {6690, 1800}}));
    // "F#-du" is a key of its own, not F major with something after it.
    EXPECT_EQ(anchors("F#-dur  D#-moll  (6 #)", Clef::Treble).size(), 6U);
    EXPECT_EQ(anchors("F-dur  D-moll  (1 b)", Clef::Treble), (std::vector<Point>{{5700, 1800}}));
}

TEST(KeySignature, CountFromTheFirstFiveCharactersOnly) {
    RecordingSurface window;
    Staff staff(window);
    // A fresh staff reports zero for both values before any drawing.
    EXPECT_EQ(staff.KeySignatureCount, 0);
    EXPECT_EQ(staff.KeySignatureSpacing, 0) << "zero until the first staff is drawn";
    struct Case {
        std::string text;
        int count;
        std::size_t strokesPerSign;  // 4 for a sharp, 9 for a flat
    };
    const std::vector<Case> cases{
        {"Tillfälliga förtecken", 0, 0},
        {"Tillf", 0, 0},
        {"C-dur  A-moll", 0, 0},
        {"C-dur", 0, 0},
        // Shorter than five characters: compared whole, so no key matches.
        {"G-du", 0, 0},
        {"Eb", 0, 0},
        {"", 0, 0},
        // Case counts: a lower-case prefix is no key.
        {"g-dur  E-moll  (1 #)", 0, 0},
        {"eb-dur  C-moll  (3 b)", 0, 0},
        {"h-dur", 0, 0},
        {" G-dur  E-moll  (1 #)", 0, 0},
        // Exactly the prefix, or the prefix followed by anything, is the key.
        {"Eb-du", 3, 9},
        {"G-dur whatever", 1, 4},
        {"F#-du", 6, 4},
        {"Gb-durxx", 6, 9},
    };
    // Clef is Bass for the case under test while the primer uses Treble, so the count cannot
    // depend on the clef.
    for (const Case& c : cases) {
        // A six-sign key first, so a count left over from before would show.
        staff.Rita_Notrader_Förtecken("F#-dur  D#-moll  (6 #)", Clef::Treble);
        ASSERT_EQ(staff.KeySignatureCount, 6);
        staff.Rita_Notrader_Förtecken(c.text, Clef::Bass);
        EXPECT_EQ(staff.KeySignatureCount, c.count) << '"' << c.text << '"';
        EXPECT_EQ(staff.KeySignatureSpacing, 330);
        // sinceClear holds only the second drawing; for example, "Eb-du" expects 5 + 3 * 9 = 32
        // strokes.
        EXPECT_EQ(strokesOf(window.sinceClear()).size(),
                  5 + static_cast<std::size_t>(c.count) * c.strokesPerSign)
            << '"' << c.text << '"';
    }
}

TEST(KeySignature, DrawingTwiceGivesTheSamePictureAsOnce) {
    RecordingSurface window;
    Staff staff(window);
    staff.Rita_Notrader_Förtecken("Ab-dur  F-moll  (4 b)", Clef::Bass);
    // Snapshot of the first drawing; the note drawn in between must be wiped by the next drawing's
    // clear.
    const std::vector<DrawOp> once = window.sinceClear();
    staff.RitaEnNot(13, -1, 17);
    staff.Rita_Notrader_Förtecken("Ab-dur  F-moll  (4 b)", Clef::Bass);
    staff.Rita_Notrader_Förtecken("Ab-dur  F-moll  (4 b)", Clef::Bass);
    EXPECT_EQ(window.sinceClear(), once);
    EXPECT_EQ(staff.KeySignatureCount, 4);
}

// Ledger lines each position needs, with the large (17) and the small (9) range.
const std::map<int, std::vector<double>> ledgersLarge{
    {-3, {600, 200}}, {-2, {600}}, {-1, {600}}, {11, {3000}}, {12, {3000}}, {13, {3000, 3400}}};
// The small range gets ledger lines only below the staff; positions -3 to -1 then have none.
const std::map<int, std::vector<double>> ledgersSmall{
    {11, {3000}}, {12, {3000}}, {13, {3000, 3400}}};

TEST(NoteHead, HeadAndLedgerLinesForEveryPositionAndRange) {
    for (int signs : {0, 6}) {
        const char* key = signs == 0 ? "C-dur  A-moll" : "Gb-dur  Eb-moll  (6 b)";
        for (int rangeSize : {9, 17}) {
            for (int p = -3; p <= 13; ++p) {
                SCOPED_TRACE("position " + std::to_string(p) + ", range " +
                             std::to_string(rangeSize) + ", signs " + std::to_string(signs));
                RecordingSurface window;
                Staff staff(window);
                staff.Rita_Notrader_Förtecken(key, Clef::Treble);
                window.forget();
                staff.RitaEnNot(p, 0, rangeSize);

                // The head column moves right by one spacing per sign; six signs give 7000 + 6 *
                // 330 = 8980.
                const double x = 7000 + 330 * signs;
                // Position 1 is the top line and each step is 200, so p = -3 gives 200 and p = 13
                // gives 3400.
                const double y = 1000 + (p - 1) * 200;
                const std::vector<DrawOp>& ops = window.ops();
                ASSERT_FALSE(ops.empty());
                const DrawOp& head = ops.front();
                EXPECT_EQ(head.kind, DrawOp::Kind::Ellipse);
                EXPECT_EQ(head.a, (Point{x, y}));
                EXPECT_EQ(head.radiusX, 340);
                EXPECT_EQ(head.radiusY, 170);
                EXPECT_EQ(head.width, 5);
                EXPECT_FALSE(head.filled) << "the head is an open outline";
                EXPECT_EQ(head.colour, (Rgb{0, 0, 255}));

                // A position missing from the table expects no ledger strokes at all.
                const auto& table = rangeSize == 17 ? ledgersLarge : ledgersSmall;
                std::vector<Stroke> expected;
                if (auto it = table.find(p); it != table.end()) {
                    for (double ly : it->second) {
                        // Each ledger line is 1000 wide, centred on the head, with pen 4.
                        expected.push_back({{x - 500, ly}, {x + 500, ly}, 4});
                    }
                }
                EXPECT_EQ(strokesOf(ops), expected);
                EXPECT_EQ(window.drawWidth(), 5);
            }
        }
    }
}

TEST(NoteHead, ExamplesFromTheNoteTable) {
    RecordingSurface window;
    Staff staff(window);
    staff.Rita_Notrader_Förtecken("F#-dur  D#-moll  (6 #)", Clef::Treble);
    window.forget();
    staff.RitaEnNot(-3, 0, 17);
    // The head plus two ledger lines, at 600 and then 200.
    ASSERT_EQ(window.ops().size(), 3U);
    EXPECT_EQ(window.ops()[0].a, (Point{8980, 200}));
    EXPECT_EQ(strokesOf(window.ops()),
              (std::vector<Stroke>{{{8480, 600}, {9480, 600}, 4}, {{8480, 200}, {9480, 200}, 4}}));

    // The two range ends in one column, one above the other.
    staff.Rita_Notrader_Förtecken("C-dur  A-moll", Clef::Treble);
    window.forget();
    // Positions 1 and 9 give y 1000 and 2600, both inside the staff, so the two heads come with no
    // ledger lines.
    staff.RitaEnNot(1, 0, 9);
    staff.RitaEnNot(9, 0, 9);
    ASSERT_EQ(window.ops().size(), 2U);
    EXPECT_EQ(window.ops()[0].a, (Point{7000, 1000}));
    EXPECT_EQ(window.ops()[1].a, (Point{7000, 2600}));
}

TEST(NoteHead, AccidentalAnchorsLeftOfTheHead) {
    struct Case {
        int signs;
        int accidental;
        int position;
        std::vector<Stroke> sign;
    };
    // A flat anchors 1000 left of the head and a sharp 800 left, at the head's y. With six flats
    // the head is at 8980, so the flat is at 7980 and the sharp at 8180; with three sharps the
    // head is at 7990 and the sharp at 7190. Position 0 gives y 800.
    const std::vector<Case> cases{
        {0, -1, 5, flatAt(6000, 1800)},  {0, +1, 5, sharpAt(6200, 1800)},
        {6, -1, 13, flatAt(7980, 3400)}, {6, +1, -3, sharpAt(8180, 200)},
        {3, +1, 0, sharpAt(7190, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("accidental " + std::to_string(c.accidental) + " at " +
                     std::to_string(c.position));
        RecordingSurface window;
        Staff staff(window);
        const char* key = c.signs == 0   ? "C-dur  A-moll"
                          : c.signs == 3 ? "A-dur  F#-moll  (3 #)"
                                         : "Gb-dur  Eb-moll  (6 b)";
        staff.Rita_Notrader_Förtecken(key, Clef::Treble);
        window.forget();
        staff.RitaEnNot(c.position, c.accidental, 17);
        std::vector<Stroke> strokes = strokesOf(window.ops());
        // Ledger lines first, then the sign.
        ASSERT_GE(strokes.size(), c.sign.size());
        // Takes the trailing strokes, since any ledger lines come first; the size is cast to a
        // signed type for the iterator arithmetic.
        const std::vector<Stroke> sign(strokes.end() - static_cast<long>(c.sign.size()),
                                       strokes.end());
        EXPECT_EQ(sign, c.sign);
        EXPECT_EQ(window.drawWidth(), 5);
    }
}

TEST(NoteHead, NoAccidentalDrawsNoSign) {
    RecordingSurface window;
    Staff staff(window);
    staff.Rita_Notrader_Förtecken("C-dur  A-moll", Clef::Bass);
    window.forget();
    window.setDrawWidth(5);
    staff.RitaEnNot(1, 0, 9);
    // One op only: with no accidental, the head at position 1 needs no ledger or sign.
    ASSERT_EQ(window.ops().size(), 1U);
    EXPECT_EQ(window.ops()[0].kind, DrawOp::Kind::Ellipse);
    EXPECT_EQ(window.ops()[0].a, (Point{7000, 1000}));
}

TEST(NoteHead, DrawnWithTheCurrentPenWidth) {
    // The head takes whatever pen the window has; the staff leaves 5.
    RecordingSurface window;
    Staff staff(window);
    window.setDrawWidth(2);
    // No staff has been drawn yet, so the head sits at the unshifted column.
    staff.RitaEnNot(4, 0, 9);
    EXPECT_EQ(window.ops()[0].width, 2);
    EXPECT_EQ(window.drawWidth(), 5);
}

}  // namespace
}  // namespace melvanda
