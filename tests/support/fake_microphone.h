#pragma once

// A microphone for the front end's tests: it remembers what it was asked, and the test plays
// notes and failures into the listener as the capture thread would.

#include <string>
#include <utility>
#include <vector>

#include "services/microphone.h"

namespace melvanda::test {

class FakeMicrophone : public Microphone {
  public:
    explicit FakeMicrophone(HeardNoteListener& listener) : listener_(listener) {}

    void open(const std::string& device) override {
        close();
        device_ = device;
        opened.push_back(device);
    }
    void close() override {
        if (!device_.empty()) {
            device_.clear();
            ++closes;
        }
    }
    void ownSound(int note, std::chrono::milliseconds length) override {
        ownSounds.emplace_back(note, length);
    }

    // What the capture thread would report; nothing while closed, as the real service.
    void hear(int note) {
        if (!device_.empty()) {
            listener_.noteHeard(note, std::chrono::steady_clock::now());
        }
    }
    void fail(const std::string& message) {
        if (!device_.empty()) {
            device_.clear();
            listener_.listeningFailed(MicrophoneTrouble::Ended, message);
        }
    }

    bool listening() const { return !device_.empty(); }
    std::vector<std::string> opened;  // every device open() was given, in order
    int closes = 0;                   // closes of an open microphone
    std::vector<std::pair<int, std::chrono::milliseconds>> ownSounds;

  private:
    HeardNoteListener& listener_;
    std::string device_;
};

}  // namespace melvanda::test
