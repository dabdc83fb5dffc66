#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace melvanda {

// What a MIDI keyboard service tells the front end. Both are called on the service's own
// threads, never on the window's: the front end takes the news over to its thread itself.
class MidiKeyListener {
  public:
    virtual ~MidiKeyListener() = default;
    // A key went down: its MIDI note number (60 is middle C), and when the service received it.
    virtual void keyPressed(int note, std::chrono::steady_clock::time_point received) = 0;
    // A key went up (a note-off, or a note-on with velocity 0).
    virtual void keyReleased(int /*note*/, std::chrono::steady_clock::time_point /*received*/) {}
    // The keyboards the service now listens to, by name; empty when there are none.
    virtual void keyboardsChanged(const std::vector<std::string>& names) = 0;
};

}  // namespace melvanda
