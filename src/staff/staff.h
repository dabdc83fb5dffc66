#pragma once

// The staff on the main window: its five lines, the key signature of the key in force, the
// sharp, flat and natural signs made of straight strokes, and the note heads with their ledger
// lines. Coordinates are twips of the window, y downward; staff position p (1 = the top line,
// +1 per diatonic step down) stands at y = 1000 + (p - 1) * 200.

#include <cstdint>
#include <string_view>

#include "music/tables.h"

namespace melvanda {

class Surface;

// How a sign is drawn: its strokes `scale` times the staff's own, the upright strokes (and all of
// a flat) `thin` pixels wide, a sharp's and a natural's cross strokes `thick`.
struct SignPen {
    double scale = 1;
    int thin = 3;
    int thick = 5;
};
// The signs as the staff draws them, in its light blue; the statistics window draws the same
// signs smaller. A flat's stem at x and its bowl around y; a sharp and a natural centred on
// (x, y). The surface is left at the last width drawn with.
void drawFlatSign(Surface& s, double x, double y, const SignPen& pen);
void drawSharpSign(Surface& s, double x, double y, const SignPen& pen);
void drawNaturalSign(Surface& s, double x, double y, const SignPen& pen);

inline constexpr double staffY(int position) {
    return 1000.0 + (position - 1) * 200.0;
}

class Staff {
  public:
    explicit Staff(Surface& window) : window_(window) {}

    // Wipes the window's drawing (the clef picture stays) and draws the staff lines and the key
    // signature of `keyText` in `clef`; sets KeySignatureCount and KeySignatureSpacing.
    void Rita_Notrader_Förtecken(std::string_view keyText, Clef clef);

    // A flat with its stem at x and its bowl around y.
    void Rita_b_Förtecken(double x, double y);
    // A sharp centred on (x, y).
    void Rita_Kors_förtecken(double x, double y);
    // A natural centred on (x + KeySignatureCount * KeySignatureSpacing + 150, y): the caller
    // passes an x that ignores the key signature.
    void Rita_Återställningstecken(double x, double y);

    // The note head at staff position `position` in the note column past the key signature, its
    // ledger lines (those above the staff only for the large range, rangeSize 17), and a flat
    // (noteAccidental -1) or sharp (+1) left of it.
    void RitaEnNot(int position, int noteAccidental, int rangeSize);

    // Both are zero until the first staff is drawn.
    std::int16_t KeySignatureCount = 0;
    std::int16_t KeySignatureSpacing = 0;
    // The x of the note column before the key-signature shift.
    float NoteX = 7000.0F;

  private:
    Surface& window_;
};

}  // namespace melvanda
