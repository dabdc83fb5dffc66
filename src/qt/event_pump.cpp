#include "qt/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace melvanda {

void QtEventPump::pump() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtEventPump::releaseHeldInput() {
    // Qt 6.4's xcb backend keeps the input it held back during an excluding processEvents()
    // until the next X event arrives; any posted event wakes the loop and lets it through.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

}  // namespace melvanda
