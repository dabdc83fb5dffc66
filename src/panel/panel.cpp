#include "panel/panel.h"

#include <cmath>
#include <string>

#include "drawing/surface.h"

namespace melvanda {

namespace {

constexpr std::array<const char*, 5> OctaveLabels{"Stora oktaven", "Lilla oktaven",
                                                  "Ett-strukna oktaven", "Två-strukna oktaven", ""};

struct BlackKeyShape {
    int whiteKeyLeft;  // within the octave
    double left;
    double right;
};
// C sharp and F sharp lean left of their border, D sharp and A sharp right, G sharp is centred.
constexpr std::array<BlackKeyShape, 5> BlackKeyShapes{{
    {0, 0.7, 1.2},
    {1, 1.8, 2.3},
    {3, 3.7, 4.2},
    {4, 4.75, 5.25},
    {5, 5.8, 6.3},
}};

void printAt(Surface& s, double x, double y, std::string_view text) {
    s.setCurrentX(x);
    s.setCurrentY(y);
    s.print(text);
}

}  // namespace

AnswerPanel::AnswerPanel(Surface& picture) : picture_(picture) {
    picture_.setScale({0, 1.5}, {WhiteKeyCount + 0.1, -0.01});
    picture_.setFillStyle(FillStyle::Solid);
}

ClickedKey AnswerPanel::keyAt(double x, double y) const {
    return hitTest(x, y, BlackKeyLeft, BlackKeyRight);
}

void AnswerPanel::draw(DisplayMode mode) {
    picture_.Cls();
    picture_.setFontSize(14);
    if (mode == DisplayMode::PianoOnly) {
        picture_.setScale({0, 1}, {WhiteKeyCount + 0.1, -0.5});
    } else {
        picture_.setScale({0, 1.5}, {WhiteKeyCount + 0.1, -0.01});
    }
    if (mode != DisplayMode::PianoOnly) {
        drawNameGrid();
    }
    if (mode != DisplayMode::NamesOnly) {
        drawKeyboard();
    }
}

void AnswerPanel::drawNameGrid() {
    int letter = 0;
    for (int i = 1; i <= WhiteKeyCount - 1; ++i) {
        picture_.line({double(i), 0}, {double(i), 1.3}, colour::black);
        letter = letter % 7 + 1;
        printAt(picture_, i - 0.7, 1.25, std::string(1, NoteLetters[letter - 1]));
    }
    picture_.filledBox({14, 0.01}, {15, 0.99}, colour::yellow);
    printAt(picture_, WhiteKeyCount - 0.7, 1.25, "C");
    int label = 0;
    for (int j = 0; j <= WhiteKeyCount - 1; j += 7) {
        ++label;
        picture_.line({double(j), 0}, {double(j), 1.5}, colour::black);
        printAt(picture_, j + 0.7, 1.45, OctaveLabels[static_cast<std::size_t>(label - 1)]);
    }
    picture_.line({0, 1.3}, {double(WhiteKeyCount), 1.3}, colour::black);
}

void AnswerPanel::drawKeyboard() {
    for (int k = 1; k <= WhiteKeyCount - 1; ++k) {
        if (k == 14) {
            picture_.filledBox({14, 0.01}, {15, 0.99}, colour::yellow);
        }
        picture_.line({double(k), 0}, {double(k), 1}, colour::black);
    }
    picture_.setFillStyle(FillStyle::Transparent);
    picture_.box({0, 0}, {double(WhiteKeyCount), 1});
    // The groups past the right edge are drawn (and clipped) too, so that the top C's C sharp
    // and the entries beyond it are recorded.
    for (int o = 0; o <= WhiteKeyCount + 8; o += 7) {
        for (const BlackKeyShape& key : BlackKeyShapes) {
            // Drawn at the exact edges; only the recorded copies are single precision, which
            // is what clicks are compared with.
            const double left = o + key.left;
            const double right = o + key.right;
            picture_.filledBox({left, 0.4}, {right, 1}, colour::black);
            const auto entry = static_cast<std::size_t>(o + key.whiteKeyLeft);
            BlackKeyLeft[entry] = static_cast<float>(left);
            BlackKeyRight[entry] = static_cast<float>(right);
        }
    }
}

ClickedKey hitTest(double x, double y, const std::array<float, BlackKeyEntries>& blackKeyLeft,
                   const std::array<float, BlackKeyEntries>& blackKeyRight) {
    // Positions are single precision, like the recorded edges, so that a click on an edge
    // compares equal to it.
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    ClickedKey key;
    key.whiteKey = static_cast<int>(std::floor(fx)) + 1;
    if (fy >= 0.4F && fy <= 1.0F) {
        for (int k = 0; k <= WhiteKeys; ++k) {
            const auto entry = static_cast<std::size_t>(k);
            // An entry that no keyboard drawing has recorded is empty (both edges 0).
            const bool recorded = blackKeyLeft[entry] < blackKeyRight[entry];
            if (hasBlackKeyRightOf(k) && recorded && blackKeyLeft[entry] <= fx &&
                fx <= blackKeyRight[entry]) {
                key.blackKey = k + 1;
                break;
            }
        }
    }
    return key;
}

int soundEntryOf(const ClickedKey& key) {
    // Both numbers are 1-based: white key n is entry n - 1, the black key right of it entry
    // FirstBlackKeyEntry + n - 1.
    return key.blackKey == ClickedKey::noBlackKey ? key.whiteKey - 1
                                                  : FirstBlackKeyEntry + key.blackKey - 1;
}

ClickedKey keyOfMidiNote(int note) {
    if (!isPanelMidiKey(note)) {
        return {WhiteKeys + 1, ClickedKey::noBlackKey};
    }
    // Within an octave from C: the white key each semitone falls on, and whether it is the black
    // key right of that white key.
    static constexpr std::array<int, 12> whiteOfSemitone{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static constexpr std::array<bool, 12> blackSemitone{false, true,  false, true,  false, false,
                                                        true,  false, true,  false, true,  false};
    const int fromLowest = note - LowestMidiKey;
    const auto semitone = static_cast<std::size_t>(fromLowest % 12);
    const int whiteKey = 7 * (fromLowest / 12) + whiteOfSemitone[semitone] + 1;
    return {whiteKey, blackSemitone[semitone] ? whiteKey : ClickedKey::noBlackKey};
}

}  // namespace melvanda
