#include "progress/statistics_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "exercise/note_selection.h"
#include "exercise/session.h"
#include "staff/staff.h"

namespace melvanda {

namespace {

constexpr Rgb ink{0, 0, 0};
constexpr Rgb grey{150, 150, 150};
constexpr Rgb lightGrey{225, 225, 225};
constexpr Rgb staffBlue = colour::lightBlue;

// Rows: median time under 1.5 s, under 3 s, longer; columns: under 10 % wrong, under 25 %, more.
// Green is the goal; missing turns it red, slowness blue, both a dark violet.
constexpr std::array<std::array<Rgb, 3>, 3> palette{{
    {{{200, 232, 190}, {244, 178, 160}, {214, 72, 60}}},
    {{{170, 206, 232}, {196, 160, 196}, {162, 70, 104}}},
    {{{86, 150, 210}, {104, 104, 172}, {84, 40, 96}}},
}};

constexpr double titlePoints = 14;
constexpr double textPoints = 9;
constexpr double smallPoints = 7.5;

// Liberation Sans averages a little over half an em per character; texts are placed by this
// estimate, there being no measuring of text through the surface.
double textWidth(std::string_view text, double points) {
    std::size_t characters = 0;
    for (const char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return static_cast<double>(characters) * points * 20 * 0.55;
}

void text(Surface& s, double x, double y, std::string_view t, double points) {
    s.setFontSize(points);
    s.setCurrentX(x);
    s.setCurrentY(y);
    s.print(t);
}

void rightText(Surface& s, double right, double y, std::string_view t, double points) {
    text(s, right - textWidth(t, points), y, t, points);
}

void centredText(Surface& s, double centre, double y, std::string_view t, double points) {
    text(s, centre - textWidth(t, points) / 2, y, t, points);
}

// A box outlined in `outline` and filled with `fill`.
void cell(Surface& s, Point a, Point b, Rgb fill, Rgb outline) {
    s.filledBox(a, b, fill);
    s.setDrawWidth(1);
    s.line(a, {b.x, a.y}, outline);
    s.lineTo(b, outline);
    s.lineTo({a.x, b.y}, outline);
    s.lineTo(a, outline);
}

// 1, 2 or 5 times a power of ten, at least `value`.
double niceCeiling(double value) {
    if (value <= 0) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= value - 1e-9) {
            return step * power;
        }
    }
    return 10 * power;
}

std::string numberText(double value) {
    if (value >= 10 || value == std::floor(value)) {
        return std::to_string(static_cast<long long>(std::lround(value)));
    }
    const long tenths = std::lround(value * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// The staff: positions are `step` twips apart, position 1 (the top line) at `top`.
struct StaffGeometry {
    double left, right, top, step;
    double y(int position) const { return top + (position - 1) * step; }
};

// The staff's own signs, at the statistics staff's scale.
SignPen signPen(double k) {
    return {k, 1, 2};
}

// The positions of the key signature's signs, in order, as the window's staff places them.
const std::array<int, 6>& signaturePositions(KeyKind kind, Clef clef) {
    static constexpr std::array<int, 6> sharpTreble{1, 4, 0, 3, 6, 2};
    static constexpr std::array<int, 6> flatTreble{5, 2, 6, 3, 7, 4};
    static constexpr std::array<int, 6> sharpBass{3, 6, 2, 5, 8, 4};
    static constexpr std::array<int, 6> flatBass{7, 4, 8, 5, 2, 6};
    if (kind == KeyKind::Sharps) {
        return clef == Clef::Treble ? sharpTreble : sharpBass;
    }
    return clef == Clef::Treble ? flatTreble : flatBass;
}

const NoteStats* findNote(const Statistics& stats, int position, int alteration) {
    for (const NoteStats& n : stats.notes) {
        if (n.note.position == position && n.note.alteration == alteration) {
            return &n;
        }
    }
    return nullptr;
}

// One row of the staff: every note of the range with the sounding alteration the row's rule
// gives it (none where the row has no such note).
struct StaffRow {
    std::string_view name;
    DrawnSign sign;  // the sign drawn beside each head
    int alteration;  // for the random rows; the key rows take the key's
    bool keyRow;     // the key's own notes
    bool naturals;   // the key's letters with a natural sign
};

void drawStaffRow(Surface& s, const Statistics& stats, const StaffRow& row, const Key& key,
                  Clef clef, int rangeSize, const StaffGeometry& g) {
    const double k = g.step / 200;
    // The coloured boxes first, so that the staff's lines cross them.
    const int lowest = lowestPosition(rangeSize);
    const int highest = highestPosition(rangeSize);
    const int count = highest - lowest + 1;
    const bool signature = (key.kind == KeyKind::Sharps || key.kind == KeyKind::Flats);
    const double notesLeft = g.left + (signature ? 400 + key.signs * 330 * k : 400);
    const double spacing = (g.right - 200 - notesLeft) / count;
    struct Head {
        double x, y;
        int position;
        const NoteStats* stats;
        DrawnSign sign;
    };
    std::vector<Head> heads;
    for (int position = highest; position >= lowest; --position) {
        const char letter = letterOfPosition(position, clef);
        const bool inSignature = key.letters.find(letter) != std::string_view::npos;
        int alteration = row.alteration;
        DrawnSign sign = row.sign;
        if (row.keyRow) {
            alteration = inSignature ? key.accidental() : 0;
        } else if (row.naturals) {
            if (!inSignature) {
                continue;
            }
            alteration = 0;
        }
        const double x = notesLeft + (highest - position + 0.5) * spacing;
        heads.push_back({x, g.y(position), position, findNote(stats, position, alteration), sign});
    }
    const double boxHalfWidth = std::min(0.45 * spacing, 330 * k);
    const double boxHalfHeight = 1.4 * g.step;
    for (const Head& h : heads) {
        if (h.stats) {
            s.filledBox({h.x - boxHalfWidth, h.y - boxHalfHeight},
                        {h.x + boxHalfWidth, h.y + boxHalfHeight},
                        noteColour(h.stats->missShare(), h.stats->medianMs));
        }
    }
    s.setDrawWidth(1);
    for (int line = 1; line <= 9; line += 2) {
        s.line({g.left, g.y(line)}, {g.right, g.y(line)}, staffBlue);
    }
    text(s, g.left, g.y(lowest) - 2 * g.step - 200, row.name, smallPoints);
    if (signature) {
        const auto& positions = signaturePositions(key.kind, clef);
        for (int i = 0; i < key.signs; ++i) {
            const double x = g.left + 300 + i * 330 * k;
            const double y = g.y(positions[static_cast<std::size_t>(i)]);
            if (key.kind == KeyKind::Sharps) {
                drawSharpSign(s, x, y, signPen(k));
            } else {
                drawFlatSign(s, x, y, signPen(k));
            }
        }
    }
    for (const Head& h : heads) {
        s.setDrawWidth(1);
        for (int ledger = -1; ledger >= h.position; ledger -= 2) {
            s.line({h.x - 380 * k, g.y(ledger)}, {h.x + 380 * k, g.y(ledger)}, staffBlue);
        }
        for (int ledger = 11; ledger <= h.position; ledger += 2) {
            s.line({h.x - 380 * k, g.y(ledger)}, {h.x + 380 * k, g.y(ledger)}, staffBlue);
        }
        s.setDrawWidth(2);
        s.circle({h.x, h.y}, 270 * k, h.stats ? ink : grey, 0.7);
        if (h.sign == DrawnSign::Sharp) {
            drawSharpSign(s, h.x - 420 * k, h.y, signPen(k));
        } else if (h.sign == DrawnSign::Flat) {
            drawFlatSign(s, h.x - 640 * k, h.y, signPen(k));
        } else if (h.sign == DrawnSign::Natural) {
            drawNaturalSign(s, h.x - 420 * k, h.y, signPen(k));
        }
    }
}

void drawStaves(Surface& s, const Statistics& stats, std::string_view keyText, Point topLeft,
                Point bottomRight) {
    const Clef clef = clefOfRange(stats.range);
    const int rangeSize = isSmallRange(stats.range) ? SmallRangeSize : LargeRangeSize;
    const Key key = keyFromText(keyText);
    std::vector<StaffRow> rows;
    if (key.kind == KeyKind::RandomAccidentals) {
        rows = {{"Med b", DrawnSign::Flat, -1, false, false},
                {"Utan förtecken", DrawnSign::None, 0, false, false},
                {"Med #", DrawnSign::Sharp, 1, false, false}};
    } else if (key.signs > 0) {
        rows = {{"Som tonarten", DrawnSign::None, 0, true, false},
                {"Med återställningstecken", DrawnSign::Natural, 0, false, true}};
    } else {
        rows = {{"", DrawnSign::None, 0, true, false}};
    }
    text(s, topLeft.x, topLeft.y,
         std::string(clef == Clef::Treble ? "Notraden, diskantklav" : "Notraden, basklav"),
         textPoints);
    const double rowsTop = topLeft.y + 300;
    const double rowHeight = (bottomRight.y - rowsTop) / static_cast<double>(rows.size());
    const int lowest = lowestPosition(rangeSize);
    const int highest = highestPosition(rangeSize);
    // Room for the heads and ledger lines, and the row's name above.
    const double step = std::min(150.0, rowHeight / (highest - lowest + 6));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double rowTop = rowsTop + i * rowHeight;
        const double span = (highest - lowest) * step;
        const double firstY = rowTop + (rowHeight - span) / 2 + step;
        const StaffGeometry g{topLeft.x, bottomRight.x, firstY + (1 - lowest) * step, step};
        drawStaffRow(s, stats, rows[i], key, clef, rangeSize, g);
    }
}

const KeyStats* findKey(const Statistics& stats, int midi) {
    for (const KeyStats& k : stats.keys) {
        if (k.midi == midi) {
            return &k;
        }
    }
    return nullptr;
}

void drawKeyboard(Surface& s, const Statistics& stats, Point topLeft, Point bottomRight) {
    text(s, topLeft.x, topLeft.y, "Tangenterna", textPoints);
    const double top = topLeft.y + 300;
    const double bottom = bottomRight.y - 250;
    const double keyWidth = (bottomRight.x - topLeft.x) / WhiteKeys;
    auto x = [&](double keys) { return topLeft.x + keys * keyWidth; };
    static constexpr std::array<int, 7> whiteSemitones{0, 2, 4, 5, 7, 9, 11};
    for (int w = 0; w < WhiteKeys; ++w) {
        const int midi = 36 + 12 * (w / 7) + whiteSemitones[static_cast<std::size_t>(w % 7)];
        const KeyStats* k = findKey(stats, midi);
        cell(s, {x(w), top}, {x(w + 1), bottom},
             k ? noteColour(k->missShare(), k->medianMs) : colour::white, ink);
        if (w % 7 == 0) {
            centredText(s, x(w + 0.5), bottom + 30,
                        std::string(1, 'C').append(std::to_string(w / 7)), smallPoints);
        }
    }
    // The panel's black keys: C sharp and F sharp lean left of their border, D sharp and A sharp
    // right, G sharp is centred.
    static constexpr std::array<std::array<double, 3>, 5> shapes{
        {{0, 0.7, 1.2}, {1, 1.8, 2.3}, {3, 3.7, 4.2}, {4, 4.75, 5.25}, {5, 5.8, 6.3}}};
    const double blackBottom = top + (bottom - top) * 0.6;
    for (int octave = 0; octave * 7 < WhiteKeys; ++octave) {
        for (const auto& shape : shapes) {
            const double left = octave * 7 + shape[1];
            const double right = std::min<double>(octave * 7 + shape[2], WhiteKeys);
            if (left >= WhiteKeys) {
                continue;
            }
            const int midi =
                36 + 12 * octave + whiteSemitones[static_cast<std::size_t>(shape[0])] + 1;
            const KeyStats* k = findKey(stats, midi);
            s.filledBox({x(left), top}, {x(right), blackBottom}, ink);
            if (k) {
                // A black rim keeps it a black key.
                const double rim = 45;
                s.filledBox({x(left) + rim, top + rim}, {x(right) - rim, blackBottom - rim},
                            noteColour(k->missShare(), k->medianMs));
            }
        }
    }
}

void drawLegend(Surface& s, Point topLeft) {
    text(s, topLeft.x, topLeft.y, "Färgerna", textPoints);
    text(s, topLeft.x, topLeft.y + 250, "Andel fel åt höger, mediantid nedåt", smallPoints);
    const double labelWidth = 1150;
    const double cellWidth = 880;
    const double cellHeight = 330;
    const double gridTop = topLeft.y + 780;
    const std::array<std::string, 3> columns{
        std::string("under ") + percentText(MissShareSteps[0]),
        percentText(MissShareSteps[0]).substr(0, 2) + "–" + percentText(MissShareSteps[1]),
        std::string("minst ") + percentText(MissShareSteps[1])};
    const std::array<std::string, 3> rows{
        std::string("under ") + secondsText(MedianMsSteps[0]),
        secondsText(MedianMsSteps[0]).substr(0, 3) + "–" + secondsText(MedianMsSteps[1]),
        std::string("minst ") + secondsText(MedianMsSteps[1])};
    for (std::size_t c = 0; c < 3; ++c) {
        centredText(s, topLeft.x + labelWidth + (c + 0.5) * cellWidth, gridTop - 230, columns[c],
                    smallPoints);
    }
    for (std::size_t r = 0; r < 3; ++r) {
        const double y = gridTop + r * cellHeight;
        text(s, topLeft.x, y + 70, rows[r], smallPoints);
        for (std::size_t c = 0; c < 3; ++c) {
            const double x = topLeft.x + labelWidth + c * cellWidth;
            cell(s, {x, y}, {x + cellWidth, y + cellHeight}, palette[r][c], ink);
        }
    }
    const double y = gridTop + 3 * cellHeight + 150;
    s.setDrawWidth(1);
    s.circle({topLeft.x + 150, y + 100}, 100, grey, 0.7);
    text(s, topLeft.x + 350, y + 10, "grå: inga svar under perioden", smallPoints);
}

void drawHardest(Surface& s, const Statistics& stats, Point topLeft, NameStyle style) {
    text(s, topLeft.x, topLeft.y, "Svåraste tonerna", textPoints);
    double y = topLeft.y + 300;
    if (stats.hardest.empty()) {
        text(s, topLeft.x, y, "Ingen ton har missats eller gått långsamt", smallPoints);
        text(s, topLeft.x, y + 200, "(minst tre svar per ton räknas).", smallPoints);
        return;
    }
    int rank = 0;
    for (const NoteStats& n : stats.hardest) {
        text(s, topLeft.x, y, std::to_string(++rank) + ". " + panelNameOf(n.note, style),
             textPoints);
        text(s, topLeft.x + 250, y + 230,
             std::to_string(n.misses) + " fel av " + std::to_string(n.answers) + " (" +
                 percentText(n.missShare()) + "), mediantid " + secondsText(n.medianMs),
             smallPoints);
        y += 480;
    }
}

// One strip of the history: a value per day, drawn as bars or as points joined day to day.
void drawStrip(Surface& s, const Statistics& stats, std::string_view title, double maximum,
               const std::string& maximumLabel, bool bars, Point topLeft, Point bottomRight,
               double (*value)(const DayStats&)) {
    text(s, topLeft.x + 60, topLeft.y - 230, title, smallPoints);
    s.setDrawWidth(1);
    s.line({topLeft.x, topLeft.y}, {topLeft.x, bottomRight.y}, ink);
    s.lineTo({bottomRight.x, bottomRight.y}, ink);
    s.line({topLeft.x - 60, topLeft.y}, {topLeft.x, topLeft.y}, ink);
    s.line({topLeft.x + 1, topLeft.y}, {bottomRight.x, topLeft.y}, lightGrey);
    rightText(s, topLeft.x - 80, topLeft.y - 90, maximumLabel, smallPoints);
    rightText(s, topLeft.x - 80, bottomRight.y - 150, "0", smallPoints);
    const double days = static_cast<double>(stats.lastDay - stats.firstDay + 1);
    const double dayWidth = (bottomRight.x - topLeft.x) / days;
    auto xOf = [&](std::int64_t day) {
        return topLeft.x + (static_cast<double>(day - stats.firstDay) + 0.5) * dayWidth;
    };
    auto yOf = [&](double v) {
        return bottomRight.y - std::min(v, maximum) / maximum * (bottomRight.y - topLeft.y);
    };
    const double half = std::max(8.0, std::min(150.0, dayWidth * 0.35));
    const DayStats* previous = nullptr;
    for (const DayStats& d : stats.days) {
        if (d.day < stats.firstDay || d.day > stats.lastDay) {
            continue;
        }
        const double x = xOf(d.day);
        const double y = yOf(value(d));
        if (bars) {
            s.filledBox({x - half, y}, {x + half, bottomRight.y}, staffBlue);
        } else {
            if (previous && previous->day + 1 == d.day) {
                s.setDrawWidth(2);
                s.line({xOf(previous->day), yOf(value(*previous))}, {x, y}, staffBlue);
            }
            s.filledBox({x - 45, y - 45}, {x + 45, y + 45}, ink);
        }
        previous = &d;
    }
}

void drawHistory(Surface& s, const Statistics& stats, double top) {
    const double left = 1300;
    const double right = StatisticsWidth - 300;
    int mostAnswers = 0;
    int slowest = 0;
    for (const DayStats& d : stats.days) {
        mostAnswers = std::max(mostAnswers, d.answers);
        slowest = std::max(slowest, d.medianMs);
    }
    const double answersMax = niceCeiling(mostAnswers);
    const double secondsMax = niceCeiling(slowest / 1000.0);
    const double stripHeight = 620;
    const double gap = 380;
    drawStrip(s, stats, "Antal svar per dag", answersMax, numberText(answersMax), true, {left, top},
              {right, top + stripHeight}, [](const DayStats& d) { return double(d.answers); });
    top += stripHeight + gap;
    drawStrip(s, stats, "Andel rätt per dag", 100, "100 %", false, {left, top},
              {right, top + stripHeight},
              [](const DayStats& d) { return d.answers ? 100.0 * d.right / d.answers : 0.0; });
    top += stripHeight + gap;
    drawStrip(s, stats, "Mediantid per dag", secondsMax, numberText(secondsMax) + " s", false,
              {left, top}, {right, top + stripHeight},
              [](const DayStats& d) { return d.medianMs / 1000.0; });
    top += stripHeight;
    // The days under the last strip: the first and the last, and some between.
    const std::int64_t days = stats.lastDay - stats.firstDay + 1;
    const bool years = dateOfDay(stats.firstDay).year != dateOfDay(stats.lastDay).year;
    const std::int64_t labels = std::min<std::int64_t>(days, 7);
    const double dayWidth = (right - left) / static_cast<double>(days);
    for (std::int64_t i = 0; i < labels; ++i) {
        const std::int64_t day =
            labels == 1 ? stats.firstDay : stats.firstDay + i * (days - 1) / (labels - 1);
        const double x = left + (static_cast<double>(day - stats.firstDay) + 0.5) * dayWidth;
        s.setDrawWidth(1);
        s.line({x, top}, {x, top + 60}, ink);
        centredText(s, x, top + 80, dayText(day, years), smallPoints);
    }
}

}  // namespace

Rgb noteColour(double missShare, int medianMs) {
    const std::size_t column = missShare < MissShareSteps[0]   ? 0
                               : missShare < MissShareSteps[1] ? 1
                                                               : 2;
    const std::size_t row = medianMs < MedianMsSteps[0] ? 0 : medianMs < MedianMsSteps[1] ? 1 : 2;
    return palette[row][column];
}

std::string secondsText(int ms) {
    const int tenths = (ms + 50) / 100;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

std::string percentText(double share) {
    return std::to_string(static_cast<long long>(std::lround(share * 100))) + " %";
}

std::string dayText(std::int64_t day, bool withYear) {
    static constexpr std::array<std::string_view, 12> months{
        "jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
    const CivilDate date = dateOfDay(day);
    std::string t = std::to_string(date.day) + " " +
                    std::string(months[static_cast<std::size_t>(date.month - 1)]);
    if (withYear) {
        t += ' ';
        t += std::to_string(date.year);
    }
    return t;
}

void drawStatistics(Surface& s, const Statistics& stats, std::string_view keyText,
                    NameStyle style) {
    s.Cls();
    // The picture's twips span the whole drawing area: at its own size 15 to the pixel, and
    // smaller on a screen too small for it (the texts keep their size).
    s.setScale({0, 0}, {StatisticsWidth, StatisticsHeight});
    s.setFillStyle(FillStyle::Transparent);
    s.filledBox({0, 0}, {StatisticsWidth, StatisticsHeight}, colour::white);
    text(s, 300, 150, "Statistik: " + std::string(periodName(stats.period)), titlePoints);
    std::string summary = std::string(rangeName(stats.range)) + " · " + std::string(keyText);
    text(s, 300, 620, summary, textPoints);
    std::string counts = "Inga svar under perioden.";
    if (stats.answers > 0) {
        counts = std::to_string(stats.answers) + " svar i " + std::to_string(stats.exercises) +
                 (stats.exercises == 1 ? " avslutad övning" : " avslutade övningar") + " · " +
                 percentText(1.0 - double(stats.misses) / stats.answers) + " rätt · mediantid " +
                 secondsText(stats.medianMs);
    }
    rightText(s, StatisticsWidth - 300, 620, counts, textPoints);
    drawStaves(s, stats, keyText, {300, 1050}, {9500, 6350});
    drawKeyboard(s, stats, {300, 6500}, {9500, 8150});
    drawLegend(s, {9900, 1050});
    drawHardest(s, stats, {9900, 3900}, style);
    drawHistory(s, stats, 8750);
}

}  // namespace melvanda
