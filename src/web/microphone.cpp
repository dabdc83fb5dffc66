#include "web/microphone.h"

#include "texts/microphone.h"
#include "web/page.h"
#include "window/form.h"

namespace melvanda {

void WebMicrophone::open(const std::string&) {
    detector_.reset();
    page_microphone_open();
}

void WebMicrophone::close() {
    detector_.reset();
    page_microphone_close();
}

void WebMicrophone::ownSound(int note, std::chrono::milliseconds length) {
    // The sound starts now; what the page has not handed over yet was captured before it, so the
    // next frame fed is no later than its start.
    if (detector_) {
        const auto ms = static_cast<double>(length.count());
        detector_->ownSound(note, detector_->framesFed(), ms);
        hearing_->ownSound(note, detector_->framesFed(), ms);
    }
}

void WebMicrophone::setStack(std::vector<int> keys, bool anyOctave) {
    stack_ = keys;
    anyOctave_ = anyOctave;
    if (hearing_) {
        hearing_->setStack(std::move(keys), anyOctave);
    }
}

void WebMicrophone::started(unsigned rate, std::string_view label) {
    detector_.emplace(rate);
    hearing_.emplace(rate);
    hearing_->setStack(stack_, anyOctave_);
    form_.setListeningDevice(label.empty() ? "mikrofonen" : label);
}

void WebMicrophone::feed(std::span<const float> samples) {
    if (!detector_) {
        return;
    }
    heard_.clear();
    detector_->feed(samples, heard_);
    // A strike on the stack asked is judged once, as a chord or as its notes.
    reports_.clear();
    hearing_->feed(samples, heard_, reports_);
    // Answering can pause the module in a key sound while the page feeds on: the reports are
    // taken out of the shared list first.
    const std::vector<StackHearing::Report> reports = reports_;
    for (const StackHearing::Report& report : reports) {
        form_.handle(report.chord ? Event::struckChord(report.struck.verdict)
                                  : Event::heardNote(report.note.note));
    }
}

void WebMicrophone::failed(int trouble) {
    detector_.reset();
    // A number the page does not know reads as a device that gives nothing.
    const auto known = trouble >= 0 && trouble <= static_cast<int>(MicrophoneTrouble::Unreadable)
                           ? static_cast<MicrophoneTrouble>(trouble)
                           : MicrophoneTrouble::Unreadable;
    form_.handle(Event::microphoneStopped(std::string(microphoneTroubleText(known))));
}

}  // namespace melvanda
