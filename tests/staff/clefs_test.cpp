// Every clef and the grand staff as the window draws them, measured on the drawing: where a note
// head stands among the staff's lines and how many ledger lines it gets, the pitch that place
// sounds in the clef, and where each sign of the key signatures stands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "music/note_names.h"
#include "staff/staff.h"
#include "support/doubles.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

// The staves' lines as drawn: the long horizontal lines, five to a staff, top down.
std::vector<double> staffLineYs(const std::vector<DrawOp>& ops) {
    std::vector<double> ys;
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Line && op.a.y == op.b.y && op.b.x - op.a.x > 5000) {
            ys.push_back(op.a.y);
        }
    }
    return ys;
}

// The position (1 = top line) of y on the staff whose five lines start at `lines[5 * staff]`.
double positionOn(const std::vector<double>& lines, int staff, double y) {
    const double top = lines[static_cast<std::size_t>(5 * staff)];
    const double space = lines[static_cast<std::size_t>(5 * staff + 1)] - top;
    return 1 + (y - top) / (space / 2);
}

struct NoteRow {
    ClefChoice clef;
    int staff, position;
    const char* sounds;  // the name of the pitch, Swedish, with the program's octave digit
    int ledgers;
};

TEST(Clefs, EachPlaceOnEachStaffSoundsItsPitchWithItsLedgerLines) {
    for (const NoteRow& row : {
             NoteRow{ClefChoice::Treble, 0, 11, "C2", 1},
             NoteRow{ClefChoice::Treble, 0, 1, "F3", 0},
             NoteRow{ClefChoice::Treble, 0, -7, "G4", 4},
             NoteRow{ClefChoice::Bass, 0, -1, "C2", 1},
             NoteRow{ClefChoice::Bass, 0, 3, "F1", 0},
             NoteRow{ClefChoice::Bass, 0, 17, "F-1", 4},
             NoteRow{ClefChoice::Alto, 0, 5, "C2", 0},
             NoteRow{ClefChoice::Alto, 0, 1, "G2", 0},
             NoteRow{ClefChoice::Alto, 0, 13, "H0", 2},
             NoteRow{ClefChoice::Tenor, 0, 3, "C2", 0},
             NoteRow{ClefChoice::Tenor, 0, -3, "H2", 2},
             NoteRow{ClefChoice::Tenor, 0, 10, "C1", 0},
             NoteRow{ClefChoice::TrebleOctaveLower, 0, 11, "C1", 1},
             NoteRow{ClefChoice::TrebleOctaveLower, 0, 7, "G1", 0},
             NoteRow{ClefChoice::Grand, 0, 11, "C2", 1},
             NoteRow{ClefChoice::Grand, 1, -1, "C2", 1},
             NoteRow{ClefChoice::Grand, 1, 9, "G0", 0},
             NoteRow{ClefChoice::Grand, 0, -7, "G4", 4},
             NoteRow{ClefChoice::Grand, 1, 17, "F-1", 4},
         }) {
        SCOPED_TRACE(std::string(clefChoiceName(row.clef)) + " " + row.sounds);
        RecordingSurface window;
        Staff staff(window);
        // Beyond two ledger lines a single staff is drawn smaller, to fit.
        staff.drawSystem(row.clef, "C-dur  A-moll", nullptr, row.ledgers > 2);
        const std::vector<double> lines = staffLineYs(window.ops());
        ASSERT_EQ(lines.size(), 5U * static_cast<std::size_t>(staffCount(row.clef)));
        window.forget();
        staff.drawNote(row.staff, row.position, 0, false);
        const auto head =
            std::find_if(window.ops().begin(), window.ops().end(),
                         [](const DrawOp& op) { return op.kind == DrawOp::Kind::Ellipse; });
        ASSERT_NE(head, window.ops().end());
        const double measured = positionOn(lines, row.staff, head->a.y);
        EXPECT_NEAR(measured, row.position, 1e-9);
        const Pitch pitch{diatonicOfPosition(static_cast<int>(std::lround(measured)),
                                             clefOfStaff(row.clef, row.staff)),
                          0};
        EXPECT_EQ(noteNameInOctave(pitch.step(), 0, pitch.octave(), NameStyle::Swedish),
                  row.sounds);
        EXPECT_EQ(std::count_if(window.ops().begin(), window.ops().end(),
                                [](const DrawOp& op) { return op.kind == DrawOp::Kind::Line; }),
                  row.ledgers);
        // Both staves and every ledger line fit above the answer panel.
        EXPECT_GT(head->a.y - head->radiusY, 0);
        EXPECT_LT(head->a.y + head->radiusY, 3660);
    }
}

// The staff y a sign of the key signature alters, from its strokes: a sharp's left upright runs
// from 380 above to 420 below it, a flat's stem from 500 above to 200 below (times the scale).
struct Sign {
    double x, y;
};
std::vector<Sign> signsOf(const std::vector<DrawOp>& ops, double scale) {
    std::vector<Sign> signs;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const DrawOp& op = ops[i];
        const bool upright = op.kind == DrawOp::Kind::Line && op.a.x == op.b.x && op.b.y > op.a.y;
        const double length = op.b.y - op.a.y;
        // A sharp's left upright is followed by its right one, 140 to the right and 40 higher.
        if (upright && std::abs(length - 800 * scale) < 1e-6 && i + 1 < ops.size() &&
            std::abs(ops[i + 1].a.x - op.a.x - 140 * scale) < 1e-6 &&
            std::abs(op.a.y - ops[i + 1].a.y - 40 * scale) < 1e-6) {
            signs.push_back({op.a.x + 70 * scale, op.a.y + 380 * scale});
        } else if (upright && std::abs(length - 700 * scale) < 1e-6) {
            signs.push_back({op.a.x, op.a.y + 500 * scale});  // a flat's stem
        }
    }
    return signs;
}

struct SignatureRow {
    ClefChoice clef;
    int staff;
    std::array<int, 6> sharps, flats;  // the positions engravers put them at
};

TEST(Clefs, KeySignaturesStandWhereEngraversPutThemInEveryClef) {
    for (const SignatureRow& row : {
             SignatureRow{ClefChoice::Treble, 0, {1, 4, 0, 3, 6, 2}, {5, 2, 6, 3, 7, 4}},
             SignatureRow{ClefChoice::TrebleOctaveLower, 0, {1, 4, 0, 3, 6, 2}, {5, 2, 6, 3, 7, 4}},
             // The bass clef's fifth flat on the bottom line, a line spacing below the treble's.
             SignatureRow{ClefChoice::Bass, 0, {3, 6, 2, 5, 8, 4}, {7, 4, 8, 5, 9, 6}},
             SignatureRow{ClefChoice::Alto, 0, {2, 5, 1, 4, 7, 3}, {6, 3, 7, 4, 8, 5}},
             // The tenor clef's sharps begin low, on the second line, and climb the staff.
             SignatureRow{ClefChoice::Tenor, 0, {7, 3, 6, 2, 5, 1}, {4, 1, 5, 2, 6, 3}},
             SignatureRow{ClefChoice::Grand, 0, {1, 4, 0, 3, 6, 2}, {5, 2, 6, 3, 7, 4}},
             SignatureRow{ClefChoice::Grand, 1, {3, 6, 2, 5, 8, 4}, {7, 4, 8, 5, 9, 6}},
         }) {
        const Clef clef = clefOfStaff(row.clef, row.staff);
        for (const bool sharps : {true, false}) {
            SCOPED_TRACE(std::string(clefChoiceName(row.clef)) + " staff " +
                         std::to_string(row.staff) + (sharps ? " sharps" : " flats"));
            RecordingSurface window;
            Staff staff(window);
            staff.drawSystem(row.clef, sharps ? "F#-dur  D#-moll  (6 #)" : "Gb-dur  Eb-moll  (6 b)",
                             nullptr);
            EXPECT_EQ(staff.KeySignatureCount, 6);
            const std::vector<double> lines = staffLineYs(window.ops());
            const double scale = staff.geometry().scale();
            std::vector<Sign> signs;
            for (const Sign& s : signsOf(window.ops(), scale)) {
                // Each staff's own signs: those nearer its lines than the other staff's.
                const double p = positionOn(lines, row.staff, s.y);
                if (p > -4 && p < 14) {
                    signs.push_back(s);
                }
            }
            ASSERT_EQ(signs.size(), 6U);
            const std::string_view letters = sharps ? "FCGDAE" : "HEADGC";
            const auto& expected = sharps ? row.sharps : row.flats;
            for (std::size_t k = 0; k < 6; ++k) {
                const double p = positionOn(lines, row.staff, signs[k].y);
                EXPECT_NEAR(p, expected[k], 1e-9) << "sign " << k;
                EXPECT_EQ(letterOfPosition(static_cast<int>(std::lround(p)), clef), letters[k]);
                if (k > 0) {
                    EXPECT_NEAR(signs[k].x - signs[k - 1].x, 330 * scale, 1e-9);
                }
            }
        }
    }
}

TEST(Clefs, TheGrandStaffPlacesItsClefsAndBraceAtItsScale) {
    FakePictureLoader pictures;
    for (const char* name : {"G-Klav.gif", "F-Klav.gif", "Klammer.gif"}) {
        auto p = std::make_shared<Picture>();
        p->width = std::string_view(name) == "Klammer.gif" ? 24 : 368;
        p->height = std::string_view(name) == "Klammer.gif" ? 148 : 226;
        p->origin = name;
        pictures.pictures[name] = p;
    }
    RecordingSurface window;
    Staff staff(window);
    staff.drawSystem(ClefChoice::Grand, "C-dur", &pictures);
    const StaffGeometry& g = staff.geometry();
    const double k = g.scale();
    std::vector<DrawOp> placed;
    std::copy_if(window.ops().begin(), window.ops().end(), std::back_inserter(placed),
                 [](const DrawOp& op) { return op.kind == DrawOp::Kind::Picture; });
    ASSERT_EQ(placed.size(), 3U);
    // Each clef's picture maps its staff's lines (y 1000..2600 twips of the picture, 15 to a
    // pixel) onto the staff's lines, and its left end (x 4000) onto the staff's.
    for (std::size_t staffIndex = 0; staffIndex < 2; ++staffIndex) {
        const DrawOp& clef = placed[staffIndex];
        EXPECT_EQ(clef.text, staffIndex == 0 ? "G-Klav.gif" : "F-Klav.gif");
        const double perPixel = (clef.b.y - clef.a.y) / clef.source.height;
        EXPECT_NEAR(perPixel, 15 * k, 1e-9);
        EXPECT_NEAR(clef.a.y + 1000.0 / 15 * perPixel, g.topLine[staffIndex], 1e-9);
        EXPECT_NEAR(clef.a.x + (4000.0 / 15 - clef.source.left) * perPixel, g.left, 1e-9);
    }
    // The brace spans from the upper staff's top line to the lower staff's bottom line, and
    // the line that joins the staves runs there at their left end.
    EXPECT_EQ(placed[2].text, "Klammer.gif");
    EXPECT_LT(placed[2].a.y, g.y(0, 1));
    EXPECT_GT(placed[2].b.y, g.y(1, 9));
    EXPECT_LT(placed[2].b.x, g.left);
    EXPECT_TRUE(std::any_of(window.ops().begin(), window.ops().end(), [&](const DrawOp& op) {
        return op.kind == DrawOp::Kind::Line && op.a == Point{g.left, g.y(0, 1)} &&
               op.b == Point{g.left, g.y(1, 9)};
    }));
}

}  // namespace
}  // namespace melvanda
