/*
 * Relays the MIDI service's reports to the thread of a context object as queued calls that run
 * copies of the stored handlers there. Key presses and keyboard lists are always posted, releases
 * only when a release handler was given. The receive times are not used.
 */
#include "qt/midi_listener.h"

#include <QMetaObject>
#include <QObject>

namespace melvanda {

QtMidiListener::QtMidiListener(QObject* context, KeyHandler onKey, KeyboardsHandler onKeyboards,
                               KeyHandler onRelease)
    : context_(context),
      onKey_(std::move(onKey)),
      onKeyboards_(std::move(onKeyboards)),
      onRelease_(std::move(onRelease)) {}

void QtMidiListener::keyPressed(int note, std::chrono::steady_clock::time_point) {
    // The handler is copied into the call, so that the listener may go before the call runs.
    QMetaObject::invokeMethod(
        context_, [handler = onKey_, note] { handler(note); }, Qt::QueuedConnection);
}

void QtMidiListener::keyReleased(int note, std::chrono::steady_clock::time_point) {
    // Without a release handler nothing is posted, since an empty std::function throws when
    // called.
    if (onRelease_) {
        QMetaObject::invokeMethod(
            context_, [handler = onRelease_, note] { handler(note); }, Qt::QueuedConnection);
    }
}

void QtMidiListener::keyboardsChanged(const std::vector<std::string>& names) {
    // The names are captured by value, so the list lasts until the call runs on the context's
    // thread.
    QMetaObject::invokeMethod(
        context_, [handler = onKeyboards_, names] { handler(names); }, Qt::QueuedConnection);
}

}  // namespace melvanda
