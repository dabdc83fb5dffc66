#pragma once

// Engraving a stack of notes at one time position, as pure geometry in the staff's twips: the
// heads on one column, the upper head of a second set to its right (a cluster alternates, from
// the bottom up), ledger lines long enough for every head beyond the staff, and the sharps,
// flats and naturals in columns to the left, the highest placed first, then the lowest, then
// inward, each in the nearest column where it touches no sign already there. The heads and
// signs are the staff's own (staff.h): their sizes here are those it draws.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace melvanda {

class Surface;
struct StaffGeometry;

enum class Sign : std::uint8_t { None, Sharp, Flat, Natural };

struct StackHead {
    int position = 0;  // staff position: 1 = the top line, +1 per step down
    Sign sign = Sign::None;
};

// The head's ellipse: 680 by 340 twips, drawn with a pen of 5 pixels (75 twips).
inline constexpr double HeadRadiusX = 340;
inline constexpr double HeadRadiusY = 170;
inline constexpr double HeadPen = 75;
// A displaced head stands one head's width right of the column, so the two touch edge to edge
// where a stem would stand between them.
inline constexpr double DisplacedHeadX = 2 * HeadRadiusX;
// A ledger line reaches 500 twips either side of each head that needs it, as the single note's.
inline constexpr double LedgerHalfLength = 500;

struct Extent {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Extent& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct PlacedSign {
    std::size_t head = 0;  // which head of the input it belongs to
    Sign sign = Sign::None;
    double anchorX = 0;  // as the staff's sign functions take it, from the column's centre
    int column = 0;      // 1 nearest the heads
};

struct LedgerLine {
    int position = 0;
    double left = 0, right = 0;  // from the column's centre
};

struct StackLayout {
    std::vector<double> headX;  // each head's centre, from the column's centre (0 or 680)
    std::vector<PlacedSign> signs;
    std::vector<LedgerLine> ledgers;
};

StackLayout layoutStack(std::span<const StackHead> heads);

// What a sign anchored at (anchorX, y) inks, its strokes' width included.
Extent signExtent(Sign sign, double anchorX, double y);

// Draws the stack with its column's centre at x, as the staff draws a single note: the heads,
// the ledger lines, the signs, all in its light blue; the pen is left at 5.
void drawStack(Surface& window, double x, std::span<const StackHead> heads,
               const StackLayout& layout);
// The same on staff `staff` of a system placed by `g`, drawn smaller with it as its notes are.
void drawStack(Surface& window, const StaffGeometry& g, int staff, double x,
               std::span<const StackHead> heads, const StackLayout& layout);

}  // namespace melvanda
