#include "midi/system_midi.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <rtmidi/rtmidi_c.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "system/run_time_library.h"

namespace melvanda {

namespace {

// The functions of RtMidi's C interface, and of JACK, that this file uses.
struct Libraries {
    decltype(&::rtmidi_in_create) in_create;
    decltype(&::rtmidi_in_free) in_free;
    decltype(&::rtmidi_in_set_callback) in_set_callback;
    decltype(&::rtmidi_in_ignore_types) in_ignore_types;
    decltype(&::rtmidi_get_port_count) get_port_count;
    decltype(&::rtmidi_get_port_name) get_port_name;
    decltype(&::rtmidi_open_port) open_port;
    decltype(&::jack_client_open) jack_client_open;
    decltype(&::jack_client_close) jack_client_close;
    decltype(&::jack_activate) jack_activate;
    decltype(&::jack_get_ports) jack_get_ports;
    decltype(&::jack_free) jack_free;
    decltype(&::jack_on_shutdown) jack_on_shutdown;
    decltype(&::jack_set_port_registration_callback) jack_set_port_registration_callback;
    decltype(&::jack_set_error_function) jack_set_error_function;
    decltype(&::jack_set_info_function) jack_set_info_function;
};

void quietJack(const char*) {}

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Loaded on first use; JACK is the library RtMidi itself links. Null when either is missing.
const Libraries* libraries() {
    static const std::optional<Libraries> loaded = []() -> std::optional<Libraries> {
        void* rtmidi = dlopen("librtmidi.so.6", RTLD_NOW | RTLD_LOCAL);
        void* jack = dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
        if (rtmidi == nullptr || jack == nullptr) {
            return std::nullopt;
        }
        Libraries l{};
        if (!(bindFunction(rtmidi, "rtmidi_in_create", l.in_create) &&
              bindFunction(rtmidi, "rtmidi_in_free", l.in_free) &&
              bindFunction(rtmidi, "rtmidi_in_set_callback", l.in_set_callback) &&
              bindFunction(rtmidi, "rtmidi_in_ignore_types", l.in_ignore_types) &&
              bindFunction(rtmidi, "rtmidi_get_port_count", l.get_port_count) &&
              bindFunction(rtmidi, "rtmidi_get_port_name", l.get_port_name) &&
              bindFunction(rtmidi, "rtmidi_open_port", l.open_port) &&
              bindFunction(jack, "jack_client_open", l.jack_client_open) &&
              bindFunction(jack, "jack_client_close", l.jack_client_close) &&
              bindFunction(jack, "jack_activate", l.jack_activate) &&
              bindFunction(jack, "jack_get_ports", l.jack_get_ports) &&
              bindFunction(jack, "jack_free", l.jack_free) &&
              bindFunction(jack, "jack_on_shutdown", l.jack_on_shutdown) &&
              bindFunction(jack, "jack_set_port_registration_callback",
                           l.jack_set_port_registration_callback) &&
              bindFunction(jack, "jack_set_error_function", l.jack_set_error_function) &&
              bindFunction(jack, "jack_set_info_function", l.jack_set_info_function))) {
            return std::nullopt;
        }
        // libjack reports every failed attempt to reach a server on standard error.
        l.jack_set_error_function(quietJack);
        l.jack_set_info_function(quietJack);
        return l;
    }();
    return loaded ? &*loaded : nullptr;
}

std::string portName(const Libraries& lib, RtMidiPtr device, unsigned int index) {
    char name[512];
    int size = sizeof name;
    if (lib.get_port_name(device, index, name, &size) < 0) {
        return {};
    }
    return name;
}

// Whether the ALSA sequencer opens. Without its device alsa-lib would only print a complaint;
// with it, RtMidi will open it the same way. alsa-lib's own messages are silenced for the whole
// program, as the sound output does.
bool alsaSequencerOpens() {
    if (access("/dev/snd/seq", F_OK) != 0) {
        return false;
    }
    snd_lib_error_set_handler(quietAlsa);
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

// Every port is received by an RtMidi input of its own: RtMidi connects one port per input.
class RtMidiBackend : public MidiBackend {
  public:
    RtMidiBackend(RtMidiApi api, std::string clientName)
        : api_(api), clientName_(std::move(clientName)) {}
    ~RtMidiBackend() override { closeAll(); }

    bool open(const std::string& port, Receiver receive) override {
        const Libraries& lib = *libraries();
        auto input = std::make_unique<Input>();
        input->receive = std::move(receive);
        input->device = lib.in_create(api_, clientName_.c_str(), 100);
        if (!input->device->ok) {
            lib.in_free(input->device);
            return false;
        }
        lib.in_set_callback(input->device, &Input::deliver, input.get());
        // Note-ons are all that is wanted: system exclusive, clock and sensing stay out.
        lib.in_ignore_types(input->device, true, true, true);
        // RtMidi opens ports by their place in its own list, which is looked up just before.
        const unsigned int count = lib.get_port_count(input->device);
        for (unsigned int i = 0; i < count; ++i) {
            if (portName(lib, input->device, i) == port) {
                lib.open_port(input->device, i, "keys");
                if (input->device->ok) {
                    inputs_.emplace(port, std::move(input));
                    return true;
                }
                break;
            }
        }
        lib.in_free(input->device);
        return false;
    }

    void close(const std::string& port) override {
        const auto found = inputs_.find(port);
        if (found != inputs_.end()) {
            if (serverGone()) {
                // Its server has gone: it hears nothing more, and closing it would break the
                // program's other JACK clients (see JackMidi). It is left as it is.
                found->second.release();
            } else {
                // Closes the port and ends RtMidi's thread or JACK client: no message after
                // this.
                libraries()->in_free(found->second->device);
            }
            inputs_.erase(found);
        }
    }

  protected:
    // Whether the server behind the inputs has gone away.
    virtual bool serverGone() const { return false; }
    // For a derived class's destructor, while serverGone() still answers for it.
    void closeAll() {
        while (!inputs_.empty()) {
            close(inputs_.begin()->first);
        }
    }

  private:
    struct Input {
        RtMidiInPtr device = nullptr;
        Receiver receive;
        static void deliver(double, const unsigned char* message, size_t size, void* input) {
            static_cast<Input*>(input)->receive(message, size);
        }
    };

    RtMidiApi api_;
    std::string clientName_;
    std::map<std::string, std::unique_ptr<Input>> inputs_;
};

class AlsaMidi final : public RtMidiBackend {
  public:
    AlsaMidi(RtMidiInPtr lister, std::string clientName)
        : RtMidiBackend(RTMIDI_API_LINUX_ALSA, std::move(clientName)), lister_(lister) {}
    ~AlsaMidi() override { libraries()->in_free(lister_); }

    std::optional<std::vector<std::string>> inputPorts() override {
        const Libraries& lib = *libraries();
        std::vector<std::string> ports;
        const unsigned int count = lib.get_port_count(lister_);
        for (unsigned int i = 0; i < count; ++i) {
            if (std::string name = portName(lib, lister_, i); !name.empty()) {
                ports.push_back(std::move(name));
            }
        }
        return ports;
    }

  private:
    RtMidiInPtr lister_;  // never opened: it only lists the ports
};

// Whether a JACK server seems to run: jackd2's or jackd1's socket, or PipeWire's, which serves
// JACK clients too. Looking costs a few microseconds; a failed attempt to reach a server costs
// milliseconds and leaves JACK's database behind in /dev/shm.
bool jackServerMayRun() {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    const std::string name = server != nullptr && *server != '\0' ? server : "default";
    const std::string uid = std::to_string(getuid());
    if (access(("/dev/shm/jack_" + name + "_" + uid + "_0").c_str(), F_OK) == 0 ||
        access(("/dev/shm/jack-" + uid + "/" + name).c_str(), F_OK) == 0) {
        return true;
    }
    const char* runtime = std::getenv("PIPEWIRE_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        runtime = std::getenv("XDG_RUNTIME_DIR");
    }
    return runtime != nullptr && *runtime != '\0' &&
           access((std::string(runtime) + "/pipewire-0").c_str(), F_OK) == 0;
}

// The directories where a starting JACK server (or PipeWire) makes its socket.
std::vector<std::string> jackServerDirectories() {
    std::vector<std::string> dirs{"/dev/shm"};
    const char* runtime = std::getenv("PIPEWIRE_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        runtime = std::getenv("XDG_RUNTIME_DIR");
    }
    if (runtime != nullptr && *runtime != '\0') {
        dirs.emplace_back(runtime);
    }
    return dirs;
}

// Tells when something named like a JACK or PipeWire socket appears in those directories, from
// a thread that sleeps in the kernel until then: a server that starts is noticed without looking
// for one on a timer.
class ServerWatch {
  public:
    explicit ServerWatch(std::function<void()> appeared) : appeared_(std::move(appeared)) {
        notify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        bool watching = false;
        for (const std::string& dir : jackServerDirectories()) {
            watching = (notify_ >= 0 &&
                        inotify_add_watch(notify_, dir.c_str(), IN_CREATE | IN_MOVED_TO) >= 0) ||
                       watching;
        }
        if (watching && stop_ >= 0) {
            thread_ = std::thread([this] { run(); });
        }
    }
    ~ServerWatch() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            (void)!write(stop_, &one, sizeof one);
            thread_.join();
        }
        for (int fd : {notify_, stop_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    bool watching() const { return thread_.joinable(); }
    // When the last such name appeared; the epoch when none has.
    std::chrono::steady_clock::time_point lastAppeared() const {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(lastAppeared_.load()));
    }

  private:
    void run() {
        for (;;) {
            pollfd fds[2] = {{notify_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                return;
            }
            if (fds[1].revents != 0) {
                return;
            }
            if (fds[0].revents != 0 && drainNamesOfServers()) {
                lastAppeared_ = std::chrono::steady_clock::now().time_since_epoch().count();
                appeared_();
            }
        }
    }
    // Reads every event there is; true when one names a JACK or PipeWire socket.
    bool drainNamesOfServers() {
        alignas(inotify_event) char buffer[4096];
        bool found = false;
        for (ssize_t n; (n = read(notify_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string_view name =
                    event->len > 0 ? std::string_view(event->name) : std::string_view();
                found = found || name.starts_with("jack") || name.starts_with("pipewire");
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return found;
    }

    std::function<void()> appeared_;
    int notify_ = -1;
    int stop_ = -1;
    std::atomic<std::chrono::steady_clock::rep> lastAppeared_{0};
    std::thread thread_;
};

// The ports are listed by a JACK client of this file's own. It has no process callback, so the
// server never wakes it in a period as it wakes RtMidi's clients; it is activated only to be told
// of ports that come and go. It also notices when the server goes, and then JACK is left alone
// for the rest of the run: after a server has gone, libjack (1.9.21) tears down what the
// program's other JACK clients still use (the sound output's, through ALSA's JACK plugin, which
// crashes in its next call) when a client is closed or another opened. The dead clients are left
// as they are.
class JackMidi final : public RtMidiBackend {
  public:
    explicit JackMidi(std::string clientName)
        : RtMidiBackend(RTMIDI_API_UNIX_JACK, clientName), clientName_(std::move(clientName)) {}
    ~JackMidi() override {
        watch_.reset();
        closeAll();
        disconnect();
    }

    void watchPorts(std::function<void()> changed) override {
        changed_ = std::move(changed);
        watch_ = std::make_unique<ServerWatch>([this] { portsChanged(0, 0, this); });
    }

    // A connected server tells of its ports, and one that has gone is left alone; without a
    // server, one that starts is noticed by its socket. A socket can show a moment before its
    // server answers (and a failed attempt waits two seconds for the next): for a while after
    // one appears, the list is looked at as usual.
    bool needsLooking() override {
        if (serverGone_ || client_ != nullptr) {
            return false;
        }
        if (!watch_ || !watch_->watching()) {
            return true;
        }
        return std::chrono::steady_clock::now() - watch_->lastAppeared() < std::chrono::seconds(10);
    }

    std::optional<std::vector<std::string>> inputPorts() override {
        if (serverGone_) {
            return std::nullopt;
        }
        if (client_ == nullptr && !connect()) {
            return std::nullopt;
        }
        const Libraries& lib = *libraries();
        std::vector<std::string> ports;
        const char** names =
            lib.jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        for (const char** name = names; name != nullptr && *name != nullptr; ++name) {
            ports.emplace_back(*name);
        }
        if (names != nullptr) {
            lib.jack_free(static_cast<void*>(names));
        }
        return ports;
    }

  private:
    bool connect() {
        const auto now = std::chrono::steady_clock::now();
        // Without a server, a new attempt at most every two seconds.
        if (!jackServerMayRun() || (tried_ && now - lastTry_ < std::chrono::seconds(2)) ||
            libraries() == nullptr) {
            return false;
        }
        tried_ = true;
        lastTry_ = now;
        const Libraries& lib = *libraries();
        jack_status_t status{};
        client_ = lib.jack_client_open(clientName_.c_str(), JackNoStartServer, &status);
        if (client_ == nullptr) {
            return false;
        }
        lib.jack_on_shutdown(client_, &JackMidi::gone, this);
        // JACK calls this on its own thread, where it must not be asked for anything.
        lib.jack_set_port_registration_callback(client_, &JackMidi::portsChanged, this);
        lib.jack_activate(client_);
        return true;
    }

    static void gone(void* self) {
        static_cast<JackMidi*>(self)->serverGone_ = true;
        portsChanged(0, 0, self);
    }
    static void portsChanged(jack_port_id_t, int, void* self) {
        if (const auto& changed = static_cast<JackMidi*>(self)->changed_) {
            changed();
        }
    }

    bool serverGone() const override { return serverGone_; }

    void disconnect() {
        if (client_ != nullptr && !serverGone_) {
            libraries()->jack_client_close(client_);
            client_ = nullptr;
        }
    }

    std::string clientName_;
    std::function<void()> changed_;
    std::unique_ptr<ServerWatch> watch_;
    jack_client_t* client_ = nullptr;
    std::atomic<bool> serverGone_{false};
    bool tried_ = false;
    std::chrono::steady_clock::time_point lastTry_{};
};

}  // namespace

std::unique_ptr<MidiBackend> openSystemMidi(const std::string& clientName) {
    if (!alsaSequencerOpens()) {
        return std::make_unique<JackMidi>(clientName);
    }
    const Libraries* lib = libraries();
    if (lib == nullptr) {
        return nullptr;
    }
    RtMidiInPtr lister = lib->in_create(RTMIDI_API_LINUX_ALSA, clientName.c_str(), 100);
    if (!lister->ok) {
        lib->in_free(lister);
        return nullptr;
    }
    return std::make_unique<AlsaMidi>(lister, clientName);
}

}  // namespace melvanda
