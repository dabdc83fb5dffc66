#include "progress/statistics_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "exercise/note_selection.h"
#include "exercise/note_set.h"
#include "exercise/session.h"
#include "staff/clef_shape.h"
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
constexpr double Margin = 300;

// The advance widths of Liberation Sans, the font both front ends draw the picture's texts in,
// in thousandths of an em: the printable ASCII characters, from the space on.
constexpr std::array<std::uint16_t, 95> AsciiWidths{
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};
// Its ascent and descent, 1.117 ems, and a little more: a front end rounds each to whole pixels.
constexpr double LineEms = 1.2;

// The width of a text in ems. Of the other characters the picture writes, Å and Ä are as wide as
// A, Ö as O, the middle dot as a colon, and the rest (å, ä, ö, é, the en dash) as a digit.
double ems(std::string_view text) {
    double thousandths = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127) {
            thousandths += AsciiWidths[c - 32];
            continue;
        }
        if ((c & 0xC0) == 0x80) {
            continue;  // a continuation byte: its character is counted by its first byte
        }
        const std::string_view rest = text.substr(i);
        thousandths += rest.starts_with("\u00c5") || rest.starts_with("\u00c4") ? 667
                       : rest.starts_with("\u00d6")                             ? 778
                       : rest.starts_with("\u00b7")                             ? 333
                                                                                : 556;
    }
    return thousandths / 1000;
}

// The picture's texts, drawn `drawn` times their size and taking `onPicture` times their size of
// the picture's twips: on a picture shown smaller than its own size, texts shrink with it down to
// MinTextScale, and the picture is laid out around their size.
class Writer {
  public:
    Writer(Surface& s, double shownAt)
        : s_(s),
          drawn_(std::max(shownAt, MinTextScale)),
          onPicture_(drawn_ / std::max(shownAt, 0.01)),
          pixel_(TwipsPerPixel / std::max(shownAt, 0.01)) {}

    // Half a pixel more a character: small text is drawn with each advance rounded to whole
    // pixels.
    double width(std::string_view t, double points) const {
        const auto characters = static_cast<double>(std::count_if(t.begin(), t.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
        return ems(t) * points * 20 * onPicture_ + characters * pixel_ / 2;
    }
    double height(double points) const { return LineEms * points * 20 * onPicture_; }
    void at(double x, double y, std::string_view t, double points) {
        s_.setFontSize(points * drawn_);
        s_.setCurrentX(x);
        s_.setCurrentY(y);
        s_.print(t);
    }
    void right(double right, double y, std::string_view t, double points) {
        at(right - width(t, points), y, t, points);
    }
    // Centred on `centre`, but within the picture's margins.
    void centred(double centre, double y, std::string_view t, double points) {
        const double w = width(t, points);
        at(std::clamp(centre - w / 2, Margin / 2, StatisticsWidth - Margin / 2 - w), y, t, points);
    }

  private:
    Surface& s_;
    double drawn_;
    double onPicture_;
    double pixel_;  // the picture's twips a pixel of the screen
};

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
        return countText(std::llround(value));
    }
    const long tenths = std::lround(value * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// The staff: positions are `step` twips apart, position 1 (the top line) at `top`.
struct StaffGeometry {
    double left, right, top, step;
    double y(double position) const { return top + (position - 1) * step; }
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

const NoteStats* findNote(const Statistics& stats, Clef clef, int position, int alteration) {
    for (const NoteStats& n : stats.notes) {
        if (n.note.clef == clef && n.note.position == position && n.note.alteration == alteration) {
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

// A head stands out this many positions above and below its own, with its coloured box.
constexpr double HeadReach = 1.4;

// One staff of the statistics: its clef, the positions it shows (top down), and where its key
// signature's signs stand.
struct StatisticsStaff {
    Clef clef;
    std::vector<int> positions;
    std::array<int, 6> signature;
};

void drawStaffRow(Surface& s, const Statistics& stats, const StaffRow& row, const Key& key,
                  const StatisticsStaff& staff, const StaffGeometry& g) {
    const double k = g.step / 200;
    const Clef clef = staff.clef;
    const int count = static_cast<int>(staff.positions.size());
    const bool signature = (key.kind == KeyKind::Sharps || key.kind == KeyKind::Flats);
    const double clefLeft = g.left + 60 * k;
    const double signaturesLeft = clefExtent(clef, clefLeft, g.step).right + 300 * k;
    const double notesLeft = signaturesLeft + (signature ? key.signs * 330 * k : 0) + 100 * k;
    const double spacing = (g.right - 200 * k - notesLeft) / count;
    struct Head {
        double x, y;
        int position;
        const NoteStats* stats;
        DrawnSign sign;
    };
    std::vector<Head> heads;
    for (int i = count - 1; i >= 0; --i) {
        const int position = staff.positions[static_cast<std::size_t>(i)];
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
        const double x = notesLeft + (count - 1 - i + 0.5) * spacing;
        heads.push_back(
            {x, g.y(position), position, findNote(stats, clef, position, alteration), sign});
    }
    // The coloured boxes first, so that the staff's lines cross them.
    const double boxHalfWidth = std::min(0.45 * spacing, 330 * k);
    const double boxHalfHeight = HeadReach * g.step;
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
    drawClef(s, clef, clefLeft, g.top, g.step, staffBlue);
    if (signature) {
        const auto& positions = staff.signature;
        for (int i = 0; i < key.signs; ++i) {
            const double x = signaturesLeft + 30 * k + i * 330 * k;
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

// The staves the statistics show: the clef-and-range button's, or the staff (or both staves of
// the grand staff) of the set of one's own with the positions it holds.
std::vector<StatisticsStaff> staffsOf(const Statistics& stats, KeyKind kind) {
    if (stats.set == 0) {
        const int rangeSize = isSmallRange(stats.range) ? SmallRangeSize : LargeRangeSize;
        StatisticsStaff staff{clefOfRange(stats.range), {}, {}};
        for (int p = lowestPosition(rangeSize); p <= highestPosition(rangeSize); ++p) {
            staff.positions.push_back(p);
        }
        if (kind == KeyKind::Sharps || kind == KeyKind::Flats) {
            staff.signature = signaturePositions(kind, staff.clef);
        }
        return {staff};
    }
    std::vector<StatisticsStaff> staves;
    const std::optional<NoteSet> set = NoteSet::fromCode(stats.set);
    if (!set) {
        return staves;
    }
    for (int i = 0; i < staffCount(set->clef); ++i) {
        StatisticsStaff staff{clefOfStaff(set->clef, i), {}, {}};
        set->forEach([&](StaffSpot spot) {
            if (spot.staff == i) {
                staff.positions.push_back(spot.position);
            }
        });
        if (kind == KeyKind::Sharps || kind == KeyKind::Flats) {
            staff.signature = keySignaturePositions(staff.clef, kind);
        }
        if (!staff.positions.empty()) {
            staves.push_back(std::move(staff));
        }
    }
    return staves;
}

void drawStaves(Surface& s, Writer& w, const Statistics& stats, std::string_view keyText,
                Point topLeft, Point bottomRight) {
    // Every key's notes are shown by how they sound, as random accidentals', without a
    // signature.
    const Key key = stats.allKeys ? keyFromText(KeyEntries.back()) : keyFromText(keyText);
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
    const std::vector<StatisticsStaff> staves = staffsOf(stats, key.kind);
    if (staves.empty()) {
        return;
    }
    std::string title = "Notraden, " + std::string(clefNoun(staves[0].clef));
    if (staves.size() > 1) {
        title = "Notraden, ackolad";
    }
    w.at(topLeft.x, topLeft.y, title, textPoints);
    const double rowsTop = topLeft.y + w.height(textPoints) + 100;
    const double rowHeight =
        (bottomRight.y - rowsTop) / static_cast<double>(rows.size() * staves.size());
    // The same step for every staff, so that one note looks the same on each.
    double top = 1;
    double bottom = 9;
    for (const StatisticsStaff& staff : staves) {
        const ClefExtent clefReach = clefExtent(staff.clef, 0, 1);
        top = std::min({top, staff.positions.front() - HeadReach, clefReach.top});
        bottom = std::max({bottom, staff.positions.back() + HeadReach, clefReach.bottom});
    }
    const bool named = rows.size() > 1;
    const double nameHeight = named ? w.height(smallPoints) + 60 : 0;
    const double step = std::min(150.0, (rowHeight - nameHeight - 60) / (bottom - top));
    std::size_t at = 0;
    for (const StatisticsStaff& staff : staves) {
        for (const StaffRow& row : rows) {
            const double rowTop = rowsTop + static_cast<double>(at++) * rowHeight;
            if (named) {
                w.at(topLeft.x, rowTop, row.name, smallPoints);
            }
            const double staffTop = rowTop + nameHeight +
                                    (rowHeight - nameHeight - (bottom - top) * step) / 2 -
                                    (top - 1) * step;
            const StaffGeometry g{topLeft.x, bottomRight.x, staffTop, step};
            drawStaffRow(s, stats, row, key, staff, g);
        }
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

// The keyboard's title at `top`, its keys down to the names of the C keys at `bottom`.
void drawKeyboard(Surface& s, Writer& w, const Statistics& stats, double left, double right,
                  double top, double bottom) {
    w.at(left, top, "Tangenterna", textPoints);
    const double keysTop = top + w.height(textPoints) + 80;
    const double keysBottom = bottom - w.height(smallPoints) - 30;
    const double keyWidth = (right - left) / WhiteKeys;
    auto x = [&](double keys) { return left + keys * keyWidth; };
    static constexpr std::array<int, 7> whiteSemitones{0, 2, 4, 5, 7, 9, 11};
    for (int white = 0; white < WhiteKeys; ++white) {
        const int midi =
            36 + 12 * (white / 7) + whiteSemitones[static_cast<std::size_t>(white % 7)];
        const KeyStats* k = findKey(stats, midi);
        cell(s, {x(white), keysTop}, {x(white + 1), keysBottom},
             k ? noteColour(k->missShare(), k->medianMs) : colour::white, ink);
        if (white % 7 == 0) {
            w.centred(x(white + 0.5), keysBottom + 30,
                      std::string(1, 'C').append(std::to_string(white / 7)), smallPoints);
        }
    }
    // The panel's black keys: C sharp and F sharp lean left of their border, D sharp and A sharp
    // right, G sharp is centred.
    static constexpr std::array<std::array<double, 3>, 5> shapes{
        {{0, 0.7, 1.2}, {1, 1.8, 2.3}, {3, 3.7, 4.2}, {4, 4.75, 5.25}, {5, 5.8, 6.3}}};
    const double blackBottom = keysTop + (keysBottom - keysTop) * 0.6;
    for (int octave = 0; octave * 7 < WhiteKeys; ++octave) {
        for (const auto& shape : shapes) {
            const double keyLeft = octave * 7 + shape[1];
            const double keyRight = std::min<double>(octave * 7 + shape[2], WhiteKeys);
            if (keyLeft >= WhiteKeys) {
                continue;
            }
            const int midi =
                36 + 12 * octave + whiteSemitones[static_cast<std::size_t>(shape[0])] + 1;
            const KeyStats* k = findKey(stats, midi);
            s.filledBox({x(keyLeft), keysTop}, {x(keyRight), blackBottom}, ink);
            if (k) {
                // A black rim keeps it a black key.
                const double rim = 45;
                s.filledBox({x(keyLeft) + rim, keysTop + rim},
                            {x(keyRight) - rim, blackBottom - rim},
                            noteColour(k->missShare(), k->medianMs));
            }
        }
    }
}

// The legend's texts, and the width of its grid's first column and of its cells.
struct Legend {
    std::array<std::string, 3> columns{
        std::string("under ") + percentText(MissShareSteps[0]),
        percentText(MissShareSteps[0]).substr(0, 2) + "–" + percentText(MissShareSteps[1]),
        std::string("minst ") + percentText(MissShareSteps[1])};
    std::array<std::string, 3> rows{
        std::string("under ") + secondsText(MedianMsSteps[0]),
        secondsText(MedianMsSteps[0]).substr(0, 3) + "–" + secondsText(MedianMsSteps[1]),
        std::string("minst ") + secondsText(MedianMsSteps[1])};
    static constexpr std::string_view title = "Färgerna";
    static constexpr std::string_view subtitle = "Andel fel åt höger, mediantid nedåt";
    static constexpr std::string_view grey = "grå: inga svar under perioden";
    double labelWidth = 0, cellWidth = 0;

    explicit Legend(const Writer& w) {
        for (std::size_t i = 0; i < 3; ++i) {
            labelWidth = std::max(labelWidth, w.width(rows[i], smallPoints) + 150);
            cellWidth = std::max(cellWidth, w.width(columns[i], smallPoints) + 150);
        }
        cellWidth = std::max(cellWidth, 700.0);
    }
    double width(const Writer& w) const {
        return std::max({labelWidth + 3 * cellWidth, w.width(subtitle, smallPoints),
                         350 + w.width(grey, smallPoints)});
    }
};

// Draws the legend from `topLeft`; returns the y under it.
double drawLegend(Surface& s, Writer& w, const Legend& legend, Point topLeft) {
    double y = topLeft.y;
    w.at(topLeft.x, y, Legend::title, textPoints);
    y += w.height(textPoints) + 40;
    w.at(topLeft.x, y, Legend::subtitle, smallPoints);
    y += w.height(smallPoints) + 120;
    for (std::size_t c = 0; c < 3; ++c) {
        const double centre = topLeft.x + legend.labelWidth + (c + 0.5) * legend.cellWidth;
        w.at(centre - w.width(legend.columns[c], smallPoints) / 2, y, legend.columns[c],
             smallPoints);
    }
    const double gridTop = y + w.height(smallPoints) + 50;
    const double cellHeight = std::max(330.0, w.height(smallPoints) + 100);
    for (std::size_t r = 0; r < 3; ++r) {
        const double top = gridTop + r * cellHeight;
        w.at(topLeft.x, top + (cellHeight - w.height(smallPoints)) / 2, legend.rows[r],
             smallPoints);
        for (std::size_t c = 0; c < 3; ++c) {
            const double x = topLeft.x + legend.labelWidth + c * legend.cellWidth;
            cell(s, {x, top}, {x + legend.cellWidth, top + cellHeight}, palette[r][c], ink);
        }
    }
    y = gridTop + 3 * cellHeight + 150;
    const double lineHeight = std::max(200.0, w.height(smallPoints));
    s.setDrawWidth(1);
    s.circle({topLeft.x + 150, y + lineHeight / 2}, 100, grey, 0.7);
    w.at(topLeft.x + 350, y + (lineHeight - w.height(smallPoints)) / 2, Legend::grey, smallPoints);
    return y + lineHeight;
}

// The hardest notes' lines: a name, and what makes it hard, parted where the column is too
// narrow for it.
struct HardestLines {
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    std::string_view title = "Svåraste tonerna";
    static constexpr double indent = 250;

    // The kinds of stack most often missed, when stacks were read.
    struct OfKinds {};
    HardestLines(const Statistics& stats, NameStyle style, OfKinds)
        : title("Oftast fel: intervall och ackord") {
        if (stats.missedKinds.empty()) {
            entries.push_back({"", {"Inget intervall eller ackord har missats."}});
            return;
        }
        int rank = 0;
        for (const KindStats& k : stats.missedKinds) {
            entries.push_back({std::to_string(++rank) + ". " + std::string(kindName(k.kind, style)),
                               {std::to_string(k.misses) + " fel av " + countText(k.answers) +
                                    " (" + percentText(k.missShare()) + "),",
                                "mediantid " + secondsText(k.medianMs)}});
        }
    }

    HardestLines(const Statistics& stats, NameStyle style) {
        if (stats.hardest.empty()) {
            entries.push_back({"",
                               {"Ingen ton har missats eller gått långsamt",
                                "(minst tre svar per ton räknas)."}});
            return;
        }
        int rank = 0;
        for (const NoteStats& n : stats.hardest) {
            entries.push_back({std::to_string(++rank) + ". " + spelledNameOf(n.note, style),
                               {std::to_string(n.misses) + " fel av " + countText(n.answers) +
                                    " (" + percentText(n.missShare()) + "),",
                                "mediantid " + secondsText(n.medianMs)}});
        }
    }
    double width(const Writer& w, bool oneLine) const {
        double widest = w.width(title, textPoints);
        for (const auto& [name, details] : entries) {
            widest = std::max(widest, w.width(name, textPoints));
            if (oneLine && details.size() == 2) {
                widest =
                    std::max(widest, indent + w.width(details[0] + " " + details[1], smallPoints));
            } else {
                for (const std::string& d : details) {
                    widest = std::max(widest, indent + w.width(d, smallPoints));
                }
            }
        }
        return widest;
    }
};

// Draws the hardest notes from `topLeft` as far down as `bottom` lets them; returns where they
// end.
double drawHardest(Writer& w, const HardestLines& lines, bool oneLine, Point topLeft,
                   double bottom) {
    double y = topLeft.y;
    if (y + w.height(textPoints) > bottom) {
        return y;
    }
    w.at(topLeft.x, y, lines.title, textPoints);
    y += w.height(textPoints) + 80;
    for (const auto& [name, details] : lines.entries) {
        std::vector<std::string> shown = details;
        if (oneLine && shown.size() == 2 && !name.empty()) {
            shown = {details[0] + " " + details[1]};
        }
        const double indent = name.empty() ? 0 : HardestLines::indent;
        const double height = (name.empty() ? 0 : w.height(textPoints)) +
                              static_cast<double>(shown.size()) * w.height(smallPoints);
        if (y + height > bottom) {
            return y;
        }
        if (!name.empty()) {
            w.at(topLeft.x, y, name, textPoints);
            y += w.height(textPoints);
        }
        for (const std::string& d : shown) {
            w.at(topLeft.x + indent, y, d, smallPoints);
            y += w.height(smallPoints);
        }
        y += 110;
    }
    return y;
}

// One strip of the history: a value per day, drawn as bars or as points joined day to day.
void drawStrip(Surface& s, Writer& w, const Statistics& stats, std::string_view title,
               double maximum, const std::string& maximumLabel, bool bars, Point topLeft,
               Point bottomRight, double (*value)(const DayStats&)) {
    const double textHeight = w.height(smallPoints);
    w.at(topLeft.x + 60, topLeft.y - 60 - textHeight, title, smallPoints);
    s.setDrawWidth(1);
    s.line({topLeft.x, topLeft.y}, {topLeft.x, bottomRight.y}, ink);
    s.lineTo({bottomRight.x, bottomRight.y}, ink);
    s.line({topLeft.x - 60, topLeft.y}, {topLeft.x, topLeft.y}, ink);
    s.line({topLeft.x + 1, topLeft.y}, {bottomRight.x, topLeft.y}, lightGrey);
    w.right(topLeft.x - 100, topLeft.y - textHeight / 2, maximumLabel, smallPoints);
    w.right(topLeft.x - 100, bottomRight.y - textHeight / 2, "0", smallPoints);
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

struct History {
    static constexpr double stripHeight = 620;
    double answersMax = 1, secondsMax = 1;
    std::array<std::string, 4> labels;  // the strips' maxima, and their zero
    double left = 0, gap = 0, top = 0, bottom = 0, datesTop = 0;

    History(const Statistics& stats, const Writer& w) {
        int mostAnswers = 0;
        int slowest = 0;
        for (const DayStats& d : stats.days) {
            mostAnswers = std::max(mostAnswers, d.answers);
            slowest = std::max(slowest, d.medianMs);
        }
        answersMax = niceCeiling(mostAnswers);
        secondsMax = niceCeiling(slowest / 1000.0);
        labels = {numberText(answersMax), "100 %", numberText(secondsMax) + " s", "0"};
        double widest = 0;
        for (const std::string& l : labels) {
            widest = std::max(widest, w.width(l, smallPoints));
        }
        left = std::max(1300.0, Margin + widest + 100 + 100);
        gap = std::max(380.0, w.height(smallPoints) + 160);
        // The dates below the last strip's zero, which stands out half a line under it.
        datesTop = StatisticsHeight - 100 - w.height(smallPoints);
        bottom = datesTop - std::max(80.0, w.height(smallPoints) / 2 + 40);
        top = bottom - 3 * stripHeight - 2 * gap;
    }
    // The lowest the picture above may reach: the first strip's title is above it.
    double above() const { return top - gap; }
};

void drawHistory(Surface& s, Writer& w, const Statistics& stats, const History& h) {
    const double right = StatisticsWidth - Margin;
    double top = h.top;
    drawStrip(s, w, stats, "Antal svar per dag", h.answersMax, h.labels[0], true, {h.left, top},
              {right, top + History::stripHeight},
              [](const DayStats& d) { return double(d.answers); });
    top += History::stripHeight + h.gap;
    drawStrip(s, w, stats, "Andel rätt per dag", 100, h.labels[1], false, {h.left, top},
              {right, top + History::stripHeight},
              [](const DayStats& d) { return d.answers ? 100.0 * d.right / d.answers : 0.0; });
    top += History::stripHeight + h.gap;
    drawStrip(s, w, stats, "Mediantid per dag", h.secondsMax, h.labels[2], false, {h.left, top},
              {right, top + History::stripHeight},
              [](const DayStats& d) { return d.medianMs / 1000.0; });
    top += History::stripHeight;
    // The days under the last strip: the first and the last, and some between.
    const std::int64_t days = stats.lastDay - stats.firstDay + 1;
    const bool years = dateOfDay(stats.firstDay).year != dateOfDay(stats.lastDay).year;
    const std::int64_t labels = std::min<std::int64_t>(days, 7);
    const double dayWidth = (right - h.left) / static_cast<double>(days);
    for (std::int64_t i = 0; i < labels; ++i) {
        const std::int64_t day =
            labels == 1 ? stats.firstDay : stats.firstDay + i * (days - 1) / (labels - 1);
        const double x = h.left + (static_cast<double>(day - stats.firstDay) + 0.5) * dayWidth;
        s.setDrawWidth(1);
        s.line({x, top}, {x, top + 60}, ink);
        w.centred(x, h.datesTop, dayText(day, years), smallPoints);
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
    return countText(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

std::string percentText(double share) {
    return std::to_string(static_cast<long long>(std::lround(share * 100))) + " %";
}

std::string countText(long long count) {
    std::string digits = std::to_string(count < 0 ? -count : count);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ' ');
    }
    return count < 0 ? "-" + digits : digits;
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

void drawStatistics(Surface& s, const Statistics& stats, std::string_view keyText, double shownAt,
                    NameStyle style) {
    s.Cls();
    // The picture's twips span the whole drawing area: at its own size 15 to the pixel, and
    // smaller on a screen too small for it.
    s.setScale({0, 0}, {StatisticsWidth, StatisticsHeight});
    s.setFillStyle(FillStyle::Transparent);
    s.filledBox({0, 0}, {StatisticsWidth, StatisticsHeight}, colour::white);
    Writer w(s, shownAt);

    // The header: the period, what the answers are of and how they went.
    double y = 150;
    w.at(Margin, y, "Statistik: " + std::string(periodName(stats.period)), titlePoints);
    y += w.height(titlePoints) + 60;
    const std::optional<NoteSet> set = stats.set != 0 ? NoteSet::fromCode(stats.set) : std::nullopt;
    const std::string summary =
        (set ? describeSet(*set, style) : std::string(rangeName(stats.range))) + " · " +
        std::string(stats.allKeys ? AllKeysCaption : keyText);
    std::string counts = "Inga svar under perioden.";
    if (stats.answers > 0) {
        counts = countText(stats.answers) + " svar i " + countText(stats.exercises) +
                 (stats.exercises == 1 ? " avslutad övning" : " avslutade övningar") + " · " +
                 percentText(1.0 - double(stats.misses) / stats.answers) + " rätt · mediantid " +
                 secondsText(stats.medianMs);
    }
    w.at(Margin, y, summary, textPoints);
    if (Margin + w.width(summary, textPoints) + 400 + w.width(counts, textPoints) >
        StatisticsWidth - Margin) {
        y += w.height(textPoints);
        w.at(Margin, y, counts, textPoints);
    } else {
        w.right(StatisticsWidth - Margin, y, counts, textPoints);
    }
    y += w.height(textPoints);
    if (stats.onlyThisRun) {
        y += 40;
        w.at(Margin, y,
             "Bara svaren från den här gången: de som sparats tidigare gick inte att läsa.",
             smallPoints);
        y += w.height(smallPoints);
    }
    const double contentTop = y + 250;

    // The history along the bottom; above it, the staff and the keyboard on the left, the
    // legend and the hardest notes in a column on the right as wide as their texts.
    const History history(stats, w);
    const double contentBottom = history.above();
    const Legend legend(w);
    const HardestLines hardest(stats, style);
    const HardestLines kinds(stats, style, HardestLines::OfKinds{});
    constexpr double widestColumn = 5400;
    const bool oneLine = std::max(hardest.width(w, true), kinds.width(w, true)) <= widestColumn;
    const double columnWidth = std::min(
        widestColumn, std::max({legend.width(w), hardest.width(w, oneLine),
                                stats.kinds.empty() ? 0.0 : kinds.width(w, oneLine), 3800.0}));
    const double columnLeft = StatisticsWidth - Margin - columnWidth;
    const double legendBottom = drawLegend(s, w, legend, {columnLeft, contentTop});
    const double hardestBottom =
        drawHardest(w, hardest, oneLine, {columnLeft, legendBottom + 350}, contentBottom);
    // Where stacks were read, the kinds most often missed below the notes.
    if (!stats.kinds.empty()) {
        drawHardest(w, kinds, oneLine, {columnLeft, hardestBottom + 200}, contentBottom);
    }

    const double leftRight = columnLeft - 400;
    const double keyboardHeight = w.height(textPoints) + 80 + 1250 + 30 + w.height(smallPoints);
    const double keyboardTop = contentBottom - keyboardHeight;
    drawStaves(s, w, stats, keyText, {Margin, contentTop}, {leftRight, keyboardTop - 250});
    drawKeyboard(s, w, stats, Margin, leftRight, keyboardTop, contentBottom);
    drawHistory(s, w, stats, history);
}

}  // namespace melvanda
