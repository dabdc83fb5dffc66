#pragma once

// The window toolkit's drawing surface: a widget that keeps the primitives drawn since the last
// wipe, in logical pixels, and replays them on every paint. Replaying keeps the drawing across
// covering and uncovering and crisp at any device pixel ratio, and a frame costs a few dozen
// primitives.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

#include "drawing/surface.h"

namespace melvanda {

class Canvas : public QWidget, public Surface {
    Q_OBJECT
  public:
    explicit Canvas(QWidget* parent = nullptr);

    // A two-pixel sunken border around the drawing area, as picture boxes have.
    void setSunkenBorder(bool on);
    // The drawing area in widget coordinates (inside the border).
    QRect drawingArea() const;
    // Logical pixels of the drawing area to user units, with the scale now in force.
    Point userPoint(QPointF widgetPos) const;
    std::size_t primitiveCount() const { return ops_.size(); }
    // Whether strokes and fills are put on the grid of the device being painted rather than of
    // logical pixels: for a canvas shown through a scale, where logical pixels fall between
    // device pixels (see ZoomView). Off by default.
    void setDeviceGrid(bool on);
    bool deviceGrid() const { return deviceGrid_; }

  signals:
    // A mouse press in the drawing area, in user units.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, melvanda::Point at);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    void clearDrawing() override;
    void drawLine(Point from, Point to, Rgb colour, int width) override;
    void drawRect(Point corner1, Point corner2, Rgb outline, int width, const Rgb* fill) override;
    void fillRect(Point corner1, Point corner2, Rgb colour) override;
    void drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                     const Rgb* fill) override;
    void drawText(Point topLeft, std::string_view text, double points, Rgb colour) override;
    void pictureChanged() override;

  private:
    struct Op {
        enum class Kind { Line, Rect, FilledRect, Ellipse, Text } kind = Kind::Line;
        QPointF a{};
        QPointF b{};
        QColor colour{};
        int width = 1;
        bool filled = false;
        QString text{};
        double points = 0;
    };
    QPointF px(Point user) const;
    void add(Op op);

    std::vector<Op> ops_;
    QImage picture_;
    bool sunken_ = false;
    bool deviceGrid_ = false;
};

}  // namespace melvanda
