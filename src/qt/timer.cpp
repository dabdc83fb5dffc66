// A moment as a single-shot QTimer.

#include "qt/timer.h"

#include <QTimer>

namespace melvanda {

void QtTimer::after(std::chrono::milliseconds delay, Elapsed elapsed) {
    QTimer::singleShot(delay, context_, std::move(elapsed));
}

}  // namespace melvanda
