#include "qt/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "qt/strings.h"

namespace melvanda {

namespace {

QColor qcolour(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Axis-parallel strokes are put on the pixel grid, so that one-pixel lines stay one pixel wide
// and the keys' borders do not blur at fractional positions.
double snap(double v, int width) {
    return width % 2 ? std::floor(v) + 0.5 : std::round(v);
}

}  // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void Canvas::setSunkenBorder(bool on) {
    sunken_ = on;
    setContentsMargins(on ? QMargins(2, 2, 2, 2) : QMargins());
    update();
}

QRect Canvas::drawingArea() const {
    return contentsRect();
}

QPointF Canvas::px(Point user) const {
    const QRect area = drawingArea();
    const Point p = toPixels(user, area.width(), area.height());
    return {p.x + area.left(), p.y + area.top()};
}

Point Canvas::userPoint(QPointF widgetPos) const {
    const QRect area = drawingArea();
    return toUser({widgetPos.x() - area.left(), widgetPos.y() - area.top()}, area.width(),
                  area.height());
}

void Canvas::add(Op op) {
    ops_.push_back(std::move(op));
    update();
}

void Canvas::clearDrawing() {
    ops_.clear();
    update();
}

void Canvas::drawLine(Point from, Point to, Rgb colour, int width) {
    QPointF a = px(from);
    QPointF b = px(to);
    if (a.y() == b.y()) {
        a.ry() = b.ry() = snap(a.y(), width);
    }
    if (a.x() == b.x()) {
        a.rx() = b.rx() = snap(a.x(), width);
    }
    add({.kind = Op::Kind::Line, .a = a, .b = b, .colour = qcolour(colour), .width = width});
}

void Canvas::drawRect(Point corner1, Point corner2, Rgb outline, int width, const Rgb* fill) {
    const QPointF a = px(corner1);
    const QPointF b = px(corner2);
    add({.kind = Op::Kind::Rect,
         .a = {snap(std::min(a.x(), b.x()), width), snap(std::min(a.y(), b.y()), width)},
         .b = {snap(std::max(a.x(), b.x()), width), snap(std::max(a.y(), b.y()), width)},
         .colour = qcolour(outline),
         .width = width,
         .filled = fill != nullptr});
}

void Canvas::fillRect(Point corner1, Point corner2, Rgb colour) {
    // The border is part of the box: it covers every pixel that a one-pixel line along one of
    // its edges would (see snap), so a fill over a grid's borders hides them on either side.
    const QPointF a = px(corner1);
    const QPointF b = px(corner2);
    add({.kind = Op::Kind::FilledRect,
         .a = {std::floor(std::min(a.x(), b.x())), std::floor(std::min(a.y(), b.y()))},
         .b = {std::floor(std::max(a.x(), b.x())) + 1, std::floor(std::max(a.y(), b.y())) + 1},
         .colour = qcolour(colour)});
}

void Canvas::drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                         const Rgb* fill) {
    const QPointF c = px(centre);
    const QPointF edge = px({centre.x + radiusX, centre.y + radiusY});
    add({.kind = Op::Kind::Ellipse,
         .a = c,
         .b = {std::abs(edge.x() - c.x()), std::abs(edge.y() - c.y())},
         .colour = qcolour(colour),
         .width = width,
         .filled = fill != nullptr});
}

void Canvas::drawText(Point topLeft, std::string_view text, double points, Rgb colour) {
    add({.kind = Op::Kind::Text,
         .a = px(topLeft),
         .colour = qcolour(colour),
         .text = qs(text),
         .points = points});
}

void Canvas::pictureChanged() {
    picture_ = QImage();
    if (const auto& p = picture(); p && p->width > 0 && p->height > 0) {
        QImage image(p->width, p->height, QImage::Format_ARGB32);
        for (int y = 0; y < p->height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < p->width; ++x) {
                row[x] = p->pixels[static_cast<std::size_t>(y) * p->width + x];
            }
        }
        picture_ = std::move(image);
    }
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect area = drawingArea();
    painter.setClipRect(area);
    if (!picture_.isNull()) {
        // Above one device pixel per pixel the picture is scaled up; smoothly, it keeps the
        // clef's curves instead of showing its pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(area.topLeft(), picture_);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    double textPoints = -1;
    double textAscent = 0;
    for (const Op& op : ops_) {
        QPen pen(op.colour, op.width, Qt::SolidLine, op.width > 1 ? Qt::RoundCap : Qt::FlatCap,
                 Qt::RoundJoin);
        switch (op.kind) {
            case Op::Kind::Line:
                painter.setPen(pen);
                painter.drawLine(op.a, op.b);
                break;
            case Op::Kind::Rect:
                painter.setPen(pen);
                painter.setBrush(op.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
                painter.drawRect(QRectF(op.a, op.b));
                break;
            case Op::Kind::FilledRect:
                painter.fillRect(QRectF(op.a, op.b), op.colour);
                break;
            case Op::Kind::Ellipse:
                painter.setPen(pen);
                painter.setBrush(op.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
                painter.drawEllipse(op.a, op.b.x(), op.b.y());
                break;
            case Op::Kind::Text: {
                // Texts come in runs of one size; the font and its ascent change with the size.
                if (op.points != textPoints) {
                    textPoints = op.points;
                    QFont f = font();
                    f.setPointSizeF(op.points);
                    painter.setFont(f);
                    textAscent = QFontMetricsF(f).ascent();
                }
                painter.setPen(op.colour);
                painter.drawText(QPointF(op.a.x(), op.a.y() + textAscent), op.text);
                break;
            }
        }
    }
    painter.setClipping(false);
    if (sunken_) {
        const QRect r = rect().adjusted(0, 0, -1, -1);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(QColor(64, 64, 64));
        painter.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
        painter.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
        painter.setPen(QColor(255, 255, 255));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.setPen(QColor(212, 208, 200));
        painter.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
        painter.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
    }
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    // Only the drawing area reports positions; the border is no part of the user's picture.
    if (!drawingArea().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    emit mousePressed(event->button(), event->modifiers(), userPoint(event->position()));
    event->accept();
}

}  // namespace melvanda
