#pragma once

// The statistics window's picture, drawn through the same surface as the staff so that every
// front end shows the same: the staff of the chosen clef and range and the keyboard with each
// note coloured by how often it was missed and how slowly it was answered, a legend, the history
// one day at a time, and the five hardest notes.

#include <string>
#include <string_view>

#include "drawing/surface.h"
#include "music/note_names.h"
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

// Wipes `surface` and draws the statistics of `stats` over its whole drawing area, in the
// picture's twips (it sets the surface's scale); `keyText` is the key whose signature the staff
// shows; the notes are named in `style`.
void drawStatistics(Surface& surface, const Statistics& stats, std::string_view keyText,
                    NameStyle style = NameStyle::Swedish);

// "1,4 s", "12 %" and "8 dec": numbers and days as the picture writes them.
std::string secondsText(int ms);
std::string percentText(double share);
std::string dayText(std::int64_t day, bool withYear);

}  // namespace melvanda
