#include "qt/midi_listener.h"

#include <QMetaObject>
#include <QObject>

namespace melvanda {

QtMidiListener::QtMidiListener(QObject* context, KeyHandler onKey, KeyboardsHandler onKeyboards)
    : context_(context), onKey_(std::move(onKey)), onKeyboards_(std::move(onKeyboards)) {}

void QtMidiListener::keyPressed(int note, std::chrono::steady_clock::time_point) {
    // The handler is copied into the call, so that the listener may go before the call runs.
    QMetaObject::invokeMethod(
        context_, [handler = onKey_, note] { handler(note); }, Qt::QueuedConnection);
}

void QtMidiListener::keyboardsChanged(const std::vector<std::string>& names) {
    QMetaObject::invokeMethod(
        context_, [handler = onKeyboards_, names] { handler(names); }, Qt::QueuedConnection);
}

}  // namespace melvanda
