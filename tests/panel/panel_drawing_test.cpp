// The answer panel's drawing in panel units, the black-key edges it records, and the hit test
// that turns a click into a key.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

// Black is expected for lines, outlines, text and black keys; yellow only for the middle C fill.
constexpr Rgb black{0, 0, 0};
constexpr Rgb yellow{255, 255, 0};

// Remembers the scale each primitive was drawn under.
class ScaleRecordingSurface : public RecordingSurface {
  public:
    // Holds one (top-left, bottom-right) pair per primitive, the wipe included, in drawing order.
    std::vector<std::pair<Point, Point>> scales;

  protected:
    // Reads the surface's scale at the moment of the call, after the base class has recorded the
    // op, so each pair lines up with its op.
    void note() { scales.emplace_back(scaleTopLeft(), scaleBottomRight()); }
    void clearDrawing() override {
        RecordingSurface::clearDrawing();
        note();
    }
    void drawLine(Point from, Point to, Rgb colour, int width) override {
        RecordingSurface::drawLine(from, to, colour, width);
        note();
    }
    void drawRect(Point c1, Point c2, Rgb outline, int width, const Rgb* fill) override {
        RecordingSurface::drawRect(c1, c2, outline, width, fill);
        note();
    }
    void fillRect(Point c1, Point c2, Rgb colour) override {
        RecordingSurface::fillRect(c1, c2, colour);
        note();
    }
    void drawEllipse(Point c, double rx, double ry, Rgb colour, int width,
                     const Rgb* fill) override {
        RecordingSurface::drawEllipse(c, rx, ry, colour, width, fill);
        note();
    }
    void drawText(Point topLeft, std::string_view text, double points, Rgb colour) override {
        RecordingSurface::drawText(topLeft, text, points, colour);
        note();
    }
};

// A panel as start-up leaves it.
struct Panel {
    // Members are built in the order they are declared, so this must come before panel, which is
    // built on it.
    ScaleRecordingSurface picture;
    AnswerPanel panel{picture};
    // Earlier ops and scales are forgotten so that the result and the scales hold this draw only,
    // starting from its wipe.
    std::vector<DrawOp> draw(DisplayMode mode) {
        picture.forget();
        picture.scales.clear();
        panel.draw(mode);
        return picture.ops();
    }
};

// Keeps only the ops of one kind, in drawing order, so tests can compare whole sequences.
std::vector<DrawOp> ofKind(const std::vector<DrawOp>& ops, DrawOp::Kind kind) {
    std::vector<DrawOp> found;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(found),
                 [kind](const DrawOp& op) { return op.kind == kind; });
    return found;
}

// Returns the index of the first op of that kind whose two points both match, or -1 after
// reporting a failure. Text ops are looked up with b left as a default Point.
std::ptrdiff_t indexOf(const std::vector<DrawOp>& ops, DrawOp::Kind kind, Point a, Point b) {
    const auto it = std::find_if(ops.begin(), ops.end(), [&](const DrawOp& op) {
        return op.kind == kind && op.a == a && op.b == b;
    });
    if (it == ops.end()) {
        ADD_FAILURE() << "nothing drawn from (" << a.x << ", " << a.y << ") to (" << b.x << ", "
                      << b.y << ")";
        return -1;
    }
    return it - ops.begin();
}

constexpr DisplayMode allModes[] = {DisplayMode::PianoOnly, DisplayMode::NamesOnly,
                                    DisplayMode::PianoAndNames};

TEST(PanelDrawing, EachModeWipesFirstAndDrawsUnderItsScale) {
    for (DisplayMode mode : allModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        Panel p;
        // A new panel already holds the scale of the layout with names, with solid fill. Its top y
        // lies above its bottom y, so y grows upwards.
        EXPECT_EQ(p.picture.scaleTopLeft(), (Point{0, 1.5})) << "as the panel is made";
        EXPECT_EQ(p.picture.scaleBottomRight(), (Point{29.1, -0.01}));
        EXPECT_EQ(p.picture.fillStyle(), FillStyle::Solid);
        const std::vector<DrawOp> ops = p.draw(mode);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front().kind, DrawOp::Kind::Clear);
        // Piano only drops the name band, so its scale runs from 1 down to -0.5 instead of from
        // 1.5 down to -0.01.
        const std::pair<Point, Point> scale =
            mode == DisplayMode::PianoOnly ? std::pair<Point, Point>{{0, 1}, {29.1, -0.5}}
                                           : std::pair<Point, Point>{{0, 1.5}, {29.1, -0.01}};
        // Entry 0 comes from the wipe and is skipped, so the wipe may run under either scale.
        // Every later primitive must use the mode's scale, and that scale stays set after drawing.
        for (std::size_t i = 1; i < p.picture.scales.size(); ++i) {
            EXPECT_EQ(p.picture.scales[i], scale) << "primitive " << i;
        }
        EXPECT_EQ(p.picture.scaleTopLeft(), scale.first);
        EXPECT_EQ(p.picture.scaleBottomRight(), scale.second);
        for (const DrawOp& op : ofKind(ops, DrawOp::Kind::Text)) {
            EXPECT_EQ(op.points, 14);
            EXPECT_EQ(op.colour, black);
        }
        if (mode == DisplayMode::PianoOnly) {
            EXPECT_TRUE(ofKind(ops, DrawOp::Kind::Text).empty()) << "no names with the keyboard";
            // The strip below the keys stays empty.
            for (const DrawOp& op : ops) {
                EXPECT_GE(std::min(op.a.y, op.b.y), 0.0);
            }
        }
    }
}

TEST(PanelDrawing, NoteLettersAndOctaveLabels) {
    for (DisplayMode mode : {DisplayMode::NamesOnly, DisplayMode::PianoAndNames}) {
        Panel p;
        const std::vector<DrawOp> texts = ofKind(p.draw(mode), DrawOp::Kind::Text);
        // Letters sit at y 1.25 and octave labels at 1.45, so y alone tells them apart.
        std::vector<DrawOp> letters;
        std::vector<DrawOp> labels;
        for (const DrawOp& op : texts) {
            (op.a.y == 1.25 ? letters : labels).push_back(op);
        }
        ASSERT_EQ(letters.size(), 29U);
        const std::string order = "CDEFGAH";
        // Column i's letter starts at x = i - 0.7 and runs through CDEFGAH. Column 1 is C at 0.3,
        // and column 29, where (29 - 1) % 7 = 0, is C again.
        for (int i = 1; i <= 29; ++i) {
            const DrawOp& letter = letters[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(letter.text, std::string(1, order[static_cast<std::size_t>((i - 1) % 7)]))
                << "column " << i - 1;
            EXPECT_EQ(letter.a, (Point{i - 0.7, 1.25})) << "column " << i - 1;
        }
        ASSERT_EQ(labels.size(), 5U);
        const std::vector<std::string> names{"Stora oktaven", "Lilla oktaven",
                                             "Ett-strukna oktaven", "Två-strukna oktaven", ""};
        // Labels start 0.7 into each octave: at 0.7, 7.7, 14.7, 21.7 and 28.7. The fifth label,
        // over the single last column, is empty.
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(labels[k].text, names[k]);
            EXPECT_EQ(labels[k].a, (Point{7.0 * static_cast<double>(k) + 0.7, 1.45}));
        }
    }
}

// The grid is 28 column borders up to 1.3, then the five octave borders at 0, 7, 14, 21 and 28 up
// to 1.5, then one rule across at 1.3. Nothing closes x = 29 or y = 0, and the whole sequence must
// match in order.
TEST(PanelDrawing, NameGridLinesAreOpenAtTheRightAndBottom) {
    Panel p;
    const std::vector<DrawOp> lines = ofKind(p.draw(DisplayMode::NamesOnly), DrawOp::Kind::Line);
    std::vector<std::pair<Point, Point>> expected;
    for (int i = 1; i <= 28; ++i) {
        expected.push_back({{double(i), 0}, {double(i), 1.3}});
    }
    for (int j = 0; j <= 28; j += 7) {
        expected.push_back({{double(j), 0}, {double(j), 1.5}});
    }
    expected.push_back({{0, 1.3}, {29, 1.3}});
    std::vector<std::pair<Point, Point>> drawn;
    for (const DrawOp& op : lines) {
        EXPECT_EQ(op.colour, black);
        drawn.emplace_back(op.a, op.b);
    }
    EXPECT_EQ(drawn, expected);
}

TEST(PanelDrawing, MiddleCFillComesWhereEachModeNeedsIt) {
    // The fill sits 0.01 inside the column from 14 to 15 and inside the band from 0 to 1.
    const Point fillA{14, 0.01};
    const Point fillB{15, 0.99};
    {
        Panel p;
        const auto ops = p.draw(DisplayMode::NamesOnly);
        EXPECT_EQ(ofKind(ops, DrawOp::Kind::FilledRect).size(), 1U);
        const auto fill = indexOf(ops, DrawOp::Kind::FilledRect, fillA, fillB);
        ASSERT_GE(fill, 0);
        EXPECT_EQ(ops[static_cast<std::size_t>(fill)].colour, yellow);
        // Both column borders first, then the fill over them; only the octave border at 14 is
        // drawn again afterwards.
        EXPECT_LT(indexOf(ops, DrawOp::Kind::Line, {14, 0}, {14, 1.3}), fill);
        EXPECT_LT(indexOf(ops, DrawOp::Kind::Line, {15, 0}, {15, 1.3}), fill);
        EXPECT_GT(indexOf(ops, DrawOp::Kind::Line, {14, 0}, {14, 1.5}), fill);
        // The "C" of the last column is printed after the fill.
        EXPECT_GT(indexOf(ops, DrawOp::Kind::Text, {29 - 0.7, 1.25}, {}), fill);
    }
    for (DisplayMode mode : {DisplayMode::PianoOnly, DisplayMode::PianoAndNames}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Panel p;
        const auto ops = p.draw(mode);
        const auto fills = ofKind(ops, DrawOp::Kind::FilledRect);
        // Yellow once per pass over the middle C (the grid's and the keyboard's).
        const auto yellowCount = std::count_if(
            fills.begin(), fills.end(), [&](const DrawOp& op) { return op.colour == yellow; });
        EXPECT_EQ(yellowCount, mode == DisplayMode::PianoOnly ? 1 : 2);
        // The keyboard's fill: after the key border at 13, before those at 14 and 15.
        const auto keyboardFill = std::find_if(ops.rbegin(), ops.rend(), [&](const DrawOp& op) {
            return op.kind == DrawOp::Kind::FilledRect && op.colour == yellow;
        });
        ASSERT_NE(keyboardFill, ops.rend());
        EXPECT_EQ(keyboardFill->a, fillA);
        EXPECT_EQ(keyboardFill->b, fillB);
        // Converting the reverse iterator gives the forward index of the last yellow fill. That
        // fill is the keyboard's, because the keyboard is drawn after the grid.
        const auto fill = ops.rend() - keyboardFill - 1;
        EXPECT_LT(indexOf(ops, DrawOp::Kind::Line, {13, 0}, {13, 1}), fill);
        // The keyboard fills the key as it reaches it, so the fill lands directly before the
        // border at 14, between that border and the one at 13.
        EXPECT_EQ(indexOf(ops, DrawOp::Kind::Line, {14, 0}, {14, 1}), fill + 1);
        EXPECT_GT(indexOf(ops, DrawOp::Kind::Line, {15, 0}, {15, 1}), fill);
    }
}

// d is the black key's entry offset within its octave (0, 1, 3, 4 or 5). left and right are its
// edges measured from the octave's start, and each key is 0.5 wide.
struct BlackKey {
    int d;
    double left;
    double right;
};
const std::vector<BlackKey> octave{
    {0, 0.7, 1.2}, {1, 1.8, 2.3}, {3, 3.7, 4.2}, {4, 4.75, 5.25}, {5, 5.8, 6.3}};

TEST(PanelDrawing, KeyboardBordersOutlineAndBlackKeys) {
    for (DisplayMode mode : {DisplayMode::PianoOnly, DisplayMode::PianoAndNames}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Panel p;
        const auto ops = p.draw(mode);
        // The keyboard pass starts at its first key border.
        const auto first = indexOf(ops, DrawOp::Kind::Line, {1, 0}, {1, 1});
        ASSERT_GE(first, 0);
        std::vector<DrawOp> keyboard(ops.begin() + first, ops.end());
        std::vector<std::pair<Point, Point>> borders;
        for (const DrawOp& op : ofKind(keyboard, DrawOp::Kind::Line)) {
            EXPECT_EQ(op.colour, black);
            borders.emplace_back(op.a, op.b);
        }
        std::vector<std::pair<Point, Point>> expectedBorders;
        for (int k = 1; k <= 28; ++k) {
            expectedBorders.push_back({{double(k), 0}, {double(k), 1}});
        }
        EXPECT_EQ(borders, expectedBorders);

        const auto outlines = ofKind(keyboard, DrawOp::Kind::Rect);
        ASSERT_EQ(outlines.size(), 1U);
        EXPECT_EQ(outlines[0].a, (Point{0, 0}));
        EXPECT_EQ(outlines[0].b, (Point{29, 1}));
        EXPECT_EQ(outlines[0].colour, black);
        EXPECT_FALSE(outlines[0].filled) << "the outline must not cover the keys";
        EXPECT_EQ(outlines[0].width, 1);

        // After the outline: six groups of five black keys, the last two past the right edge.
        const auto outline = std::find_if(keyboard.begin(), keyboard.end(), [](const DrawOp& op) {
            return op.kind == DrawOp::Kind::Rect;
        });
        // After the outline come 30 black fills from y 0.4 to 1, in groups at offsets 0, 7, … 35,
        // with each group in octave order.
        const std::vector<DrawOp> keys(outline + 1, keyboard.end());
        ASSERT_EQ(keys.size(), 30U);
        std::size_t n = 0;
        for (int o = 0; o <= 35; o += 7) {
            for (const BlackKey& key : octave) {
                const DrawOp& op = keys[n++];
                EXPECT_EQ(op.kind, DrawOp::Kind::FilledRect);
                EXPECT_EQ(op.colour, black);
                EXPECT_EQ(op.a, (Point{o + key.left, 0.4})) << "group " << o;
                EXPECT_EQ(op.b, (Point{o + key.right, 1})) << "group " << o;
            }
        }
    }
}

TEST(PanelDrawing, BlackKeyEdgesAreRecordedBeyondThePanel) {
    Panel p;
    p.draw(DisplayMode::PianoAndNames);
    const AnswerPanel& panel = p.panel;
    std::vector<bool> written(BlackKeyEntries, false);
    for (int o = 0; o <= 35; o += 7) {
        for (const BlackKey& key : octave) {
            // Entry o + d receives its group's edges as floats. Entries at offsets 2 and 6 are
            // never written and stay zero.
            const auto entry = static_cast<std::size_t>(o + key.d);
            written[entry] = true;
            EXPECT_EQ(panel.BlackKeyLeft[entry], static_cast<float>(o + key.left)) << entry;
            EXPECT_EQ(panel.BlackKeyRight[entry], static_cast<float>(o + key.right)) << entry;
        }
    }
    for (std::size_t entry = 0; entry < written.size(); ++entry) {
        if (!written[entry]) {
            EXPECT_EQ(panel.BlackKeyLeft[entry], 0.0F) << "no key after E or H: " << entry;
            EXPECT_EQ(panel.BlackKeyRight[entry], 0.0F) << entry;
        }
    }
    // The entries past the last visible key, one by one.
    const std::vector<std::pair<int, std::pair<double, double>>> beyond{
        {28, {28.7, 29.2}},   {29, {29.8, 30.3}}, {31, {31.7, 32.2}}, {32, {32.75, 33.25}},
        {33, {33.8, 34.3}},   {35, {35.7, 36.2}}, {36, {36.8, 37.3}}, {38, {38.7, 39.2}},
        {39, {39.75, 40.25}}, {40, {40.8, 41.3}},
    };
    // The groups at 28 and 35 record edges past the panel's end at 29.1; entry 28 is the only one
    // of them partly visible.
    for (const auto& [entry, edges] : beyond) {
        EXPECT_EQ(panel.BlackKeyLeft[static_cast<std::size_t>(entry)],
                  static_cast<float>(edges.first))
            << entry;
        EXPECT_EQ(panel.BlackKeyRight[static_cast<std::size_t>(entry)],
                  static_cast<float>(edges.second))
            << entry;
    }
}

// A names-only draw leaves the edge arrays as they were: zero on a new panel, and the keyboard's
// values after a keyboard draw.
TEST(PanelDrawing, NamesOnlyKeepsTheLastKeyboardsEdges) {
    Panel fresh;
    fresh.draw(DisplayMode::NamesOnly);
    for (std::size_t i = 0; i < BlackKeyEntries; ++i) {
        EXPECT_EQ(fresh.panel.BlackKeyLeft[i], 0.0F) << "no keyboard drawn yet: " << i;
        EXPECT_EQ(fresh.panel.BlackKeyRight[i], 0.0F) << i;
    }
    for (DisplayMode keyboardMode : {DisplayMode::PianoOnly, DisplayMode::PianoAndNames}) {
        Panel p;
        p.draw(keyboardMode);
        // auto copies the arrays, so the comparison checks them against their state before the
        // names-only draw.
        const auto left = p.panel.BlackKeyLeft;
        const auto right = p.panel.BlackKeyRight;
        const auto ops = p.draw(DisplayMode::NamesOnly);
        EXPECT_TRUE(ofKind(ops, DrawOp::Kind::Rect).empty()) << "no keyboard shown";
        EXPECT_EQ(p.panel.BlackKeyLeft, left);
        EXPECT_EQ(p.panel.BlackKeyRight, right);
    }
}

// ---- Hit test ----

struct Keys {
    // Value-initialised to zero, the state of a panel that has never drawn a keyboard.
    std::array<float, BlackKeyEntries> left{};
    std::array<float, BlackKeyEntries> right{};
};

// Copies the edges recorded by one draw, so hit tests can run on them without the panel.
Keys drawnKeys(DisplayMode mode = DisplayMode::PianoAndNames) {
    Panel p;
    p.draw(mode);
    return {p.panel.BlackKeyLeft, p.panel.BlackKeyRight};
}

// hitTest sees only the point and the two edge arrays, not the panel or its mode.
ClickedKey hit(const Keys& keys, double x, double y) {
    return hitTest(x, y, keys.left, keys.right);
}

// White keys are numbered from 1, so the column from x = w to w + 1 is key w + 1.
ClickedKey white(int number) {
    return {number, ClickedKey::noBlackKey};
}

TEST(HitTest, EveryWhiteKeyOutsideTheBlackKeys) {
    const Keys keys = drawnKeys();
    for (int w = 0; w <= 28; ++w) {
        SCOPED_TRACE(w);
        // Front of the key, the name band, below the keys, and the key's left border.
        EXPECT_EQ(hit(keys, w + 0.5, 0.2), white(w + 1));
        EXPECT_EQ(hit(keys, w + 0.5, 1.4), white(w + 1));
        EXPECT_EQ(hit(keys, w + 0.5, -0.3), white(w + 1));
        EXPECT_EQ(hit(keys, w, 0.0), white(w + 1));
        // 0.39 lies just below the black-key band, which starts at 0.4, so only the white key can
        // answer there.
        EXPECT_EQ(hit(keys, w + 0.999, 0.39), white(w + 1));
    }
    // The 0.1 margin right of the last key is a thirtieth white key.
    EXPECT_EQ(hit(keys, 29.0, 0.2), white(30));
    EXPECT_EQ(hit(keys, 29.05, 0.2), white(30));
    EXPECT_EQ(hit(keys, 29.05, 1.2), white(30));
    // soundEntryOf maps white key n to entry n - 1, so margin key 30 lands on entry 29, which the
    // sound-name table leaves empty.
    EXPECT_EQ(soundEntryOf(white(30)), 29);
    EXPECT_EQ(soundEntryOf(white(1)), 0);
}

TEST(HitTest, EveryBlackKeyAtItsCentreAndBothEdges) {
    const Keys keys = drawnKeys();
    int found = 0;
    for (int o = 0; o <= 28; o += 7) {
        for (const BlackKey& key : octave) {
            const int entry = o + key.d;
            // Entries above 28 lie wholly past the panel and are skipped. Entry 28 is counted
            // because its left part is visible.
            if (entry > 28) {
                continue;
            }
            ++found;
            SCOPED_TRACE(entry);
            const double l = o + key.left;
            const double r = o + key.right;
            // Both edges and both band limits, 0.4 and 1.0, belong to the key. blackKey is entry +
            // 1, whiteKey is still floor(x) + 1, and the sound entry is 30 + entry.
            for (double x : {l, (l + r) / 2, r}) {
                for (double y : {0.4, 0.7, 1.0}) {
                    const ClickedKey k = hit(keys, x, y);
                    EXPECT_EQ(k.blackKey, entry + 1) << "x " << x << " y " << y;
                    EXPECT_EQ(k.whiteKey, static_cast<int>(x) + 1) << "x " << x;
                    EXPECT_EQ(soundEntryOf(k), 30 + entry);
                }
                // Above and below the black-key band the white key under x answers.
                EXPECT_EQ(hit(keys, x, 0.39), white(static_cast<int>(x) + 1)) << x;
                EXPECT_EQ(hit(keys, x, 1.01), white(static_cast<int>(x) + 1)) << x;
            }
            // Stepping 0.001 outside either edge falls back to the white key alone.
            EXPECT_EQ(hit(keys, l - 0.001, 0.7).blackKey, ClickedKey::noBlackKey);
            EXPECT_EQ(hit(keys, r + 0.001, 0.7).blackKey, ClickedKey::noBlackKey);
        }
    }
    EXPECT_EQ(found, 21) << "20 whole black keys and the top C sharp";
}

TEST(HitTest, ExamplesFromTheAnswerRules) {
    const Keys keys = drawnKeys();
    EXPECT_EQ(hit(keys, 0.7, 0.5), (ClickedKey{1, 1})) << "both edges belong to the key";
    // 21.7 is entry 21's left edge (21 + 0.7), hit at the bottom of the band. 22.2 is its right
    // edge, over white key 23.
    EXPECT_EQ(hit(keys, 21.7, 0.4), (ClickedKey{22, 22}));
    EXPECT_EQ(hit(keys, 22.2, 1.0), (ClickedKey{23, 22}));
    // 19.8 and 20.3 are entry 19's edges (14 + 5.8 and 14 + 6.3), over white keys 20 and 21.
    EXPECT_EQ(hit(keys, 19.8, 0.5), (ClickedKey{20, 20}));
    EXPECT_EQ(hit(keys, 20.3, 0.5), (ClickedKey{21, 20}));
    // Only the left 0.4 of the top C sharp is on the panel.
    EXPECT_EQ(hit(keys, 28.7, 0.5), (ClickedKey{29, 29}));
    // 29.09 lies within entry 28 (28.7 to 29.2) and in the margin, so whiteKey is 30 and the sound
    // entry is 30 + 28 = 58.
    EXPECT_EQ(hit(keys, 29.09, 0.99), (ClickedKey{30, 29}));
    EXPECT_EQ(soundEntryOf(hit(keys, 29.09, 0.99)), 58);
}

TEST(HitTest, NamesOnlyStillHitsTheRecordedKeys) {
    const Keys keys = drawnKeys(DisplayMode::PianoOnly);
    Panel p;
    p.draw(DisplayMode::PianoOnly);
    p.draw(DisplayMode::NamesOnly);
    // 14.95 falls within entry 14 (14.7 to 15.2). The edges recorded by the piano-only draw still
    // hit after a names-only draw.
    EXPECT_EQ(hit({p.panel.BlackKeyLeft, p.panel.BlackKeyRight}, 14.95, 0.7), (ClickedKey{15, 15}));
    EXPECT_EQ(hit(keys, 14.95, 0.7), (ClickedKey{15, 15}));
}

TEST(HitTest, EntriesNeverRecordedNeverMatch) {
    // No keyboard drawn: every entry is empty, and an empty entry is no key even at x = 0.
    const Keys none;
    for (double x = 0; x <= 29.1; x += 0.05) {
        EXPECT_EQ(hit(none, x, 0.7).blackKey, ClickedKey::noBlackKey) << x;
    }
    EXPECT_EQ(hit(none, 0.0, 0.4).blackKey, ClickedKey::noBlackKey);
    // A names-only draw on a new panel records nothing, so 0.95, inside the first black key's
    // usual span, gives plain white key 1.
    Panel namesOnly;
    namesOnly.draw(DisplayMode::NamesOnly);
    EXPECT_EQ(hit({namesOnly.panel.BlackKeyLeft, namesOnly.panel.BlackKeyRight}, 0.95, 0.7),
              white(1));

    // After E and after H there is no key, whatever the entry holds.
    Keys planted = drawnKeys();
    // These entries are 2 or 6 modulo 7, that is E and H. Edges planted there are still refused,
    // so the entry's letter is checked before its edges.
    for (std::size_t entry : {2U, 6U, 9U, 13U, 16U, 20U, 23U, 27U}) {
        planted.left[entry] = static_cast<float>(entry) + 0.3F;
        planted.right[entry] = static_cast<float>(entry) + 0.9F;
        EXPECT_EQ(hit(planted, static_cast<double>(entry) + 0.6, 0.7).blackKey,
                  ClickedKey::noBlackKey)
            << entry;
    }
}

}  // namespace
}  // namespace melvanda
