/*
 * Turns the surface's primitives, given in user units, into PixelOps in the front end's logical
 * pixels. Each primitive is mapped through px, snapped where the stroke needs it, then passed to
 * add. add appends the op to ops_ and calls changed(), so every primitive schedules a repaint.
 */
#include "drawing/display_list.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

// For example, width 1 and v = 10.3 give 10.5, the centre of pixel 10; width 2 gives 10, the edge
// between pixels 9 and 10.
double snapToPixelGrid(double v, int width) {
    return width % 2 ? std::floor(v) + 0.5 : std::round(v);
}

// The area is asked for on every call, so a resize between two primitives changes where the later
// one lands; the offset makes the result window-relative rather than area-relative.
Point DisplayList::px(Point user) const {
    const Area area = drawingAreaInPixels();
    const Point p = toPixels(user, area.width, area.height);
    return {p.x + area.left, p.y + area.top};
}

void DisplayList::add(PixelOp op) {
    ops_.push_back(std::move(op));
    changed();
}

void DisplayList::clearDrawing() {
    ops_.clear();
    changed();
}

void DisplayList::drawLine(Point from, Point to, Rgb colour, int width) {
    Point a = px(from);
    Point b = px(to);
    // Only exactly horizontal or vertical lines snap; a diagonal keeps its fractional ends, and a
    // zero-length line snaps on both axes.
    if (a.y == b.y) {
        a.y = b.y = snapToPixelGrid(a.y, width);
    }
    if (a.x == b.x) {
        a.x = b.x = snapToPixelGrid(a.x, width);
    }
    add({.kind = PixelOp::Kind::Line, .a = a, .b = b, .colour = colour, .width = width});
}

void DisplayList::drawRect(Point corner1, Point corner2, Rgb outline, int width, const Rgb* fill) {
    const Point a = px(corner1);
    const Point b = px(corner2);
    // min and max order the corners, so either pair of opposite corners gives the same op; only
    // the presence of a fill is kept, not its colour.
    add({.kind = PixelOp::Kind::Rect,
         .a = {snapToPixelGrid(std::min(a.x, b.x), width),
               snapToPixelGrid(std::min(a.y, b.y), width)},
         .b = {snapToPixelGrid(std::max(a.x, b.x), width),
               snapToPixelGrid(std::max(a.y, b.y), width)},
         .colour = outline,
         .width = width,
         .filled = fill != nullptr});
}

void DisplayList::fillRect(Point corner1, Point corner2, Rgb colour) {
    // The border is part of the box: it covers every pixel that a one-pixel line along one of
    // its edges would (see snapToPixelGrid), so a fill over a grid's borders hides them on
    // either side.
    const Point a = px(corner1);
    const Point b = px(corner2);
    // For example, pixel corners (10.4, 5.0) and (20.7, 8.9) become (10, 5) and an exclusive (21,
    // 9), pixels 10..20 by 5..8; a one-pixel line at x 10.4 snaps to 10.5, inside pixel 10.
    add({.kind = PixelOp::Kind::FilledRect,
         .a = {std::floor(std::min(a.x, b.x)), std::floor(std::min(a.y, b.y))},
         .b = {std::floor(std::max(a.x, b.x)) + 1, std::floor(std::max(a.y, b.y)) + 1},
         .colour = colour});
}

void DisplayList::drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                              const Rgb* fill) {
    const Point c = px(centre);
    // The radii come from mapping an offset point, and abs keeps them positive when a scale runs
    // right to left or bottom to top; nothing is snapped.
    const Point edge = px({centre.x + radiusX, centre.y + radiusY});
    add({.kind = PixelOp::Kind::Ellipse,
         .a = c,
         .b = {std::abs(edge.x - c.x), std::abs(edge.y - c.y)},
         .colour = colour,
         .width = width,
         .filled = fill != nullptr});
}

void DisplayList::drawText(Point topLeft, std::string_view text, double points, Rgb colour) {
    add({.kind = PixelOp::Kind::Text,
         .a = px(topLeft),
         .colour = colour,
         .text = std::string(text),
         .points = points});
}

void DisplayList::drawPicture(const std::shared_ptr<const Picture>& picture, PictureRect source,
                              Point topLeft, Point bottomRight) {
    add({.kind = PixelOp::Kind::Picture,
         .a = px(topLeft),
         .b = px(bottomRight),
         .image = picture,
         .source = source});
}

}  // namespace melvanda
