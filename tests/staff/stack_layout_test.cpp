// The engraving of stacks measured on its geometry: displaced heads, ledger lines, the order and
// columns of the signs; and for every stack the exercise can ask in the treble and bass clefs,
// no head overlapping a head, no sign overlapping a head or a sign, a ledger line under every
// head beyond the staff.

#include "staff/stack_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "exercise/stack_selection.h"
#include "music/tables.h"
#include "staff/staff.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

TEST(StackLayout, SecondsAndClustersAlternateFromTheBottom) {
    struct Row {
        std::vector<int> positions;
        std::vector<double> headX;
    };
    for (const Row& row : {
             Row{{5, 3}, {0, 0}},                     // a third: one column
             Row{{5, 4}, {0, DisplacedHeadX}},        // a second: the upper to the right
             Row{{4, 5}, {DisplacedHeadX, 0}},        // given top first
             Row{{6, 5, 4}, {0, DisplacedHeadX, 0}},  // a cluster of three
             Row{{7, 6, 5, 4}, {0, DisplacedHeadX, 0, DisplacedHeadX}},
             Row{{9, 8, 6, 5}, {0, DisplacedHeadX, 0, DisplacedHeadX}},  // two seconds
             Row{{9, 7, 6, 4}, {0, 0, DisplacedHeadX, 0}},
         }) {
        std::vector<StackHead> heads;
        for (int p : row.positions) {
            heads.push_back({p, Sign::None});
        }
        EXPECT_EQ(layoutStack(heads).headX, row.headX) << row.positions.front();
    }
}

TEST(StackLayout, LedgerLinesReachEveryHeadBeyondTheStaff) {
    struct Row {
        std::vector<int> positions;
        std::vector<LedgerLine> ledgers;
    };
    constexpr double L = LedgerHalfLength, D = DisplacedHeadX;
    for (const Row& row : {
             Row{{0, 2}, {}},
             Row{{-1, 1}, {{-1, -L, L}}},
             Row{{-3, -2, 1}, {{-1, -L, D + L}, {-3, D - L, D + L}}},  // -3 displaced
             Row{{11, 12}, {{11, -L, D + L}}},                         // 11 displaced above 12
             Row{{12, 13}, {{11, -L, D + L}, {13, -L, L}}},            // 12 displaced above 13
             Row{{10, 11}, {{11, -L, L}}},  // 10 displaced, inside the staff
             Row{{-5, 15},
                 {{-1, -L, L}, {-3, -L, L}, {-5, -L, L}, {11, -L, L}, {13, -L, L}, {15, -L, L}}},
         }) {
        std::vector<StackHead> heads;
        for (int p : row.positions) {
            heads.push_back({p, Sign::None});
        }
        const StackLayout layout = layoutStack(heads);
        ASSERT_EQ(layout.ledgers.size(), row.ledgers.size()) << row.positions.front();
        for (std::size_t i = 0; i < row.ledgers.size(); ++i) {
            EXPECT_EQ(layout.ledgers[i].position, row.ledgers[i].position);
            EXPECT_EQ(layout.ledgers[i].left, row.ledgers[i].left);
            EXPECT_EQ(layout.ledgers[i].right, row.ledgers[i].right);
        }
    }
}

TEST(StackLayout, SignsTakeColumnsTopBottomThenInward) {
    struct Row {
        std::vector<StackHead> heads;  // top first
        std::vector<int> columns;      // each head's sign's column
    };
    const Sign S = Sign::Sharp, F = Sign::Flat, N = Sign::Natural;
    for (const Row& row : {
             Row{{{5, S}}, {1}},
             Row{{{3, S}, {5, S}}, {1, 2}},  // a third: two columns
             Row{{{1, S}, {6, S}}, {1, 1}},  // a sixth: one column
             Row{{{1, F}, {5, F}}, {1, 1}},  // flats a fifth apart fit
             // Top, bottom (a seventh below: the same column), then inward.
             Row{{{1, S}, {3, S}, {5, S}, {7, S}}, {1, 2, 3, 1}},
             Row{{{1, S}, {3, F}, {5, N}, {7, S}}, {1, 2, 3, 1}},
             Row{{{1, F}, {3, F}, {5, F}, {7, F}}, {1, 2, 3, 1}},
             Row{{{1, F}, {5, F}, {7, N}}, {1, 2, 1}},
         }) {
        const StackLayout layout = layoutStack(row.heads);
        ASSERT_EQ(layout.signs.size(), row.columns.size());
        for (const PlacedSign& sign : layout.signs) {
            EXPECT_EQ(sign.column, row.columns[sign.head]) << row.heads.size() << " " << sign.head;
        }
    }
    // One sharp stands where the single note's does, 800 left of its head.
    EXPECT_EQ(layoutStack(std::vector<StackHead>{{5, Sign::Sharp}}).signs[0].anchorX, -800);
}

bool headsOverlap(double x1, int p1, double x2, int p2) {
    // Ellipses of one shape overlap when their centres, with y scaled to make them circles, are
    // closer than a diameter.
    const double dx = x1 - x2, dy = (staffY(p1) - staffY(p2)) * HeadRadiusX / HeadRadiusY;
    return std::hypot(dx, dy) < 2 * HeadRadiusX;
}

Extent headExtent(double x, int p) {
    const double h = HeadPen / 2;
    return {x - HeadRadiusX - h, staffY(p) - HeadRadiusY - h, x + HeadRadiusX + h,
            staffY(p) + HeadRadiusY + h};
}

// Every stack of every family, key and range, with its key's signs, in both clefs.
TEST(StackLayout, NoStackTheExerciseAsksCollides) {
    std::vector<int> treble, bass;
    for (int d = 12; d <= 28; ++d) {
        treble.push_back(d);
    }
    for (int d = 0; d <= 16; ++d) {
        bass.push_back(d);
    }
    int stacks = 0, signs = 0;
    for (std::string_view key : KeyEntries) {
        for (Clef clef : {Clef::Treble, Clef::Bass}) {
            for (StackFamily family :
                 {StackFamily::Interval, StackFamily::Triad, StackFamily::Seventh}) {
                const StackSettings settings{family, clef == Clef::Treble ? treble : bass, key, 36,
                                             85};
                for (const Stack& stack : allowedStacks(settings)) {
                    std::vector<StackHead> heads;
                    for (const Pitch& p : notesOf(stack)) {
                        const int position = (clef == Clef::Treble ? 25 : 13) - p.diatonic;
                        heads.push_back({position, signInKey(p, key)});
                    }
                    const StackLayout layout = layoutStack(heads);
                    SCOPED_TRACE(std::string(key) + " " + stackName(stack, {}));
                    ++stacks;
                    for (std::size_t i = 0; i < heads.size(); ++i) {
                        for (std::size_t j = i + 1; j < heads.size(); ++j) {
                            EXPECT_FALSE(headsOverlap(layout.headX[i], heads[i].position,
                                                      layout.headX[j], heads[j].position));
                        }
                        // Each ledger line between the head and the staff, under the head.
                        const int p = heads[i].position;
                        for (int line = p <= -1 ? -1 : 11;
                             (p <= -1 && line >= p) || (p >= 11 && line <= p);
                             line += p <= -1 ? -2 : 2) {
                            const auto found =
                                std::find_if(layout.ledgers.begin(), layout.ledgers.end(),
                                             [&](const LedgerLine& l) {
                                                 return l.position == line &&
                                                        l.left <= layout.headX[i] - HeadRadiusX &&
                                                        l.right >= layout.headX[i] + HeadRadiusX;
                                             });
                            EXPECT_NE(found, layout.ledgers.end()) << "line " << line;
                        }
                    }
                    for (std::size_t a = 0; a < layout.signs.size(); ++a) {
                        const PlacedSign& s = layout.signs[a];
                        ++signs;
                        const Extent e =
                            signExtent(s.sign, s.anchorX, staffY(heads[s.head].position));
                        for (std::size_t h = 0; h < heads.size(); ++h) {
                            EXPECT_FALSE(
                                e.overlaps(headExtent(layout.headX[h], heads[h].position)));
                        }
                        for (std::size_t b = a + 1; b < layout.signs.size(); ++b) {
                            const PlacedSign& t = layout.signs[b];
                            EXPECT_FALSE(e.overlaps(
                                signExtent(t.sign, t.anchorX, staffY(heads[t.head].position))));
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(stacks, 5000);
    EXPECT_GT(signs, 4000);
}

// Drawn with the staff's strokes: a head per note, a line per ledger line, a sign's strokes.
TEST(StackLayout, DrawsWithTheStaffsStrokes) {
    RecordingSurface surface;
    const std::vector<StackHead> heads{{-2, Sign::Sharp}, {-1, Sign::Flat}, {1, Sign::None}};
    drawStack(surface, 7000, heads, layoutStack(heads));
    int lines = 0;
    std::vector<Point> centres;
    for (const DrawOp& op : surface.ops()) {
        lines += op.kind == DrawOp::Kind::Line;
        if (op.kind == DrawOp::Kind::Ellipse) {
            centres.push_back(op.a);
            EXPECT_EQ(op.radiusX, HeadRadiusX);
            EXPECT_EQ(op.radiusY, HeadRadiusY);
            EXPECT_EQ(op.width, 5);
        }
    }
    // -2 is a second above -1, so it stands to the right.
    EXPECT_EQ(centres,
              (std::vector<Point>{{7000 + DisplacedHeadX, 600 - 200}, {7000, 600}, {7000, 1000}}));
    // One ledger line, a sharp's four strokes, a flat's stem and bowl of eight.
    EXPECT_EQ(lines, 1 + 4 + 9);
}

}  // namespace
}  // namespace melvanda
