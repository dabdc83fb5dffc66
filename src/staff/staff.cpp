/*
 * Draws the window's staff and its notes in twips, y downward. The free drawSystem lays clef
 * pictures first and then the lines of one or two staves at a StaffGeometry. drawHead, and the
 * sign functions scaled by a SignPen, draw into that same geometry. Staff::drawSystem stores the
 * geometry and the key signature's count and spacing, and Staff::drawNote reads them, so it must
 * follow a drawSystem call. The Rita_ members draw at the fixed coordinates of the window's one
 * staff, at scale 1.
 */
#include "staff/staff.h"

#include <array>
#include <cmath>

#include "drawing/surface.h"
#include "services/pictures.h"

namespace melvanda {

namespace {

constexpr Rgb staffColour = colour::lightBlue;
// Used only by Rita_Notrader_Förtecken; a set of one's own takes its first sign's x from the
// geometry.
constexpr double firstSignX = 5700;

// Anchors (the y of the note each sign alters) of the key-signature signs, in order.
constexpr std::array<double, 6> sharpTreble{1000, 1600, 800, 1400, 2000, 1200};
// The anchors are y values: staffY gives 1000 for position 1, so 1800 is position 5.
constexpr std::array<double, 6> flatTreble{1800, 1200, 2000, 1400, 2200, 1600};
// In the bass clef every sign stands a line spacing lower, except the fifth flat, which
// stands in the top space rather than on the bottom line.
constexpr std::array<double, 6> sharpBass{1400, 2000, 1200, 1800, 2400, 1600};
constexpr std::array<double, 6> flatBass{2200, 1600, 2400, 1800, 1200, 2000};

// The grand staff: the bass staff's top line 18 steps below the treble staff's, so that five
// spaces lie between the staves, and 42 steps from the treble staff's fourth ledger line above
// to the bass staff's fourth below fit above the answer panel (at y 3660).
constexpr double GrandStep = 80;
// The bass staff's top line therefore stands 18 * 80 = 1440 twips below the treble's, at 800 +
// 1440 = 2240.
constexpr int GrandStaffDistance = 18;

// A pen width of the window's staff, drawn smaller by `k`.
int pen(int width, double k) {
    // Scale 1 keeps the width exactly; otherwise it is rounded, never below 1. Example at the
    // grand staff's k = 0.4: pen(4) = round(1.6) = 2, and pen(3) = round(1.2) = 1.
    return k == 1 ? width : std::max(1, static_cast<int>(std::lround(width * k)));
}

// The clef pictures' frame: the staff's lines at y 1000..2600 twips from x 4000, 15 twips to a
// pixel; the clef lies right of the staff's left end, right of this column of the picture.
constexpr PictureRect ClefPart{250, 0, 0, 0};

}  // namespace

// A single clef without farLedgers keeps StaffGeometry's defaults, which are the window's own
// staff. farLedgers gives step 140, that is k = 0.7.
StaffGeometry windowGeometry(ClefChoice choice, bool farLedgers) {
    StaffGeometry g;
    if (choice == ClefChoice::Grand) {
        g.topLine = {800, 800 + GrandStaffDistance * GrandStep};
        g.step = GrandStep;
        g.firstSignX = 4700;
    } else if (farLedgers) {
        // 24 steps from the fourth ledger line above to the fourth below, the heads' halves
        // and their strokes included, between the window's top and the panel's.
        g.step = 140;
        g.topLine = {1260, 0};
        g.firstSignX = 5300;
    }
    return g;
}

bool usesBackgroundClef(ClefChoice choice, bool farLedgers) {
    return choice != ClefChoice::Grand && !farLedgers;
}

// Tenor sharps have their own order; every other case shifts the treble order. Example: bass
// sharps are {1, 4, 0, 3, 6, 2} + 2 = {3, 6, 2, 5, 8, 4}.
std::array<int, 6> keySignaturePositions(Clef clef, KeyKind kind) {
    const bool sharps = kind == KeyKind::Sharps;
    if (clef == Clef::Tenor && sharps) {
        return {7, 3, 6, 2, 5, 1};
    }
    const std::array<int, 6> treble =
        sharps ? std::array<int, 6>{1, 4, 0, 3, 6, 2} : std::array<int, 6>{5, 2, 6, 3, 7, 4};
    const int shift = clef == Clef::Bass    ? 2
                      : clef == Clef::Alto  ? 1
                      : clef == Clef::Tenor ? -1
                                            : 0;
    std::array<int, 6> positions{};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        positions[i] = treble[i] + shift;
    }
    return positions;
}

std::string_view clefPictureName(Clef clef) {
    static constexpr std::array<std::string_view, 5> names{
        "G-Klav.gif", "F-Klav.gif", "Alt-Klav.gif", "Tenor-Klav.gif", "G8-Klav.gif"};
    // Indexed by the enum's value, so the names follow Clef's order.
    return names[static_cast<std::size_t>(clef)];
}

void drawSystem(Surface& s, const StaffGeometry& g, ClefChoice choice, PictureLoader* pictures) {
    const double k = g.scale();
    const int staves = staffCount(choice);
    // A null loader skips every picture, including the brace, and draws only lines.
    if (pictures) {
        // First, so that the lines cross the pictures' white.
        for (int staff = 0; staff < staves; ++staff) {
            const auto picture = pictures->load(clefPictureName(clefOfStaff(choice, staff)));
            // Maps a picture pixel to the window: 15 twips per pixel, taken relative to the
            // picture's origin (x 4000, y 1000), scaled by k, then placed at the geometry's left
            // and this staff's top line. At k = 1, px 250 lands 250 twips left of g.left.
            const auto at = [&](double px, double py) {
                return Point{
                    g.left + (px * TwipsPerPixel - 4000) * k,
                    g.topLine[static_cast<std::size_t>(staff)] + (py * TwipsPerPixel - 1000) * k};
            };
            if (!picture) {
                continue;
            }
            // The octave-lower treble clef's picture is taller, for its 8.
            const PictureRect part{ClefPart.left, 0, picture->width - ClefPart.left,
                                   double(picture->height)};
            s.placePicture(picture, part, at(part.left, part.top),
                           at(part.left + part.width, part.top + part.height));
        }
        if (choice == ClefChoice::Grand) {
            if (const auto brace = pictures->load(BracePictureName)) {
                // b is 1 on the window's grand geometry, where step is 80; BraceTopLeft is
                // measured from (4000, 800).
                const double b = g.step / GrandStep;
                const Point topLeft{g.left + (BraceTopLeft.x - 4000) * b,
                                    g.topLine[0] + (BraceTopLeft.y - 800) * b};
                s.placePicture(brace, {0, 0, double(brace->width), double(brace->height)}, topLeft,
                               {topLeft.x + brace->width * TwipsPerPixel * b,
                                topLeft.y + brace->height * TwipsPerPixel * b});
            }
        }
    }
    s.setDrawWidth(pen(4, k));
    for (int staff = 0; staff < staves; ++staff) {
        // Odd positions 1 to 9 are the five lines.
        for (int line = 1; line <= 9; line += 2) {
            s.line({g.left, g.y(staff, line)}, {g.right, g.y(staff, line)}, staffColour);
        }
    }
    if (staves == 2) {
        // Joins the treble's top line to the bass staff's bottom line, position 9.
        s.line({g.left, g.y(0, 1)}, {g.left, g.y(1, 9)}, staffColour);
    }
    s.setDrawWidth(5);
}

void drawHead(Surface& s, const StaffGeometry& g, double x, int staff, int position, Rgb colour,
              bool filled, double ledgerHalf) {
    const double k = g.scale();
    const double y = g.y(staff, position);
    s.setDrawWidth(pen(5, k));
    s.setFillStyle(filled ? FillStyle::Solid : FillStyle::Transparent);
    // A radius of 340 * k with aspect 0.5 gives the head's 680 by 340 ellipse at k = 1.
    s.circle({x, y}, 340 * k, colour, 0.5);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawWidth(pen(4, k));
    const double half = ledgerHalf * k;
    // Ledger lines above the staff stand at the odd positions -1, -3, … down to the head. Position
    // -4 gets -1 and -3, and position 0, the space above the top line, gets none. Below the staff
    // the same runs from 11 upward, so position 12 gets 11.
    for (int ledger = -1; ledger >= position; ledger -= 2) {
        s.line({x - half, g.y(staff, ledger)}, {x + half, g.y(staff, ledger)}, colour);
    }
    for (int ledger = 11; ledger <= position; ledger += 2) {
        s.line({x - half, g.y(staff, ledger)}, {x + half, g.y(staff, ledger)}, colour);
    }
    s.setDrawWidth(5);
}

void Staff::drawSystem(ClefChoice choice, std::string_view keyText, PictureLoader* pictures,
                       bool farLedgers) {
    window_.Cls();
    geometry_ = windowGeometry(choice, farLedgers);
    const StaffGeometry& g = geometry_;
    const double k = g.scale();
    // When the window's background picture already shows the clef, no pictures are placed.
    melvanda::drawSystem(window_, g, choice,
                         usesBackgroundClef(choice, farLedgers) ? nullptr : pictures);
    // The count is reset first, so a key without sharps or flats leaves notes in the unshifted
    // column.
    KeySignatureSpacing = 330;
    KeySignatureCount = 0;
    const Key key = keyFromText(keyText);
    if (key.kind != KeyKind::Sharps && key.kind != KeyKind::Flats) {
        return;
    }
    KeySignatureCount = static_cast<std::int16_t>(key.signs);
    const SignPen signs{k, pen(3, k), pen(5, k)};
    for (int staff = 0; staff < staffCount(choice); ++staff) {
        const auto positions = keySignaturePositions(clefOfStaff(choice, staff), key.kind);
        for (int i = 0; i < key.signs; ++i) {
            // The spacing shrinks with k: at k = 0.4 the signs stand 132 twips apart.
            const double x = g.firstSignX + i * KeySignatureSpacing * k;
            const double y = g.y(staff, positions[static_cast<std::size_t>(i)]);
            if (key.kind == KeyKind::Sharps) {
                drawSharpSign(window_, x, y, signs);
            } else {
                drawFlatSign(window_, x, y, signs);
            }
        }
    }
    window_.setDrawWidth(5);
}

void Staff::drawNote(int staff, int position, int drawnAccidental, bool naturalSign) {
    const StaffGeometry& g = geometry_;
    const double k = g.scale();
    // Example at k = 1 with three sharps: x = 7000 + 3 * 330 = 7990.
    const double x = g.noteX + KeySignatureCount * KeySignatureSpacing * k;
    const double y = g.y(staff, position);
    drawHead(window_, g, x, staff, position, staffColour);
    const SignPen signs{k, pen(3, k), pen(5, k)};
    if (drawnAccidental == -1) {
        // These offsets are the window staff's, scaled by k. A natural may be drawn as well as a
        // flat or sharp, 650 to the left.
        drawFlatSign(window_, x - 1000 * k, y, signs);
    } else if (drawnAccidental == 1) {
        drawSharpSign(window_, x - 800 * k, y, signs);
    }
    if (naturalSign) {
        drawNaturalSign(window_, x - 650 * k, y, signs);
    }
    window_.setDrawWidth(5);
}

void Staff::Rita_Notrader_Förtecken(std::string_view keyText, Clef clef) {
    // The geometry is reset so that geometry() describes the window's own staff again.
    geometry_ = {};
    window_.Cls();
    window_.setDrawWidth(4);
    for (int i = 1; i <= 5; ++i) {
        // Gives y 1000, 1400, … 2600: the lines at positions 1 to 9.
        const double y = 1000 + 400 * (i - 1);
        window_.line({4000, y}, {11000, y}, staffColour);
    }
    window_.setDrawWidth(5);
    KeySignatureSpacing = 330;
    KeySignatureCount = 0;

    const Key key = keyFromText(keyText);
    if (key.kind != KeyKind::Sharps && key.kind != KeyKind::Flats) {
        return;
    }
    KeySignatureCount = static_cast<std::int16_t>(key.signs);
    const bool treble = clef == Clef::Treble;
    // Only the treble clef takes the treble anchors; every other clef takes the bass ones.
    const auto& anchors = key.kind == KeyKind::Sharps ? (treble ? sharpTreble : sharpBass)
                                                      : (treble ? flatTreble : flatBass);
    for (int k = 0; k < key.signs; ++k) {
        const double x = firstSignX + k * KeySignatureSpacing;
        const double y = anchors[static_cast<std::size_t>(k)];
        if (key.kind == KeyKind::Sharps) {
            Rita_Kors_förtecken(x, y);
        } else {
            Rita_b_Förtecken(x, y);
        }
    }
}

// The stem reaches from 500 above y to 200 below it; the bowl is traced through the listed offsets
// to x + 0, 160 below y.
void drawFlatSign(Surface& s, double x, double y, const SignPen& pen) {
    const double k = pen.scale;
    s.setDrawWidth(pen.thin);
    s.line({x, y - 500 * k}, {x, y + 200 * k}, staffColour);
    s.line({x, y - 70 * k}, {x + 100 * k, y - 170 * k}, staffColour);
    for (const Point p : {Point{200, -200}, Point{300, -170}, Point{330, -90}, Point{300, -10},
                          Point{200, 80}, Point{100, 130}, Point{0, 160}}) {
        s.lineTo({x + p.x * k, y + p.y * k}, staffColour);
    }
}

// The uprights, ±70 from x, are staggered by 40 twips, and the thick cross strokes slope upward to
// the right.
void drawSharpSign(Surface& s, double x, double y, const SignPen& pen) {
    const double k = pen.scale;
    s.setDrawWidth(pen.thin);
    s.line({x - 70 * k, y - 380 * k}, {x - 70 * k, y + 420 * k}, staffColour);
    s.line({x + 70 * k, y - 420 * k}, {x + 70 * k, y + 380 * k}, staffColour);
    s.setDrawWidth(pen.thick);
    s.line({x - 120 * k, y + 240 * k}, {x + 120 * k, y + 160 * k}, staffColour);
    s.line({x - 120 * k, y - 160 * k}, {x + 120 * k, y - 240 * k}, staffColour);
}

void drawNaturalSign(Surface& s, double x, double y, const SignPen& pen) {
    const double k = pen.scale;
    s.setDrawWidth(pen.thin);
    s.line({x - 90 * k, y - 380 * k}, {x - 90 * k, y + 190 * k}, staffColour);
    s.line({x + 90 * k, y - 190 * k}, {x + 90 * k, y + 380 * k}, staffColour);
    s.setDrawWidth(pen.thick);
    s.line({x - 90 * k, y + 190 * k}, {x + 90 * k, y + 110 * k}, staffColour);
    s.line({x - 90 * k, y - 110 * k}, {x + 90 * k, y - 190 * k}, staffColour);
}

void Staff::Rita_b_Förtecken(double x, double y) {
    // The default SignPen is scale 1, thin 3, thick 5. A flat draws only thin strokes, so the
    // width is set back to 5 here; a sharp already ends at thick 5.
    drawFlatSign(window_, x, y, {});
    window_.setDrawWidth(5);
}

void Staff::Rita_Kors_förtecken(double x, double y) {
    drawSharpSign(window_, x, y, {});
}

void Staff::Rita_Återställningstecken(double x, double y) {
    // The key signature's shift and 150 more are added here, because callers pass an x that
    // ignores the key signature.
    drawNaturalSign(window_, x + (KeySignatureCount * KeySignatureSpacing + 150), y, {});
}

void Staff::RitaEnNot(int position, int noteAccidental, int rangeSize) {
    // Unscaled: this member draws on the window's own staff, not on a stored geometry.
    const double x = NoteX + KeySignatureCount * KeySignatureSpacing;
    const double y = staffY(position);
    window_.circle({x, y}, 340, staffColour, 0.5);
    window_.setDrawWidth(4);
    auto ledger = [&](double ledgerY) {
        window_.line({x - 500, ledgerY}, {x + 500, ledgerY}, staffColour);
    };
    // 600 and 200 are staffY(-1) and staffY(-3), and 3000 and 3400 below are staffY(11) and
    // staffY(13). Ledger lines above the staff are drawn only for the large range.
    if (position < 0 && rangeSize == LargeRangeSize) {
        ledger(600);
    }
    if (position < -2 && rangeSize == LargeRangeSize) {
        ledger(200);
    }
    if (position > 10) {
        ledger(3000);
    }
    if (position > 12) {
        ledger(3400);
    }
    // The width is set before the signs; both sign calls leave it at 5.
    window_.setDrawWidth(5);
    if (noteAccidental == -1) {
        Rita_b_Förtecken(x - 1000, y);
    }
    if (noteAccidental == 1) {
        Rita_Kors_förtecken(x - 800, y);
    }
}

}  // namespace melvanda
