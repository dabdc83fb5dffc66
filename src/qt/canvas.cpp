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

QPointF qpoint(Point p) {
    return {p.x, p.y};
}

QImage imageFrom(const Picture& p) {
    QImage image(p.width, p.height, QImage::Format_ARGB32);
    for (int y = 0; y < p.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < p.width; ++x) {
            row[x] = p.pixels[static_cast<std::size_t>(y) * p.width + x];
        }
    }
    return image;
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

DisplayList::Area Canvas::drawingAreaInPixels() const {
    const QRect area = drawingArea();
    return {.left = double(area.left()),
            .top = double(area.top()),
            .width = double(area.width()),
            .height = double(area.height())};
}

Point Canvas::userPoint(QPointF widgetPos) const {
    const QRect area = drawingArea();
    return toUser({widgetPos.x() - area.left(), widgetPos.y() - area.top()}, area.width(),
                  area.height());
}

void Canvas::setDeviceGrid(bool on) {
    deviceGrid_ = on;
    update();
}

void Canvas::pictureChanged() {
    picture_ = QImage();
    if (const auto& p = picture(); p && p->width > 0 && p->height > 0) {
        picture_ = imageFrom(*p);
    }
    update();
}

const QImage& Canvas::imageOf(const std::shared_ptr<const Picture>& picture) {
    auto found = images_.find(picture);
    if (found == images_.end()) {
        // A handful of clefs at most: the map keeps each picture it was shown.
        found = images_.emplace(picture, imageFrom(*picture)).first;
    }
    return found->second;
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
    // Device pixels per logical pixel, where the device's grid is used: the primitives were put
    // on the logical grid when drawn, and are moved to the nearest device grid line here, with
    // their widths rounded to whole device pixels. The canvas may start between two device
    // pixels, so the grid is found through the whole mapping, offset included.
    const QTransform device = painter.deviceTransform();
    const double ratio = deviceGrid_ ? device.m11() : 1;
    const bool regrid = deviceGrid_;
    const auto deviceWidth = [&](int width) { return std::max(1.0, std::round(width * ratio)); };
    const auto onGridX = [&](double x, double width) {
        return (snapToPixelGrid(x * ratio + device.dx(), static_cast<int>(width)) - device.dx()) /
               ratio;
    };
    const auto onGridY = [&](double y, double width) {
        return (snapToPixelGrid(y * ratio + device.dy(), static_cast<int>(width)) - device.dy()) /
               ratio;
    };
    const auto toEdge = [&](QPointF p) {
        return QPointF((std::round(p.x() * ratio + device.dx()) - device.dx()) / ratio,
                       (std::round(p.y() * ratio + device.dy()) - device.dy()) / ratio);
    };
    double textPoints = -1;
    double textAscent = 0;
    using Kind = PixelOp::Kind;
    for (const PixelOp& op : primitives()) {
        const QColor colour = qcolour(op.colour);
        QPen pen(colour, op.width, Qt::SolidLine, op.width > 1 ? Qt::RoundCap : Qt::FlatCap,
                 Qt::RoundJoin);
        QPointF a = qpoint(op.a);
        QPointF b = qpoint(op.b);
        if (regrid) {
            const double width = deviceWidth(op.width);
            pen.setWidthF(width / ratio);
            if (op.kind == Kind::Rect || (op.kind == Kind::Line && a.y() == b.y())) {
                a.ry() = onGridY(a.y(), width);
                b.ry() = onGridY(b.y(), width);
            }
            if (op.kind == Kind::Rect || (op.kind == Kind::Line && a.x() == b.x())) {
                a.rx() = onGridX(a.x(), width);
                b.rx() = onGridX(b.x(), width);
            }
            if (op.kind == Kind::FilledRect) {
                // Shared edges of neighbouring boxes land on the same device pixel edge.
                a = toEdge(a);
                b = toEdge(b);
            }
        }
        switch (op.kind) {
            case Kind::Line:
                painter.setPen(pen);
                painter.drawLine(a, b);
                break;
            case Kind::Rect:
                painter.setPen(pen);
                painter.setBrush(op.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
                painter.drawRect(QRectF(a, b));
                break;
            case Kind::FilledRect:
                painter.fillRect(QRectF(a, b), colour);
                break;
            case Kind::Ellipse:
                painter.setPen(pen);
                painter.setBrush(op.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
                painter.drawEllipse(qpoint(op.a), op.b.x, op.b.y);
                break;
            case Kind::Picture:
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(
                    QRectF(qpoint(op.a), qpoint(op.b)), imageOf(op.image),
                    QRectF(op.source.left, op.source.top, op.source.width, op.source.height));
                break;
            case Kind::Text: {
                // Texts come in runs of one size; the font and its ascent change with the size.
                if (op.points != textPoints) {
                    textPoints = op.points;
                    QFont f = font();
                    f.setPointSizeF(op.points);
                    painter.setFont(f);
                    textAscent = QFontMetricsF(f).ascent();
                }
                painter.setPen(colour);
                painter.drawText(QPointF(op.a.x, op.a.y + textAscent), qs(op.text));
                break;
            }
        }
    }
    painter.setClipping(false);
    if (sunken_) {
        const QRect r = rect().adjusted(0, 0, -1, -1);
        painter.setRenderHint(QPainter::Antialiasing, regrid);
        // One pixel wide lines along rows and columns of pixels; on the device's grid, the
        // device pixel row or column nearest to the logical one.
        const auto line = [&](QColor colour, QPoint from, QPoint to) {
            if (!regrid) {
                painter.setPen(colour);
                painter.drawLine(from, to);
                return;
            }
            painter.setPen(QPen(colour, 1 / ratio, Qt::SolidLine, Qt::SquareCap));
            QPointF a = QPointF(from) + QPointF(0.5, 0.5);
            QPointF b = QPointF(to) + QPointF(0.5, 0.5);
            if (from.y() == to.y()) {
                a.ry() = b.ry() = onGridY(a.y(), 1);
            } else {
                a.rx() = b.rx() = onGridX(a.x(), 1);
            }
            painter.drawLine(a, b);
        };
        line(QColor(128, 128, 128), r.topLeft(), r.topRight());
        line(QColor(128, 128, 128), r.topLeft(), r.bottomLeft());
        line(QColor(64, 64, 64), r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
        line(QColor(64, 64, 64), r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
        line(QColor(255, 255, 255), r.bottomLeft(), r.bottomRight());
        line(QColor(255, 255, 255), r.topRight(), r.bottomRight());
        line(QColor(212, 208, 200), r.bottomLeft() + QPoint(1, -1),
             r.bottomRight() + QPoint(-1, -1));
        line(QColor(212, 208, 200), r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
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
