#pragma once

// The MIDI input service: it listens to every MIDI keyboard there is, finds keyboards plugged in
// later, and reports each key that goes down and up. What it is built on (the ALSA sequencer or
// JACK, through RtMidi) stays behind one narrow interface, MidiBackend, which tests replace.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/midi_keys.h"

namespace melvanda {

// The MIDI system as the service needs it: the input ports there are, and their messages.
class MidiBackend {
  public:
    // One complete MIDI message, or raw bytes where the system passes them on as they came.
    using Receiver = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

    virtual ~MidiBackend() = default;
    // The names of the ports that send MIDI (keyboards and programs), or nothing while the MIDI
    // system cannot be reached. A name is the same for as long as its port exists.
    virtual std::optional<std::vector<std::string>> inputPorts() = 0;
    // Hands every message of `port` to `receive`, one at a time on a thread of the backend's,
    // from now until close(). False when the port cannot be opened (it has just gone, say).
    virtual bool open(const std::string& port, Receiver receive) = 0;
    // Once it returns, `receive` of that port is not called again.
    virtual void close(const std::string& port) = 0;
    // Where the system tells of ports that come and go, `changed` is called (on any thread)
    // when they do, so that the list is looked at without waiting for the next look.
    virtual void watchPorts(std::function<void()> changed) { (void)changed; }
    // Whether the list must be looked at every poll interval to find new ports; false while
    // `changed` comes for every change that matters, so that nothing wakes the program while
    // nothing changes.
    virtual bool needsLooking() { return true; }
};

// Which ports to listen to: --midi=all (the default), --midi=none, or --midi=TEXT for the ports
// whose name holds TEXT (in any case).
struct MidiPortChoice {
    enum class Kind { All, None, Matching };
    Kind kind = Kind::All;
    std::string text;
};

// The value of --midi; nothing for an empty value.
std::optional<MidiPortChoice> parseMidiOption(std::string_view value);

// Whether the service listens to a port: never to its own ports (their names start with
// `clientName`) or to pass-through ports such as "Midi Through", which only repeat what
// others send; otherwise as `choice` says.
bool isWantedPort(std::string_view port, const MidiPortChoice& choice, std::string_view clientName);

// The name a port is shown by: without the ALSA address at its end ("24:0"), and without its
// device's name where the port's own name repeats it.
std::string keyboardName(std::string_view port);

// Picks the keys going down and up out of one port's messages, on any channel: a note-on with
// a velocity above 0 is a key down; a note-off, or a note-on with velocity 0, a key up. Every
// other message is passed over. Data bytes without a status byte of their own continue the last
// channel message (running status), so a raw byte stream reads as well as whole messages.
class NoteOnReader {
  public:
    template <typename NoteOn>
    void read(const std::uint8_t* bytes, std::size_t size, NoteOn&& noteOn) {
        read(bytes, size, noteOn, [](int) {});
    }
    template <typename NoteOn, typename NoteOff>
    void read(const std::uint8_t* bytes, std::size_t size, NoteOn&& noteOn, NoteOff&& noteOff) {
        for (std::size_t i = 0; i < size; ++i) {
            if (const int key = take(bytes[i]); key >= 0) {
                noteOn(key);
            } else if (key <= Released) {
                noteOff(Released - key);
            }
        }
    }

  private:
    // What this byte completes: the note of a note-on, Released - the note of a key up, or -1.
    static constexpr int Released = -2;
    int take(std::uint8_t byte);
    std::uint8_t status_ = 0;  // the channel message running; 0 for none
    std::uint8_t first_ = 0;
    int have_ = 0;  // data bytes of the current message taken so far
    int skip_ = 0;  // data bytes of a system message still to pass over
    bool sysex_ = false;
};

struct MidiInputOptions {
    MidiPortChoice ports;
    // The name of the program's own ports on the MIDI system.
    std::string clientName = "MELVANDA";
    // How often the port list is looked at where the MIDI system does not tell of new ports: a
    // keyboard plugged in is heard within this, and the time to open it.
    std::chrono::milliseconds pollInterval{500};
    // Where the one line about a --midi=TEXT that matches no port goes; null means std::cerr.
    std::ostream* log = nullptr;
};

class MidiInput {
  public:
    using BackendFactory = std::function<std::unique_ptr<MidiBackend>()>;

    // Nothing happens until start() or poll(); the backend is made by the first of them.
    MidiInput(BackendFactory makeBackend, MidiKeyListener& listener, MidiInputOptions options = {});
    // Stops the thread and closes every port: no report comes after it returns.
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // Makes the backend and looks at the ports on a thread of its own, at once and then every
    // poll interval, until destroyed.
    void start();
    // One look at the ports: opens those that are new and wanted, forgets those that have gone,
    // and tells the listener when the keyboards change. start() calls it; tests call it instead.
    void poll();

    // The ports listened to now (for tests).
    std::vector<std::string> openPorts() const;

  private:
    void run();
    void closeAll();
    void wake();

    BackendFactory makeBackend_;
    MidiKeyListener& listener_;
    MidiInputOptions options_;
    std::unique_ptr<MidiBackend> backend_;
    bool backendMade_ = false;
    bool looked_ = false;                      // the first look has been taken
    std::map<std::string, std::string> open_;  // port -> the name it is shown by
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool woken_ = false;  // the backend told of a change in the ports
    std::thread thread_;
};

}  // namespace melvanda
