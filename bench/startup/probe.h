#pragma once

// Reports the moment a window's first frame has been handed to the window system: after the
// paint events of the watched widgets, once control is back in the event loop (where the
// backing store is flushed), the monotonic clock in nanoseconds is printed as
// "first-frame-ns <n>" and `then` runs.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <string>

inline long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Peak resident memory of this process, in kB.
inline long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

class FirstFrameProbe : public QObject {
  public:
    FirstFrameProbe(std::set<QWidget*> watched, std::function<void()> then)
        : waiting_(std::move(watched)), then_(std::move(then)) {
        for (QWidget* w : waiting_) {
            w->installEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && !waiting_.empty()) {
            waiting_.erase(static_cast<QWidget*>(object));
            if (waiting_.empty()) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        std::printf("first-frame-ns %lld\n", monotonicNs());
                        std::fflush(stdout);
                        then_();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

  private:
    std::set<QWidget*> waiting_;
    std::function<void()> then_;
};
