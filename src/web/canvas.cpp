/*
 * Draws a display list onto a page canvas named by id. A change asks the page for one repaint
 * until paint runs, and paint hands the picture and each primitive to the page's drawing
 * functions. A view widens and shifts the drawing area so that drawing and userPoint agree.
 */
#include "web/canvas.h"

#include "web/page.h"

namespace melvanda {

namespace {

// Packs as 0xRRGGBB: r 255, g 128, b 0 give 0xFF8000, which is 16744448.
int packed(Rgb c) {
    return c.r << 16 | c.g << 8 | c.b;
}

// Byte count sent beside each string, since the page reads UTF-8 by length.
int length(std::string_view text) {
    return static_cast<int>(text.size());
}

}  // namespace

WebCanvas::WebCanvas(int id, double width, double height)
    : id_(id), width_(width), height_(height) {}

void WebCanvas::setView(double left, double right, double width, double height) {
    viewLeft_ = left;
    viewRight_ = right;
    width_ = width;
    height_ = height;
}

// A view is the whole scale's drawing area widened and moved left, so that its window of user
// units falls on the canvas: the core's drawing and the hit test see one larger panel.
DisplayList::Area WebCanvas::drawingAreaInPixels() const {
    const double span = scaleBottomRight().x - scaleTopLeft().x;
    // No view, a twip scale or a scale of zero width keeps the plain canvas.
    if (viewLeft_ == viewRight_ || twipScale() || span == 0) {
        return {0, 0, width_, height_};
    }
    const double pixelsPerUnit = width_ / (viewRight_ - viewLeft_);
    // Example: a scale from 0 to 100 and a view from 20 to 40 on 400 pixels give 20 pixels a unit,
    // and an area starting at -400 and 2000 wide, so unit 20 falls at pixel 0 and unit 40 at 400.
    return {-(viewLeft_ - scaleTopLeft().x) * pixelsPerUnit, 0, span * pixelsPerUnit, height_};
}

Point WebCanvas::userPoint(double x, double y) const {
    // The area's origin, negative under a view, is taken off first.
    const Area area = drawingAreaInPixels();
    return toUser({x - area.left, y - area.top}, area.width, area.height);
}

void WebCanvas::changed() {
    if (!invalid_) {
        invalid_ = true;
        page_invalidate(id_);
    }
}

void WebCanvas::paint() {
    // Cleared first, so any change after this point asks for another frame.
    invalid_ = false;
    // The picture goes first, under the primitives.
    if (const auto& p = picture()) {
        page_paint_picture(id_, p->origin.data(), length(p->origin));
    }
    using Kind = PixelOp::Kind;
    for (const PixelOp& op : primitives()) {
        const int colour = packed(op.colour);
        switch (op.kind) {
            case Kind::Line:
                page_paint_line(id_, op.a.x, op.a.y, op.b.x, op.b.y, colour, op.width);
                break;
            case Kind::Rect:
                page_paint_rect(id_, op.a.x, op.a.y, op.b.x, op.b.y, colour, op.width, op.filled);
                break;
            case Kind::FilledRect:
                page_paint_fill(id_, op.a.x, op.a.y, op.b.x, op.b.y, colour);
                break;
            case Kind::Ellipse:
                page_paint_ellipse(id_, op.a.x, op.a.y, op.b.x, op.b.y, colour, op.width,
                                   op.filled);
                break;
            case Kind::Text:
                page_paint_text(id_, op.a.x, op.a.y, op.text.data(), length(op.text), op.points,
                                colour);
                break;
            case Kind::Picture:
                page_paint_picture_part(id_, op.image->origin.data(), length(op.image->origin),
                                        op.source.left, op.source.top, op.source.width,
                                        op.source.height, op.a.x, op.a.y, op.b.x - op.a.x,
                                        op.b.y - op.a.y);
                break;
        }
    }
}

}  // namespace melvanda
