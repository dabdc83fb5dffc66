#include "qt/first_frame.h"

#include <QEvent>
#include <QWidget>

namespace melvanda {

namespace {

// Children are painted in the same pass as their window, and the pass ends with the flush to
// the window system, so a call queued from the window's first paint runs after the whole frame.
class FirstFrameWatcher : public QObject {
  public:
    FirstFrameWatcher(QWidget* window, std::function<void()> action)
        : QObject(window), action_(std::move(action)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    action_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    std::function<void()> action_;
};

}  // namespace

void afterFirstFrame(QWidget* window, std::function<void()> action) {
    new FirstFrameWatcher(window, std::move(action));
}

}  // namespace melvanda
