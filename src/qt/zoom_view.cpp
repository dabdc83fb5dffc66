#include "qt/zoom_view.h"

#include <QGraphicsProxyWidget>
#include <cmath>

namespace melvanda {

ZoomView::ZoomView(QWidget* content, double factor, QWidget* parent)
    : QGraphicsView(parent), proxy_(new QGraphicsProxyWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(Qt::white);
    // The content draws itself through the scale, as outlines and text at the size they are
    // shown, so it stays sharp. Antialiasing keeps the one-pixel frames of labels and boxes,
    // which would otherwise fall between the pixels of a smaller grid and vanish, and the
    // style's few cached pictures are shrunk smoothly.
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    auto* scene = new QGraphicsScene(this);
    setScene(scene);
    // The proxy takes the content's place as its own: the scene starts at the content's corner.
    content->move(0, 0);
    // Windows that widgets inside open (the key list, a text field's context menu) open as
    // windows of their own at full size, not inside the scaled view, whose edge would cut them
    // off and whose colours they would take.
    content->setWindowFlag(Qt::BypassGraphicsProxyWidget, true);
    proxy_->setWidget(content);
    scene->addItem(proxy_);
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(content->size())));
    setFactor(factor);
}

ZoomView::~ZoomView() = default;

void ZoomView::setFactor(double factor) {
    factor_ = factor;
    setTransform(QTransform::fromScale(factor, factor));
    const QSizeF size = scene()->sceneRect().size() * factor;
    setFixedSize(static_cast<int>(std::lround(size.width())),
                 static_cast<int>(std::lround(size.height())));
}

QPoint ZoomView::mapToGlobal(const QWidget* widget, QPoint at) const {
    const QWidget* content = proxy_->widget();
    const QPoint inContent = widget == content ? at : widget->mapTo(content, at);
    return viewport()->mapToGlobal(mapFromScene(proxy_->mapToScene(QPointF(inContent))));
}

// Where the toolkit puts a point of the content, less where it is.
QPoint ZoomView::placementError() const {
    const QWidget* content = proxy_->widget();
    return content ? mapToGlobal(content, QPoint()) - content->mapToGlobal(QPoint()) : QPoint();
}

void ZoomView::placePopup(QWidget* popup) {
    popup->installEventFilter(this);
}

bool ZoomView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* popup = static_cast<QWidget*>(watched);
        popup->move(popup->pos() + placementError());
    }
    return QGraphicsView::eventFilter(watched, event);
}

QWidget* ZoomView::releaseContent() {
    QWidget* content = proxy_->widget();
    proxy_->setWidget(nullptr);
    if (content) {
        // The proxy kept it off the screen; it is to be shown as an ordinary widget again.
        content->setAttribute(Qt::WA_DontShowOnScreen, false);
        content->setWindowFlag(Qt::BypassGraphicsProxyWidget, false);
        content->setParent(nullptr);
    }
    return content;
}

}  // namespace melvanda
