// A MIDI keyboard on a JACK server, played from standard input, for the end-to-end tests:
//
//   jack_keys CLIENT
//
// Commands, one a line, each answered by one line on standard output:
//   port NAME                    registers the output port NAME              -> ok
//   input NAME                   registers the input port NAME (to stand for any
//                                program listening to a keyboard)             -> ok
//   send NAME B B B [; B B B]... sends the messages (bytes as numbers, 0x.. for hexadecimal)
//                                from port NAME, all in the same period        -> sent
//   connected NAME SECONDS       waits until something listens to port NAME   -> connected MS
//                                                                               or timeout
//   forget NAME                  unregisters the port                          -> ok
// A command it cannot follow is answered with "error: ..." and changes nothing.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Message = std::vector<jack_midi_data_t>;

struct Port {
    jack_port_t* port = nullptr;
    bool output = true;
    std::vector<Message> pending;  // written in the next period
};

std::mutex mutex;
std::map<std::string, Port> ports;
std::atomic<long> periodsWritten{0};

int process(jack_nframes_t frames, void*) {
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return 0;  // the command thread holds it; the messages go out in the next period
    }
    for (auto& [name, p] : ports) {
        void* buffer = jack_port_get_buffer(p.port, frames);
        if (!p.output) {
            // Read as a listening program reads it; nothing is done with it.
            static_cast<void>(jack_midi_get_event_count(buffer));
            continue;
        }
        jack_midi_clear_buffer(buffer);
        for (const Message& m : p.pending) {
            jack_midi_event_write(buffer, 0, m.data(), m.size());
        }
        p.pending.clear();
    }
    periodsWritten.fetch_add(1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: jack_keys CLIENT\n";
        return 2;
    }
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (client == nullptr) {
        std::cerr << "jack_keys: no JACK server\n";
        return 1;
    }
    jack_set_process_callback(client, process, nullptr);
    if (jack_activate(client) != 0) {
        std::cerr << "jack_keys: cannot activate\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command, name;
        in >> command >> name;
        std::string reply = "ok";
        if (command == "port") {
            jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                                   JackPortIsOutput, 0);
            if (port == nullptr) {
                reply = "error: cannot register " + name;
            } else {
                std::lock_guard lock(mutex);
                ports[name].port = port;
                ports[name].output = command == "port";
            }
        } else if (command == "forget") {
            std::unique_lock lock(mutex);
            const auto found = ports.find(name);
            if (found == ports.end()) {
                reply = "error: no port " + name;
            } else {
                jack_port_t* port = found->second.port;
                ports.erase(found);
                lock.unlock();
                jack_port_unregister(client, port);
            }
        } else if (command == "send") {
            std::vector<Message> messages(1);
            std::string word;
            while (in >> word) {
                if (word == ";") {
                    messages.emplace_back();
                } else {
                    messages.back().push_back(
                        static_cast<jack_midi_data_t>(std::strtol(word.c_str(), nullptr, 0)));
                }
            }
            long before = 0;
            {
                std::lock_guard lock(mutex);
                const auto found = ports.find(name);
                if (found == ports.end()) {
                    reply = "error: no port " + name;
                } else {
                    found->second.pending = messages;
                    before = periodsWritten.load();
                }
            }
            if (reply == "ok") {
                // The first period after this one has written them.
                while (periodsWritten.load() < before + 1) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                reply = "sent";
            }
        } else if (command == "connected") {
            double seconds = 5;
            in >> seconds;
            jack_port_t* port = nullptr;
            {
                std::lock_guard lock(mutex);
                const auto found = ports.find(name);
                port = found == ports.end() ? nullptr : found->second.port;
            }
            if (port == nullptr) {
                reply = "error: no port " + name;
            } else {
                const auto start = std::chrono::steady_clock::now();
                const auto deadline = start + std::chrono::duration<double>(seconds);
                while (jack_port_connected(port) == 0 &&
                       std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                const auto ms = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
                reply = jack_port_connected(port) > 0 ? "connected " + std::to_string(int(ms))
                                                      : "timeout";
            }
        } else {
            reply = "error: unknown command " + command;
        }
        std::cout << reply << std::endl;
    }
    jack_client_close(client);
    return 0;
}
