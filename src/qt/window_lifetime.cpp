/*
 * Watches the raw X11 event stream for the DestroyNotify of one widget's native window and runs a
 * callback when it arrives. The watcher is a child of the widget, so it and its event filter go
 * away when the widget does.
 */
#include "qt/window_lifetime.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace melvanda {

namespace {

class DestroyWatcher : public QObject, public QAbstractNativeEventFilter {
  public:
    DestroyWatcher(QWidget* window, std::function<void()> ended)
        : QObject(window), window_(window), ended_(std::move(ended)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DestroyWatcher() override {
        if (auto* app = QCoreApplication::instance()) {
            app->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !window_) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Masking with 0x7f drops the bit X sets on events sent by another client, so those match
        // as well.
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) {
            return false;
        }
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        // Only the window's own id, read now: the toolkit may have made a new native window
        // since, and destroys its old ones itself.
        if (window_->internalWinId() != 0 && destroyed->window == window_->internalWinId()) {
            ended_();
        }
        // Returning false leaves every event, including this one, to Qt's own handling.
        return false;
    }

  private:
    QPointer<QWidget> window_;
    std::function<void()> ended_;
};

}  // namespace

void whenDestroyedFromOutside(QWidget* window, std::function<void()> ended) {
    new DestroyWatcher(window, std::move(ended));
}

}  // namespace melvanda
