#pragma once

// The window toolkit's drawing surface: a widget that replays the display list of what was drawn
// since the last wipe on every paint, with the clef picture behind it; a frame costs a few dozen
// primitives.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <map>
#include <memory>

#include "drawing/display_list.h"

namespace melvanda {

class Canvas : public QWidget, public DisplayList {
    Q_OBJECT
  public:
    explicit Canvas(QWidget* parent = nullptr);

    // A two-pixel sunken border around the drawing area, as picture boxes have.
    void setSunkenBorder(bool on);
    // The drawing area in widget coordinates (inside the border).
    QRect drawingArea() const;
    // Logical pixels of the drawing area to user units, with the scale now in force.
    Point userPoint(QPointF widgetPos) const;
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

    Area drawingAreaInPixels() const override;
    void changed() override { update(); }
    void pictureChanged() override;

  private:
    // The placed pictures as the painter takes them, made once each.
    const QImage& imageOf(const std::shared_ptr<const Picture>& picture);

    QImage picture_;
    std::map<std::shared_ptr<const Picture>, QImage> images_;
    bool sunken_ = false;
    bool deviceGrid_ = false;
};

}  // namespace melvanda
