#include "web/canvas.h"

#include "web/page.h"

namespace melvanda {

namespace {

int packed(Rgb c) {
    return c.r << 16 | c.g << 8 | c.b;
}

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

}  // namespace

WebCanvas::WebCanvas(int id, double width, double height)
    : id_(id), width_(width), height_(height) {}

void WebCanvas::changed() {
    if (!invalid_) {
        invalid_ = true;
        page_invalidate(id_);
    }
}

void WebCanvas::paint() {
    invalid_ = false;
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
        }
    }
}

}  // namespace melvanda
