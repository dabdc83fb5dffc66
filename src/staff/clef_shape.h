#pragma once

// The clef of a staff drawn at any size through a Surface, such as the statistics window's: the
// main window's clef pictures, compiled into the core (the browser page has no files to read
// them from), drawn as the boxes of their rows' runs of pixels.

#include "music/tables.h"

namespace melvanda {

class Surface;
struct Rgb;

// Where a clef stands on a staff whose positions are `step` twips apart, position 1 (the top line)
// at `topLine`, its left edge at `left`: the positions it reaches up and down to, and its right
// edge.
struct ClefExtent {
    double top = 0, bottom = 0;  // staff positions, fractional
    double right = 0;
};
ClefExtent clefExtent(Clef clef, double left, double step);

// Draws the clef as the main window shows it, scaled to a staff of that size.
void drawClef(Surface& s, Clef clef, double left, double topLine, double step, Rgb colour);

}  // namespace melvanda
