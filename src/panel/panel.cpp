#include "panel/panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/surface.h"

namespace melvanda {

namespace {

constexpr std::array<const char*, 5> OctaveLabels{"Stora oktaven", "Lilla oktaven",
                                                  "Ett-strukna oktaven", "Två-strukna oktaven", ""};
// The octaves an extended panel adds, below and above.
constexpr std::array<const char*, 2> OctavesBelow{"Kontraoktaven", "Subkontraoktaven"};
constexpr std::array<const char*, 2> OctavesAbove{"Tre-strukna oktaven", "Fyr-strukna oktaven"};

// The drawing area's width in pixels for which the panel's names are sized (the window's).
constexpr double LaidOutPixels = 777;

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The caption of the octave from the C at white key `c`; a C that ends the panel alone is the
// top C and has none in Swedish, as in the four octaves of the clef-and-range buttons.
std::string octaveCaption(int c, bool lastAlone, NameStyle style) {
    const int octave = floorDiv(c, 7);
    if (style == NameStyle::English) {
        std::string caption(1, 'C');
        return caption.append(std::to_string(octave + 2));
    }
    if (lastAlone) {
        return "";
    }
    if (octave < 0) {
        return OctavesBelow[static_cast<std::size_t>(std::min(-octave - 1, 1))];
    }
    if (octave > 3) {
        return OctavesAbove[static_cast<std::size_t>(std::min(octave - 4, 1))];
    }
    return OctaveLabels[static_cast<std::size_t>(octave)];
}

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
    if (keys_ == StandardPanelKeys) {
        return hitTest(x, y, BlackKeyLeft, BlackKeyRight);
    }
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    ClickedKey key;
    key.whiteKey = static_cast<int>(std::floor(fx)) + 1;
    if (fy >= 0.4F && fy <= 1.0F) {
        for (const BlackKeyEdges& black : blackKeys_) {
            if (black.whiteKey >= keys_.first && black.whiteKey <= keys_.last && black.left <= fx &&
                fx <= black.right) {
                key.blackKey = black.whiteKey + 1;
                break;
            }
        }
    }
    return key;
}

bool AnswerPanel::hasKey(const ClickedKey& key) const {
    const bool black = key.blackKey != ClickedKey::noBlackKey;
    const int white = (black ? key.blackKey : key.whiteKey) - 1;
    return white >= keys_.first && white <= keys_.last && (!black || hasBlackKeyRightOf(white));
}

void AnswerPanel::setKeys(PanelKeys keys) {
    keys_ = keys;
    blackKeys_.clear();
    if (keys_ != StandardPanelKeys) {
        // The black keys answer from the start, whichever mode is shown, as they do on the
        // panel of the clef-and-range buttons once its keyboard has been drawn.
        recordBlackKeys(false);
    }
}

void AnswerPanel::draw(DisplayMode mode, NameStyle style) {
    picture_.Cls();
    picture_.setFontSize(14);
    // The four octaves' panel is WhiteKeyCount keys wide; a set's may be wider.
    const double left = keys_.first;
    const double right = keys_ == StandardPanelKeys ? WhiteKeyCount + 0.1 : keys_.last + 1.1;
    if (mode == DisplayMode::PianoOnly) {
        picture_.setScale({left, 1}, {right, -0.5});
    } else {
        picture_.setScale({left, 1.5}, {right, -0.01});
    }
    if (mode != DisplayMode::PianoOnly) {
        drawNameGrid(style);
    }
    if (mode != DisplayMode::NamesOnly) {
        drawKeyboard();
    }
    for (const int key : marks_) {
        drawMark(key, StackMarkColour, mode != DisplayMode::NamesOnly);
    }
    if (heard_) {
        drawMark(*heard_, HeardKeyColour, mode != DisplayMode::NamesOnly);
    }
}

void AnswerPanel::drawMark(int key, Rgb colour, bool keyboard) {
    const ClickedKey k = keyOfPitch(key);
    const bool black = k.blackKey != ClickedKey::noBlackKey;
    const int white = (black ? k.blackKey : k.whiteKey) - 1;
    if (!hasKey(k)) {
        return;
    }
    if (!black) {
        // Inside the key's lines, and below the black keys where a keyboard is drawn: its front.
        picture_.filledBox({white + 0.08, 0.03}, {white + 0.92, keyboard ? 0.37 : 0.97}, colour);
        return;
    }
    for (const BlackKeyShape& shape : BlackKeyShapes) {
        if (((white % 7) + 7) % 7 == shape.whiteKeyLeft) {
            const double left = white - shape.whiteKeyLeft + shape.left;
            const double right = white - shape.whiteKeyLeft + shape.right;
            // Within a black border, so that the key still reads as a black key.
            const double inset = keyboard ? 0.07 : 0;
            picture_.filledBox({left + inset, 0.45}, {right - inset, 0.97}, colour);
        }
    }
}

void AnswerPanel::drawNameGrid(NameStyle style) {
    const int first = keys_.first;
    const int last = keys_.last;
    const double span = last + 1.1 - first;
    // Fixed do's syllables are wider than a letter: smaller, and centred in their column.
    const bool syllables = style == NameStyle::FixedDo;
    const double namePoints = syllables ? std::min(10.0, 10.0 * 29.1 / span) : 14;
    const auto name = [&](int column) {
        const std::string text = noteName(((column % 7) + 7) % 7, 0, style);
        picture_.setFontSize(namePoints);
        if (!syllables) {
            printAt(picture_, column + 1 - 0.7, 1.25, text);
            return;
        }
        // Liberation Sans: a little over half an em per character.
        const double width =
            static_cast<double>(text.size()) * 0.55 * namePoints * 96 / 72 * span / LaidOutPixels;
        printAt(picture_, column + 0.5 - width / 2, 1.25, text);
    };
    for (int i = first + 1; i <= last; ++i) {
        picture_.line({double(i), 0}, {double(i), 1.3}, colour::black);
        name(i - 1);
    }
    picture_.filledBox({14, 0.01}, {15, 0.99}, colour::yellow);
    name(last);
    picture_.setFontSize(std::min(14.0, 14 * 29.1 / span));
    for (int j = first; j <= last; j += 7) {
        picture_.line({double(j), 0}, {double(j), 1.5}, colour::black);
        const bool alone = j == last;
        // The lone top C's caption where it fits, inside the panel.
        printAt(picture_, alone && style == NameStyle::English ? j + 0.1 : j + 0.7, 1.45,
                octaveCaption(j, alone, style));
    }
    picture_.setFontSize(14);
    picture_.line({double(first), 1.3}, {double(last + 1), 1.3}, colour::black);
}

void AnswerPanel::drawKeyboard() {
    for (int k = keys_.first + 1; k <= keys_.last; ++k) {
        if (k == 14) {
            picture_.filledBox({14, 0.01}, {15, 0.99}, colour::yellow);
        }
        picture_.line({double(k), 0}, {double(k), 1}, colour::black);
    }
    picture_.setFillStyle(FillStyle::Transparent);
    picture_.box({double(keys_.first), 0}, {double(keys_.last + 1), 1});
    recordBlackKeys(true);
}

void AnswerPanel::recordBlackKeys(bool draw) {
    if (keys_ != StandardPanelKeys) {
        blackKeys_.clear();
    }
    // The groups past the right edge are drawn (and clipped) too, so that the top C's C sharp
    // and the entries beyond it are recorded.
    for (int o = keys_.first; o <= keys_.last + 8; o += 7) {
        for (const BlackKeyShape& key : BlackKeyShapes) {
            // Drawn at the exact edges; only the recorded copies are single precision, which
            // is what clicks are compared with.
            const double left = o + key.left;
            const double right = o + key.right;
            if (draw) {
                picture_.filledBox({left, 0.4}, {right, 1}, colour::black);
            }
            const int whiteKey = o + key.whiteKeyLeft;
            if (whiteKey >= 0 && whiteKey < BlackKeyEntries) {
                const auto entry = static_cast<std::size_t>(whiteKey);
                BlackKeyLeft[entry] = static_cast<float>(left);
                BlackKeyRight[entry] = static_cast<float>(right);
            }
            if (keys_ != StandardPanelKeys) {
                blackKeys_.push_back(
                    {whiteKey, static_cast<float>(left), static_cast<float>(right)});
            }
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

ClickedKey keyOfPitch(int midi) {
    static constexpr std::array<int, 12> whiteOfSemitone{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static constexpr std::array<bool, 12> blackSemitone{false, true,  false, true,  false, false,
                                                        true,  false, true,  false, true,  false};
    const int fromLowest = midi - LowestMidiKey;
    const int octave = floorDiv(fromLowest, 12);
    const auto semitone = static_cast<std::size_t>(fromLowest - 12 * octave);
    const int whiteKey = 7 * octave + whiteOfSemitone[semitone] + 1;
    return {whiteKey, blackSemitone[semitone] ? whiteKey : ClickedKey::noBlackKey};
}

int midiOfKey(const ClickedKey& key) {
    static constexpr std::array<int, 7> semitones{0, 2, 4, 5, 7, 9, 11};
    const bool black = key.blackKey != ClickedKey::noBlackKey;
    const int white = (black ? key.blackKey : key.whiteKey) - 1;
    const int octave = floorDiv(white, 7);
    return LowestMidiKey + 12 * octave + semitones[static_cast<std::size_t>(white - 7 * octave)] +
           (black ? 1 : 0);
}

}  // namespace melvanda
