#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/midi_keys.h"

class QObject;

namespace melvanda {

// Carries what the MIDI service reports over to the thread of `context` (the window's), as
// queued calls in the order the reports come, and calls the handlers there. Posted calls are
// dropped with `context`, so a report that comes late never reaches a window that has gone.
class QtMidiListener final : public MidiKeyListener {
  public:
    using KeyHandler = std::function<void(int note)>;
    using KeyboardsHandler = std::function<void(const std::vector<std::string>& names)>;

    // `onRelease`, where given, hears the keys that go up.
    QtMidiListener(QObject* context, KeyHandler onKey, KeyboardsHandler onKeyboards,
                   KeyHandler onRelease = {});

    void keyPressed(int note, std::chrono::steady_clock::time_point received) override;
    void keyReleased(int note, std::chrono::steady_clock::time_point received) override;
    void keyboardsChanged(const std::vector<std::string>& names) override;

  private:
    QObject* context_;
    KeyHandler onKey_;
    KeyboardsHandler onKeyboards_;
    KeyHandler onRelease_;
};

}  // namespace melvanda
