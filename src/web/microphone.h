#pragma once

// The microphone as the browser page hears it: the page captures with getUserMedia and an audio
// worklet (web/js/microphone.js) and hands the sound over in blocks of a few milliseconds; the
// note detector runs here in the module, on the page's thread, so the browser runs the same
// detector as the desktop. Heard notes go to the window's queue like any other answer.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listen/chord_presence.h"
#include "listen/note_detector.h"
#include "services/microphone.h"

namespace melvanda {

class Form;

class WebMicrophone final : public Microphone {
  public:
    explicit WebMicrophone(Form& form) : form_(form) {}

    // The page asks for the microphone and returns at once; it reports back through started()
    // or failed().
    void open(const std::string& device) override;
    // The page stops the tracks and closes its audio context: nothing runs while not listening.
    void close() override;
    void ownSound(int note, std::chrono::milliseconds length) override;
    // The stack asked now: a chord struck on it is judged beside the notes heard one by one.
    void setStack(std::vector<int> keys, bool anyOctave) override;

    // The page captures now at `rate` frames a second from the device named `label` (empty when
    // the browser does not tell).
    void started(unsigned rate, std::string_view label);
    // Mono samples as captured, in order; ignored unless started.
    void feed(std::span<const float> samples);
    void failed(int trouble);

  private:
    Form& form_;
    std::optional<NoteDetector> detector_;
    std::vector<HeardNote> heard_;
    std::optional<StackHearing> hearing_;
    std::vector<StackHearing::Report> reports_;
    std::vector<int> stack_;
    bool anyOctave_ = false;
};

}  // namespace melvanda
