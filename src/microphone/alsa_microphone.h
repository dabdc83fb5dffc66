#pragma once

// The microphone through an ALSA capture device, on a thread of its own that runs only while
// listening: the sound is read a few milliseconds at a time and handed to the note detector, and
// beside it, while a stack of notes is asked, to the struck chord listener.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/microphone.h"

namespace melvanda {

struct AlsaMicrophoneOptions {
    unsigned rate = 48000;  // asked of the device; ALSA's plug layer converts where need be
    // Frames read at a time: each adds its length to the time a note takes to answer.
    unsigned periodFrames = 256;
    // A device that delivers nothing for this long has stopped (a sound server that died).
    std::chrono::milliseconds stallLimit{1500};
    // close() waits this long at most for the capture thread.
    std::chrono::milliseconds closeLimit{500};
};

class AlsaMicrophone : public Microphone {
  public:
    explicit AlsaMicrophone(HeardNoteListener& listener, AlsaMicrophoneOptions options = {});
    ~AlsaMicrophone() override;
    AlsaMicrophone(const AlsaMicrophone&) = delete;
    AlsaMicrophone& operator=(const AlsaMicrophone&) = delete;

    void open(const std::string& device) override;
    void close() override;
    void ownSound(int note, std::chrono::milliseconds length) override;
    void setStack(std::vector<int> keys, bool anyOctave) override;

    struct Capture;  // one open(): its thread and what it shares with it

  private:
    HeardNoteListener& listener_;
    AlsaMicrophoneOptions options_;
    std::mutex captureMutex_;  // ownSound() may come from any thread
    std::shared_ptr<Capture> capture_;
    // The stack asked, handed to each capture that begins.
    std::vector<int> stack_;
    bool anyOctave_ = false;
};

}  // namespace melvanda
