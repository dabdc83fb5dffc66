/*
 * Records each drawing call as one DrawOp appended to a single list, in call order, and draws
 * nothing. clearDrawing appends a Clear marker rather than emptying the list. That lets ops() keep
 * the whole history while sinceClear and linesSinceClear cut the list at the last marker; only
 * forget empties it.
 */
#include "support/recording_surface.h"

#include <algorithm>

namespace melvanda {

std::vector<DrawOp> RecordingSurface::sinceClear() const {
    // Searching backwards finds the last Clear. The reverse iterator's base() points one past that
    // marker, so the copy starts just after it and leaves it out. For example, Line, Clear, Rect
    // gives [Rect]. With no Clear, find_if returns rend(), whose base() is begin(), so every op is
    // returned.
    auto last = std::find_if(ops_.rbegin(), ops_.rend(),
                             [](const DrawOp& op) { return op.kind == DrawOp::Kind::Clear; });
    return {last.base(), ops_.end()};
}

std::vector<DrawOp> RecordingSurface::linesSinceClear() const {
    std::vector<DrawOp> lines;
    // Filters a copy of the ops after the last wipe, so lines drawn before that wipe never appear.
    for (const DrawOp& op : sinceClear()) {
        if (op.kind == DrawOp::Kind::Line) {
            lines.push_back(op);
        }
    }
    return lines;
}

void RecordingSurface::clearDrawing() {
    ops_.push_back({.kind = DrawOp::Kind::Clear});
}

void RecordingSurface::drawLine(Point from, Point to, Rgb colour, int width) {
    ops_.push_back(
        {.kind = DrawOp::Kind::Line, .a = from, .b = to, .colour = colour, .width = width});
}

void RecordingSurface::drawRect(Point corner1, Point corner2, Rgb outline, int width,
                                const Rgb* fill) {
    // Keeps only whether a fill was passed, not its colour, so two rectangles with different fills
    // compare equal.
    ops_.push_back({.kind = DrawOp::Kind::Rect,
                    .a = corner1,
                    .b = corner2,
                    .colour = outline,
                    .width = width,
                    .filled = fill != nullptr});
}

void RecordingSurface::fillRect(Point corner1, Point corner2, Rgb colour) {
    ops_.push_back(
        {.kind = DrawOp::Kind::FilledRect, .a = corner1, .b = corner2, .colour = colour});
}

void RecordingSurface::drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour,
                                   int width, const Rgb* fill) {
    ops_.push_back({.kind = DrawOp::Kind::Ellipse,
                    .a = centre,
                    .colour = colour,
                    .width = width,
                    .filled = fill != nullptr,
                    .radiusX = radiusX,
                    .radiusY = radiusY});
}

void RecordingSurface::drawText(Point topLeft, std::string_view text, double points, Rgb colour) {
    ops_.push_back({.kind = DrawOp::Kind::Text,
                    .a = topLeft,
                    .colour = colour,
                    .text = std::string(text),
                    .points = points});
}

void RecordingSurface::drawPicture(const std::shared_ptr<const Picture>& picture,
                                   PictureRect source, Point topLeft, Point bottomRight) {
    // Stores the picture's origin in the text field and leaves colour and width at their defaults,
    // so a placed picture compares by origin, part and corners.
    ops_.push_back({.kind = DrawOp::Kind::Picture,
                    .a = topLeft,
                    .b = bottomRight,
                    .text = picture->origin,
                    .source = source});
}

}  // namespace melvanda
