// The placement of a stack's heads, ledger lines and signs, and its drawing with the staff's
// strokes.

#include "staff/stack_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "drawing/surface.h"
#include "staff/staff.h"

namespace melvanda {

namespace {

constexpr Rgb staffColour = colour::lightBlue;
constexpr double Twips = 15;  // per pixel: pens are given in pixels
constexpr double ThinHalf = 3 * Twips / 2;
constexpr double ThickHalf = 5 * Twips / 2;
// The first column's signs end where a single note's sharp ends today (its anchor 800 left of
// the head), so a stack with one sign looks like the single note it grew from.
constexpr double FirstColumnRight = -800 + 120 + ThickHalf;
// Between the ink of two columns: four pixels, as much as between a key signature's signs.
constexpr double ColumnGap = 4 * Twips;

// The last staff line's position; lines lie on odd positions.
constexpr int TopLine = 1;
constexpr int BottomLine = 9;

// The sign's ink, from its anchor.
Extent signShape(Sign sign) {
    switch (sign) {
        case Sign::Sharp:
            return {-120 - ThickHalf, -420 - ThinHalf, 120 + ThickHalf, 420 + ThinHalf};
        case Sign::Flat:
            return {-ThinHalf, -500 - ThinHalf, 330 + ThinHalf, 200 + ThinHalf};
        case Sign::Natural:
            return {-90 - ThickHalf, -380 - ThinHalf, 90 + ThickHalf, 380 + ThinHalf};
        case Sign::None:
            break;
    }
    return {};
}

}  // namespace

Extent signExtent(Sign sign, double anchorX, double y) {
    const Extent e = signShape(sign);
    return {anchorX + e.left, y + e.top, anchorX + e.right, y + e.bottom};
}

StackLayout layoutStack(std::span<const StackHead> heads) {
    StackLayout layout;
    layout.headX.assign(heads.size(), 0.0);

    // From the bottom up: a head a second above one left in the column goes to its right.
    std::vector<std::size_t> order(heads.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return heads[a].position > heads[b].position;
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
        const StackHead& below = heads[order[i - 1]];
        if (below.position - heads[order[i]].position == 1 && layout.headX[order[i - 1]] == 0) {
            layout.headX[order[i]] = DisplacedHeadX;
        }
    }

    // Ledger lines: each line beyond the staff that a head stands on or beyond, under every such
    // head.
    auto ledger = [&](int line, bool needs(int position, int line)) {
        LedgerLine l{line, 0, 0};
        bool any = false;
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (needs(heads[i].position, line)) {
                const double x = layout.headX[i];
                l.left = any ? std::min(l.left, x - LedgerHalfLength) : x - LedgerHalfLength;
                l.right = any ? std::max(l.right, x + LedgerHalfLength) : x + LedgerHalfLength;
                any = true;
            }
        }
        if (any) {
            layout.ledgers.push_back(l);
        }
        return any;
    };
    for (int line = TopLine - 2; ledger(line, [](int position, int l) { return position <= l; });
         line -= 2) {
    }
    for (int line = BottomLine + 2; ledger(line, [](int position, int l) { return position >= l; });
         line += 2) {
    }

    // Signs: the highest, the lowest, the second highest, the second lowest, ...
    std::vector<std::size_t> signed_;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (heads[*it].sign != Sign::None) {
            signed_.push_back(*it);
        }
    }
    std::vector<std::size_t> turn;
    for (std::size_t top = 0, bottom = signed_.size(); top < bottom;) {
        turn.push_back(signed_[top++]);
        if (top < bottom) {
            turn.push_back(signed_[--bottom]);
        }
    }
    // Each column's signs, as vertical extents; a sign takes the nearest column it fits in.
    std::vector<std::vector<PlacedSign>> columns;
    auto fits = [&](const std::vector<PlacedSign>& column, const PlacedSign& sign) {
        const Extent e = signExtent(sign.sign, 0, staffY(heads[sign.head].position));
        return std::none_of(column.begin(), column.end(), [&](const PlacedSign& other) {
            const Extent o = signExtent(other.sign, 0, staffY(heads[other.head].position));
            return e.top < o.bottom && o.top < e.bottom;
        });
    };
    for (std::size_t head : turn) {
        PlacedSign sign{head, heads[head].sign, 0, 0};
        std::size_t c = 0;
        while (c < columns.size() && !fits(columns[c], sign)) {
            ++c;
        }
        if (c == columns.size()) {
            columns.emplace_back();
        }
        sign.column = static_cast<int>(c) + 1;
        columns[c].push_back(sign);
    }
    // Each column right-aligned on its right edge, the next one a gap left of its widest sign.
    double right = FirstColumnRight;
    for (std::vector<PlacedSign>& column : columns) {
        double widest = 0;
        for (PlacedSign& sign : column) {
            const Extent shape = signShape(sign.sign);
            sign.anchorX = right - shape.right;
            widest = std::max(widest, shape.right - shape.left);
            layout.signs.push_back(sign);
        }
        right -= widest + ColumnGap;
    }
    return layout;
}

void drawStack(Surface& window, double x, std::span<const StackHead> heads,
               const StackLayout& layout) {
    drawStack(window, StaffGeometry{}, 0, x, heads, layout);
}

void drawStack(Surface& window, const StaffGeometry& g, int staff, double x,
               std::span<const StackHead> heads, const StackLayout& layout) {
    const double k = g.scale();
    const auto pen = [k](int width) {
        return k == 1 ? width : std::max(1, static_cast<int>(std::lround(width * k)));
    };
    const auto y = [&](int position) { return g.y(staff, position); };
    window.setDrawWidth(pen(5));
    for (std::size_t i = 0; i < heads.size(); ++i) {
        window.circle({x + layout.headX[i] * k, y(heads[i].position)}, HeadRadiusX * k, staffColour,
                      HeadRadiusY / HeadRadiusX);
    }
    window.setDrawWidth(pen(4));
    for (const LedgerLine& l : layout.ledgers) {
        window.line({x + l.left * k, y(l.position)}, {x + l.right * k, y(l.position)}, staffColour);
    }
    const SignPen signs{k, pen(3), pen(5)};
    for (const PlacedSign& sign : layout.signs) {
        const double ax = x + sign.anchorX * k;
        const double sy = y(heads[sign.head].position);
        if (sign.sign == Sign::Sharp) {
            drawSharpSign(window, ax, sy, signs);
        } else if (sign.sign == Sign::Flat) {
            drawFlatSign(window, ax, sy, signs);
        } else {
            drawNaturalSign(window, ax, sy, signs);
        }
    }
    window.setDrawWidth(5);
}

}  // namespace melvanda
