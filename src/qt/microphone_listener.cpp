#include "qt/microphone_listener.h"

#include <QMetaObject>
#include <QObject>

namespace melvanda {

QtMicrophoneListener::QtMicrophoneListener(QObject* context, std::function<void(int)> onNote,
                                           Failure onFailure)
    : context_(context), onNote_(std::move(onNote)), onFailure_(std::move(onFailure)) {}

void QtMicrophoneListener::noteHeard(int note, std::chrono::steady_clock::time_point) {
    // The handler is copied into the call, so that the listener may go before the call runs.
    QMetaObject::invokeMethod(
        context_, [handler = onNote_, note] { handler(note); }, Qt::QueuedConnection);
}

void QtMicrophoneListener::listeningFailed(MicrophoneTrouble trouble, const std::string& message) {
    QMetaObject::invokeMethod(
        context_, [handler = onFailure_, trouble, message] { handler(trouble, message); },
        Qt::QueuedConnection);
}

}  // namespace melvanda
