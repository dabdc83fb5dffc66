// The chooser of notes' drawing and what a press on it does (see window/note_chooser.h).

#include "window/note_chooser.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "staff/staff.h"

namespace melvanda {

namespace {

constexpr Rgb ink{0, 0, 0};
constexpr Rgb grey{170, 170, 170};
constexpr Rgb buttonFace{236, 236, 236};
constexpr Rgb chosenFace{190, 215, 245};
constexpr Rgb refusedInk{200, 0, 0};
constexpr double textPoints = 9;
constexpr double presetPoints = 8;

// The staff's columns: one per position, the highest note on the right.
constexpr double ColumnsLeft = 1500;
constexpr double ColumnsRight = 11700;
constexpr double ColumnWidth = (ColumnsRight - ColumnsLeft) / SetPositions;
constexpr double StaffTop = 700;
constexpr double StaffBottom = 5000;

// Liberation Sans averages a little over half an em per character; the buttons are sized by this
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

void button(Surface& s, const NoteChooser::Box& box, std::string_view caption, double points,
            bool chosen) {
    s.filledBox({box.left, box.top}, {box.right, box.bottom}, chosen ? chosenFace : buttonFace);
    s.setDrawWidth(1);
    s.line({box.left, box.top}, {box.right, box.top}, ink);
    s.lineTo({box.right, box.bottom}, ink);
    s.lineTo({box.left, box.bottom}, ink);
    s.lineTo({box.left, box.top}, ink);
    const double height = points * 20 * 1.15;
    text(s, (box.left + box.right - textWidth(caption, points)) / 2,
         (box.top + box.bottom - height) / 2, caption, points);
}

std::string_view presetName(int preset) {
    return preset < Presets ? presetCaption(preset) : "Inga";
}

// The staff of `clef` in the chooser: a step of 100 twips, centred in its band.
StaffGeometry chooserGeometry(ClefChoice clef) {
    StaffGeometry g;
    g.step = 100;
    g.left = 600;
    g.right = ColumnsRight;
    const double span = (HighestSetPosition - LowestSetPosition) * g.step;
    if (clef == ClefChoice::Grand) {
        const double whole = span + 18 * g.step;
        const double top = StaffTop + (StaffBottom - StaffTop - whole) / 2;
        g.topLine = {top + (1 - LowestSetPosition) * g.step,
                     top + (1 - LowestSetPosition + 18) * g.step};
    } else {
        const double top = StaffTop + (StaffBottom - StaffTop - span) / 2;
        g.topLine = {top + (1 - LowestSetPosition) * g.step, 0};
    }
    return g;
}

double columnX(int position) {
    return ColumnsLeft + (HighestSetPosition - position + 0.5) * ColumnWidth;
}

}  // namespace

void NoteChooser::begin(const NoteSet& set, NameStyle style) {
    set_ = set;
    style_ = style;
    refused_ = false;
}

NoteChooser::Box NoteChooser::clefButton(ClefChoice clef) const {
    double x = 1000;
    for (int i = 0; i < ClefChoices; ++i) {
        const auto choice = static_cast<ClefChoice>(i);
        const double width = textWidth(clefChoiceName(choice), textPoints) + 400;
        if (choice == clef) {
            return {x, 150, x + width, 550};
        }
        x += width + 120;
    }
    return {};
}

NoteChooser::Box NoteChooser::presetButton(int preset) const {
    // The four ranges in the first row, the clef's own presets and "Inga" in the second.
    const bool range = preset < 4;
    const int first = range ? 0 : 4;
    const int last = range ? 3 : Presets;
    double x = 300;
    for (int i = first; i <= last; ++i) {
        const double width = textWidth(presetName(i), presetPoints) + 300;
        if (i == preset) {
            const double top = range ? 5150 : 5650;
            return {x, top, x + width, top + 400};
        }
        x += width + 120;
    }
    return {};
}

Point NoteChooser::head(StaffSpot spot) const {
    return {columnX(spot.position), chooserGeometry(set_.clef).y(spot.staff, spot.position)};
}

void NoteChooser::draw(Surface& s) const {
    s.Cls();
    s.setScale({0, 0}, {Width, Height});
    s.setFillStyle(FillStyle::Transparent);
    s.filledBox({0, 0}, {Width, Height}, colour::white);
    text(s, 300, 230, "Klav:", textPoints);
    for (int i = 0; i < ClefChoices; ++i) {
        const auto choice = static_cast<ClefChoice>(i);
        button(s, clefButton(choice), clefChoiceName(choice), textPoints, choice == set_.clef);
    }
    const StaffGeometry g = chooserGeometry(set_.clef);
    drawSystem(s, g, set_.clef, &pictures_);
    for (int staff = 0; staff < staffCount(set_.clef); ++staff) {
        for (int p = LowestSetPosition; p <= HighestSetPosition; ++p) {
            const bool in = set_.has({staff, p});
            // Ledger lines a little wider than the head, short of the next column's.
            drawHead(s, g, columnX(p), staff, p, in ? ink : grey, in,
                     0.45 * ColumnWidth / g.scale());
        }
    }
    for (int preset = 0; preset <= Presets; ++preset) {
        button(s, presetButton(preset), presetName(preset), presetPoints, false);
    }
    if (refused_ && set_.empty()) {
        // Surfaces print in black: the refusal is underlined in red.
        text(s, 300, 6350, "Välj minst en ton.", textPoints);
        s.setDrawWidth(2);
        s.line({300, 6600}, {300 + textWidth("Välj minst en ton.", textPoints), 6600}, refusedInk);
    } else {
        text(s, 300, 6350,
             set_.empty() ? std::string("Inga toner valda.") : describeSet(set_, style_),
             textPoints);
    }
}

bool NoteChooser::press(double x, double y) {
    for (int i = 0; i < ClefChoices; ++i) {
        const auto choice = static_cast<ClefChoice>(i);
        if (clefButton(choice).contains(x, y)) {
            if (choice == set_.clef) {
                return false;
            }
            // The chosen positions stay where they are on the staff; the grand staff's lower
            // staff starts with the upper staff's.
            const std::uint32_t upper = set_.staves[0];
            set_.clef = choice;
            set_.staves = {upper, staffCount(choice) == 2 ? upper : 0U};
            return true;
        }
    }
    for (int preset = 0; preset <= Presets; ++preset) {
        if (presetButton(preset).contains(x, y)) {
            if (preset == Presets) {
                set_.staves = {};
            } else {
                set_ = presetSet(preset, set_.clef);
            }
            return true;
        }
    }
    if (x < ColumnsLeft || x >= ColumnsRight || y < StaffTop || y > StaffBottom) {
        return false;
    }
    const int position =
        HighestSetPosition - static_cast<int>(std::floor((x - ColumnsLeft) / ColumnWidth));
    const StaffGeometry g = chooserGeometry(set_.clef);
    // On the grand staff the column holds the position's head on each staff: the nearer counts.
    const int staff =
        staffCount(set_.clef) == 2 && y > (g.y(0, position) + g.y(1, position)) / 2 ? 1 : 0;
    set_.put({staff, position}, !set_.has({staff, position}));
    return true;
}

bool NoteChooser::accept() {
    refused_ = set_.empty();
    return !refused_;
}

}  // namespace melvanda
