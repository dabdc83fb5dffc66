#pragma once

// A widget shown smaller than its own size, for screens too small for it: the widget keeps its
// layout, fonts and coordinates, and is drawn and clicked through a uniform scale.

#include <QGraphicsView>

class QGraphicsProxyWidget;

namespace melvanda {

class ZoomView : public QGraphicsView {
    Q_OBJECT
  public:
    // Shows `content` (a widget without a parent, which the view takes over) at `factor` times
    // its size, 0 < factor <= 1.
    ZoomView(QWidget* content, double factor, QWidget* parent = nullptr);
    ~ZoomView() override;

    double factor() const { return factor_; }
    void setFactor(double factor);
    // Hands the content back, without a parent; the view shows nothing afterwards.
    QWidget* releaseContent();

    // The screen position of the point `at` of `widget`, the content or a widget inside it.
    // The toolkit's own mapToGlobal() scales the view's place on the screen along with the
    // content, which puts such points a few pixels off.
    QPoint mapToGlobal(const QWidget* widget, QPoint at) const;
    // Keeps `popup`, a window of its own that the toolkit places beside a widget inside the
    // content (the key list below its field), where it belongs on the screen.
    void placePopup(QWidget* popup);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPoint placementError() const;

    QGraphicsProxyWidget* proxy_;
    double factor_ = 1;
};

}  // namespace melvanda
