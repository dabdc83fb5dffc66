#include "staff/staff.h"

#include <array>

#include "drawing/surface.h"

namespace melvanda {

namespace {

constexpr Rgb staffColour = colour::lightBlue;
constexpr double firstSignX = 5700;

// Anchors (the y of the note each sign alters) of the key-signature signs, in order.
constexpr std::array<double, 6> sharpTreble{1000, 1600, 800, 1400, 2000, 1200};
constexpr std::array<double, 6> flatTreble{1800, 1200, 2000, 1400, 2200, 1600};
// In the bass clef every sign stands a line spacing lower, except the fifth flat, which
// stands in the top space rather than on the bottom line.
constexpr std::array<double, 6> sharpBass{1400, 2000, 1200, 1800, 2400, 1600};
constexpr std::array<double, 6> flatBass{2200, 1600, 2400, 1800, 1200, 2000};

}  // namespace

void Staff::Rita_Notrader_Förtecken(std::string_view keyText, Clef clef) {
    window_.Cls();
    window_.setDrawWidth(4);
    for (int i = 1; i <= 5; ++i) {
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
    drawFlatSign(window_, x, y, {});
    window_.setDrawWidth(5);
}

void Staff::Rita_Kors_förtecken(double x, double y) {
    drawSharpSign(window_, x, y, {});
}

void Staff::Rita_Återställningstecken(double x, double y) {
    drawNaturalSign(window_, x + (KeySignatureCount * KeySignatureSpacing + 150), y, {});
}

void Staff::RitaEnNot(int position, int noteAccidental, int rangeSize) {
    const double x = NoteX + KeySignatureCount * KeySignatureSpacing;
    const double y = staffY(position);
    window_.circle({x, y}, 340, staffColour, 0.5);
    window_.setDrawWidth(4);
    auto ledger = [&](double ledgerY) {
        window_.line({x - 500, ledgerY}, {x + 500, ledgerY}, staffColour);
    };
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
    window_.setDrawWidth(5);
    if (noteAccidental == -1) {
        Rita_b_Förtecken(x - 1000, y);
    }
    if (noteAccidental == 1) {
        Rita_Kors_förtecken(x - 800, y);
    }
}

}  // namespace melvanda
