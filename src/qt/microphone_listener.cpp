/*
 * Relays the microphone service's reports to the thread of a context object, posting each one as a
 * queued call that runs a copy of the stored handler there. Notes and failures are always posted,
 * chords only when a chord handler was given. The times the service passes in are not used.
 */
#include "qt/microphone_listener.h"

#include <QMetaObject>
#include <QObject>

namespace melvanda {

QtMicrophoneListener::QtMicrophoneListener(QObject* context, std::function<void(int)> onNote,
                                           Failure onFailure, Chord onChord)
    : context_(context),
      onNote_(std::move(onNote)),
      onFailure_(std::move(onFailure)),
      onChord_(std::move(onChord)) {}

void QtMicrophoneListener::noteHeard(int note, std::chrono::steady_clock::time_point) {
    // The handler is copied into the call, so that the listener may go before the call runs.
    QMetaObject::invokeMethod(
        context_, [handler = onNote_, note] { handler(note); }, Qt::QueuedConnection);
}

void QtMicrophoneListener::chordStruck(std::vector<bool> present, int extraNote,
                                       std::chrono::steady_clock::time_point) {
    // Without a chord handler nothing is posted; calling an empty std::function would throw.
    if (onChord_) {
        QMetaObject::invokeMethod(
            context_,
            [handler = onChord_, present = std::move(present), extraNote] {
                handler(present, extraNote);
            },
            Qt::QueuedConnection);
    }
}

void QtMicrophoneListener::listeningFailed(MicrophoneTrouble trouble, const std::string& message) {
    // The message is captured by value, because the reference need not outlive the service's call.
    QMetaObject::invokeMethod(
        context_, [handler = onFailure_, trouble, message] { handler(trouble, message); },
        Qt::QueuedConnection);
}

}  // namespace melvanda
