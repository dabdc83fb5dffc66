#pragma once

// The microphone as the front end sees it: notes played or sung into it, each heard once (see
// listen/note_detector.h). What captures the sound (ALSA on the desktop) stays behind this
// interface, which tests replace.

#include <chrono>
#include <string>
#include <vector>

namespace melvanda {

// Why listening stopped, or never began.
enum class MicrophoneTrouble {
    Refused = 0,      // the user or the browser's settings did not allow it
    Missing = 1,      // no microphone
    Unsupported = 2,  // no capture here: an old browser, or a page over http
    Ended = 3,        // the device went away (unplugged) or stopped giving sound while listening
    Unreadable = 4,   // the device is there but gives nothing (busy, or its driver failed)
};

// What the microphone service tells the front end. Both are called on the service's capture
// thread, never on the window's: the front end takes the news over to its thread itself, and
// returns quickly.
class HeardNoteListener {
  public:
    virtual ~HeardNoteListener() = default;
    // A note was heard: its MIDI note number (60 is middle C), and when it was recognised.
    virtual void noteHeard(int note, std::chrono::steady_clock::time_point heard) = 0;
    // While a stack of notes is asked (Microphone::setStack): a chord struck at once, each of
    // the stack's notes present in its sound or not, and a key outside it (or -1).
    virtual void chordStruck(std::vector<bool> /*present*/, int /*extraNote*/,
                             std::chrono::steady_clock::time_point /*heard*/) {}
    // Listening has stopped for good: the device is missing or busy, or stopped delivering
    // sound. `message` is one line without the program's name, naming the device and why, for
    // standard error; the pupil is told `trouble` in words of the program's. At most once for
    // each open(); the service is then closed.
    virtual void listeningFailed(MicrophoneTrouble trouble, const std::string& message) = 0;
};

class Microphone {
  public:
    virtual ~Microphone() = default;
    // Starts listening to `device` ("default", or an ALSA name such as "hw:1") and returns at
    // once: opening happens on the service's own thread, and a device that cannot be opened is
    // reported through listeningFailed. Open already, it first closes.
    virtual void open(const std::string& device) = 0;
    // Stops listening. Once it returns, the listener is not called again; it waits for the
    // capture thread a bounded time only (a device stuck inside its driver is left behind).
    virtual void close() = 0;
    // The program's own key sound of `note` starts playing now and lasts `length`: that pitch,
    // in any octave, is not heard as a note until it has died away in the room. Any thread.
    virtual void ownSound(int note, std::chrono::milliseconds length) = 0;
    // The stack of notes now asked (MIDI keys; empty while single notes are read): a chord
    // struck at once on a piano or a guitar is judged against it, with `anyOctave` in any
    // octave, and one strike is reported once, as a chord or as its notes. Any thread.
    virtual void setStack(std::vector<int> /*keys*/, bool /*anyOctave*/) {}
};

}  // namespace melvanda
