#pragma once

// The staff on the main window: its five lines, the key signature of the key in force, the
// sharp, flat and natural signs made of straight strokes, and the note heads with their ledger
// lines. Coordinates are twips of the window, y downward; staff position p (1 = the top line,
// +1 per diatonic step down) stands at y = 1000 + (p - 1) * 200. A set of one's own is read
// from any clef, or from the grand staff's two staves drawn smaller: the same drawing, placed by
// a geometry.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "drawing/surface.h"
#include "music/pitch.h"
#include "music/tables.h"

namespace melvanda {

class PictureLoader;
struct Picture;

// Where a system of one staff or two stands, in twips: the top line of each staff, the distance
// from one position to the next (200 on the window's staff; the strokes and heads are drawn
// smaller by step / 200), the staff lines' ends, the first key-signature sign and the note
// column before the key signature's shift.
struct StaffGeometry {
    std::array<double, 2> topLine{1000, 0};
    double step = 200;
    double left = 4000;
    double right = 11000;
    double firstSignX = 5700;
    double noteX = 7000;
    double scale() const { return step / 200; }
    double y(int staff, int position) const {
        return topLine[static_cast<std::size_t>(staff)] + (position - 1) * step;
    }
};

// The window's: the one staff of the clef-and-range buttons for a single clef whose notes keep
// within two ledger lines; for one that goes further (`farLedgers`), and for the grand staff's
// two staves, room for four ledger lines above and below each, scaled to fit the staff's area
// above the answer panel.
StaffGeometry windowGeometry(ClefChoice choice, bool farLedgers = false);

// The staff positions of a key signature's signs in `clef`, in order, as engravers place them:
// the bass clef's a line spacing below the treble clef's, the alto clef's a step below, the
// tenor clef's flats a step above, and its sharps from the first low up the staff. (The
// clef-and-range buttons keep the window's own places, see Rita_Notrader_Förtecken.)
std::array<int, 6> keySignaturePositions(Clef clef, KeyKind kind);

// Whether the clef of the system stands where the window's background picture shows it: the
// one staff at the ranges' place.
bool usesBackgroundClef(ClefChoice choice, bool farLedgers);

// Each clef's picture, made for the window's staff (lines at y 1000..2600 from x 4000, 15 twips
// to a pixel, the clef left of x 5700), and the brace's, made for the window's grand staff at
// BraceTopLeft.
std::string_view clefPictureName(Clef clef);
inline constexpr std::string_view BracePictureName = "Klammer.gif";
inline constexpr Point BraceTopLeft{3600, 740};

// Draws the lines of every staff of `choice` at `g`, the line that joins the grand staff's
// staves on the left and its brace, and, when `pictures` is given, each staff's clef as its
// picture placed at the geometry's scale (a missing picture leaves the staff without it).
void drawSystem(Surface& s, const StaffGeometry& g, ClefChoice choice, PictureLoader* pictures);
// A note head at x on `staff` at `position`, with every ledger line it needs above or below the
// staff, in `colour`; `filled` fills it black (the chooser of notes marks a chosen note so).
// The ledger lines reach `ledgerHalf` twips of the window's staff either side of the head's
// centre (drawn smaller with the geometry).
void drawHead(Surface& s, const StaffGeometry& g, double x, int staff, int position, Rgb colour,
              bool filled = false, double ledgerHalf = 500);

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

    // A set of one's own: wipes the window's drawing and draws the system of `choice` where
    // windowGeometry puts it, each staff with the key signature of `keyText` in its clef; sets
    // KeySignatureCount and KeySignatureSpacing. The clef of the ranges' one staff is the
    // window's background picture (see usesBackgroundClef); the others are placed from
    // `pictures`.
    void drawSystem(ClefChoice choice, std::string_view keyText, PictureLoader* pictures,
                    bool farLedgers = false);
    // A note of the system last drawn: its head on `staff` at `position` in the note column past
    // the key signature, every ledger line it needs, and a flat (drawnAccidental -1), a sharp
    // (+1) or a natural sign left of it.
    void drawNote(int staff, int position, int drawnAccidental, bool naturalSign);
    const StaffGeometry& geometry() const { return geometry_; }

    // Both are zero until the first staff is drawn.
    std::int16_t KeySignatureCount = 0;
    std::int16_t KeySignatureSpacing = 0;
    // The x of the note column before the key-signature shift.
    float NoteX = 7000.0F;

  private:
    Surface& window_;
    StaffGeometry geometry_;
};

}  // namespace melvanda
