#pragma once

// The statistics window's picture, drawn through the same surface as the staff so that every
// front end shows the same: the staff of the chosen clef and range, with its clef, and the
// keyboard with each note coloured by how often it was missed and how slowly it was answered, a
// legend, the history one day at a time, and the five hardest notes. Its texts are placed by the
// widths of the font both front ends draw them in, so that none runs into another on a picture
// shown smaller.

#include <string>
#include <string_view>

#include "drawing/surface.h"
#include "progress/statistics.h"

namespace melvanda {

// The picture's size in twips (960 x 780 logical pixels): a front end shows it in a drawing
// area of this size, or of the same shape smaller where the screen is smaller.
inline constexpr double StatisticsWidth = 14400;
inline constexpr double StatisticsHeight = 11700;

// The colour of a note: its share of wrong answers picks the column, its median time the row.
inline constexpr double MissShareSteps[2] = {0.10, 0.25};
inline constexpr int MedianMsSteps[2] = {1500, 3000};
Rgb noteColour(double missShare, int medianMs);

// A picture shown smaller than its own size draws its texts smaller with it, down to this share
// of their size; below it, the picture is laid out around texts larger than its drawing.
inline constexpr double MinTextScale = 0.75;

// Wipes `surface` and draws the statistics of `stats` over its whole drawing area, in the
// picture's twips (it sets the surface's scale); `keyText` is the main window's key, whose
// signature the staff shows unless the statistics are of every key. `shownAt` is the size the
// picture is shown at, as a share of its own.
void drawStatistics(Surface& surface, const Statistics& stats, std::string_view keyText,
                    double shownAt = 1.0);

// "1,4 s", "12 %", "1 000 000" and "8 dec": numbers and days as the picture writes them.
std::string secondsText(int ms);
std::string percentText(double share);
std::string countText(long long count);
std::string dayText(std::int64_t day, bool withYear);

}  // namespace melvanda
