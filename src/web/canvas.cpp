#include "web/canvas.h"

#include <algorithm>
#include <cmath>

#include "web/page.h"

namespace melvanda {

namespace {

int packed(Rgb c) {
    return c.r << 16 | c.g << 8 | c.b;
}

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

// Axis-parallel strokes are put on the pixel grid as on the desktop, so that one-pixel lines stay
// one pixel wide and the keys' borders do not blur at fractional positions.
double snap(double v, int width) {
    return width % 2 ? std::floor(v) + 0.5 : std::round(v);
}

}  // namespace

WebCanvas::WebCanvas(int id, double width, double height)
    : id_(id), width_(width), height_(height) {}

Point WebCanvas::px(Point user) const {
    return toPixels(user, width_, height_);
}

void WebCanvas::changed() {
    if (!invalid_) {
        invalid_ = true;
        page_invalidate(id_);
    }
}

void WebCanvas::add(Op op) {
    ops_.push_back(std::move(op));
    changed();
}

void WebCanvas::clearDrawing() {
    ops_.clear();
    changed();
}

void WebCanvas::pictureChanged() {
    changed();
}

void WebCanvas::drawLine(Point from, Point to, Rgb colour, int width) {
    Point a = px(from);
    Point b = px(to);
    if (a.y == b.y) {
        a.y = b.y = snap(a.y, width);
    }
    if (a.x == b.x) {
        a.x = b.x = snap(a.x, width);
    }
    add({.kind = Op::Kind::Line, .a = a, .b = b, .colour = packed(colour), .width = width});
}

void WebCanvas::drawRect(Point corner1, Point corner2, Rgb outline, int width, const Rgb* fill) {
    const Point a = px(corner1);
    const Point b = px(corner2);
    add({.kind = Op::Kind::Rect,
         .a = {snap(std::min(a.x, b.x), width), snap(std::min(a.y, b.y), width)},
         .b = {snap(std::max(a.x, b.x), width), snap(std::max(a.y, b.y), width)},
         .colour = packed(outline),
         .width = width,
         .filled = fill != nullptr});
}

void WebCanvas::fillRect(Point corner1, Point corner2, Rgb colour) {
    // The border is part of the box: it covers every pixel that a one-pixel line along one of its
    // edges would (see snap), so a fill over a grid's borders hides them on either side.
    const Point a = px(corner1);
    const Point b = px(corner2);
    add({.kind = Op::Kind::FilledRect,
         .a = {std::floor(std::min(a.x, b.x)), std::floor(std::min(a.y, b.y))},
         .b = {std::floor(std::max(a.x, b.x)) + 1, std::floor(std::max(a.y, b.y)) + 1},
         .colour = packed(colour)});
}

void WebCanvas::drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                            const Rgb* fill) {
    const Point c = px(centre);
    const Point edge = px({centre.x + radiusX, centre.y + radiusY});
    add({.kind = Op::Kind::Ellipse,
         .a = c,
         .b = {std::abs(edge.x - c.x), std::abs(edge.y - c.y)},
         .colour = packed(colour),
         .width = width,
         .filled = fill != nullptr});
}

void WebCanvas::drawText(Point topLeft, std::string_view text, double points, Rgb colour) {
    add({.kind = Op::Kind::Text,
         .a = px(topLeft),
         .colour = packed(colour),
         .text = std::string(text),
         .points = points});
}

void WebCanvas::paint() {
    invalid_ = false;
    if (const auto& p = picture()) {
        page_paint_picture(id_, p->origin.data(), length(p->origin));
    }
    for (const Op& op : ops_) {
        switch (op.kind) {
            case Op::Kind::Line:
                page_paint_line(id_, op.a.x, op.a.y, op.b.x, op.b.y, op.colour, op.width);
                break;
            case Op::Kind::Rect:
                page_paint_rect(id_, op.a.x, op.a.y, op.b.x, op.b.y, op.colour, op.width,
                                op.filled);
                break;
            case Op::Kind::FilledRect:
                page_paint_fill(id_, op.a.x, op.a.y, op.b.x, op.b.y, op.colour);
                break;
            case Op::Kind::Ellipse:
                page_paint_ellipse(id_, op.a.x, op.a.y, op.b.x, op.b.y, op.colour, op.width,
                                   op.filled);
                break;
            case Op::Kind::Text:
                page_paint_text(id_, op.a.x, op.a.y, op.text.data(), length(op.text), op.points,
                                op.colour);
                break;
        }
    }
}

}  // namespace melvanda
