#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/microphone.h"

class QObject;

namespace melvanda {

// Carries what the microphone service reports over to the thread of `context` (the window's),
// as queued calls in their order. Posted calls are dropped with `context`.
class QtMicrophoneListener final : public HeardNoteListener {
  public:
    using Failure = std::function<void(MicrophoneTrouble trouble, const std::string& message)>;
    using Chord = std::function<void(std::vector<bool> present, int extraNote)>;
    // `onChord`, where given, hears the chords struck while a stack is asked.
    QtMicrophoneListener(QObject* context, std::function<void(int note)> onNote, Failure onFailure,
                         Chord onChord = {});

    void noteHeard(int note, std::chrono::steady_clock::time_point heard) override;
    void chordStruck(std::vector<bool> present, int extraNote,
                     std::chrono::steady_clock::time_point heard) override;
    void listeningFailed(MicrophoneTrouble trouble, const std::string& message) override;

  private:
    QObject* context_;
    std::function<void(int)> onNote_;
    Failure onFailure_;
    Chord onChord_;
};

}  // namespace melvanda
