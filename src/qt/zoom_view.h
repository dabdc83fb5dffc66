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

  private:
    QGraphicsProxyWidget* proxy_;
    double factor_ = 1;
};

}  // namespace melvanda
