/*
 * Parses the --midi value, picks and names the ports to listen to, decodes key presses from raw
 * MIDI bytes, and keeps the set of open ports in step with the backend. run() calls poll() and
 * then sleeps on `wake_` until the poll interval passes, the backend calls wake(), or the
 * destructor sets `stopping_`. poll() makes the backend on its first call, closes ports that are
 * no longer wanted, opens new ones with a NoteOnReader each, and tells the listener when the names
 * change. `mutex_` guards `open_` against openPorts() on another thread, along with `stopping_`
 * and `woken_`.
 */
#include "midi/midi_input.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace melvanda {

namespace {

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // std::tolower on a negative char is undefined, hence the cast.
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // An empty part is found in any non-empty text.
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

// Only the exact lower-case words are keywords; "ALL" becomes a Matching choice.
std::optional<MidiPortChoice> parseMidiOption(std::string_view value) {
    if (value.empty()) {
        return std::nullopt;
    }
    if (value == "all") {
        return MidiPortChoice{MidiPortChoice::Kind::All, {}};
    }
    if (value == "none") {
        return MidiPortChoice{MidiPortChoice::Kind::None, {}};
    }
    return MidiPortChoice{MidiPortChoice::Kind::Matching, std::string(value)};
}

bool isWantedPort(std::string_view port, const MidiPortChoice& choice,
                  std::string_view clientName) {
    // These exclusions come before the choice, so even All skips them; an empty `clientName` would
    // exclude every port.
    if (port.starts_with(clientName) || containsIgnoringCase(port, "Midi Through")) {
        return false;
    }
    switch (choice.kind) {
        case MidiPortChoice::Kind::All:
            return true;
        case MidiPortChoice::Kind::None:
            return false;
        case MidiPortChoice::Kind::Matching:
            return containsIgnoringCase(port, choice.text);
    }
    // Reached only for a kind outside the three.
    return false;
}

std::string keyboardName(std::string_view port) {
    // ALSA names a port "device:port client:port"; the numbers change with every plug-in.
    const std::size_t blank = port.find_last_of(' ');
    if (blank != std::string_view::npos) {
        const std::string_view address = port.substr(blank + 1);
        const std::size_t colon = address.find(':');
        const auto digits = [](std::string_view s) {
            return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
        };
        // Both sides must be all digits, so a tail like "Out:A" stays.
        if (colon != std::string_view::npos && digits(address.substr(0, colon)) &&
            digits(address.substr(colon + 1))) {
            port = port.substr(0, blank);
        }
    }
    const std::size_t colon = port.find(':');
    // `colon > 0` keeps an empty device name, which every port name starts with, from being cut.
    if (colon != std::string_view::npos && colon > 0 &&
        port.substr(colon + 1).starts_with(port.substr(0, colon))) {
        port = port.substr(colon + 1);
    }
    return std::string(port);
}

int NoteOnReader::take(std::uint8_t byte) {
    // Leaving the state untouched lets a clock byte fall between a note-on's two data bytes.
    if (byte >= 0xF8) {
        // Real-time messages may stand between any two bytes and change nothing.
        return -1;
    }
    if (byte >= 0xF0) {
        // System exclusive and system common messages end the running status.
        status_ = 0;
        have_ = 0;
        sysex_ = byte == 0xF0;
        // F1 and F3 carry one data byte and F2 two; after F0, data is passed over until the next
        // status byte.
        skip_ = byte == 0xF1 || byte == 0xF3 ? 1 : byte == 0xF2 ? 2 : 0;
        return -1;
    }
    if (byte >= 0x80) {
        status_ = byte;
        have_ = 0;
        sysex_ = false;
        skip_ = 0;
        return -1;
    }
    // Data bytes with no channel status running, or inside system exclusive, complete nothing.
    if (sysex_ || status_ == 0) {
        return -1;
    }
    if (skip_ > 0) {
        --skip_;
        return -1;
    }
    const int kind = status_ & 0xF0;
    // Program change and channel pressure carry one data byte, the others two.
    const int length = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    if (have_ == 0 && length == 2) {
        first_ = byte;
        have_ = 1;
        return -1;
    }
    // The status stays, so 90 3C 64 3E 64 reads as presses of notes 60 and 62.
    have_ = 0;
    if (kind == 0x90 && byte > 0) {
        return first_;
    }
    // A note-on with velocity 0 for note 60 gives -62, which read() sees at or below Released and
    // turns back into 60.
    return kind == 0x80 || kind == 0x90 ? Released - first_ : -1;
}

MidiInput::MidiInput(BackendFactory makeBackend, MidiKeyListener& listener,
                     MidiInputOptions options)
    : makeBackend_(std::move(makeBackend)), listener_(listener), options_(std::move(options)) {}

MidiInput::~MidiInput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // The thread has been joined first, so no poll() runs while the ports close.
    closeAll();
    backend_.reset();
}

void MidiInput::start() {
    thread_ = std::thread([this] { run(); });
}

void MidiInput::run() {
    for (;;) {
        poll();
        // Without a backend there is nothing that could change.
        const bool look = backend_ && backend_->needsLooking();
        std::unique_lock lock(mutex_);
        const auto told = [this] { return stopping_ || woken_; };
        if (look) {
            // A timeout also ends the wait, and the loop looks again.
            wake_.wait_for(lock, options_.pollInterval, told);
        } else {
            wake_.wait(lock, told);
        }
        if (stopping_) {
            return;
        }
        // A wake() that came during poll() has already set `woken_`, so the predicate held at once
        // and the change was not missed.
        woken_ = false;
    }
}

void MidiInput::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void MidiInput::poll() {
    if (!backendMade_) {
        backendMade_ = true;
        // A null backend stays null: no ports ever open, and run() waits without a timeout.
        backend_ = makeBackend_();
        if (backend_) {
            backend_->watchPorts([this] { wake(); });
        }
    }
    std::vector<std::string> wanted;
    if (backend_) {
        // While the system cannot be reached, `wanted` stays empty and every open port is closed
        // below.
        if (std::optional<std::vector<std::string>> ports = backend_->inputPorts()) {
            for (std::string& port : *ports) {
                if (isWantedPort(port, options_.ports, options_.clientName)) {
                    wanted.push_back(std::move(port));
                }
            }
        }
    }

    bool changed = false;
    for (auto it = open_.begin(); it != open_.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            backend_->close(it->first);
            // The lock covers only the map change, not the backend call.
            std::lock_guard lock(mutex_);
            it = open_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    for (const std::string& port : wanted) {
        if (open_.contains(port)) {
            continue;
        }
        // Each port keeps its own running status.
        auto reader = std::make_shared<NoteOnReader>();
        auto receive = [this, reader](const std::uint8_t* bytes, std::size_t size) {
            // One time for the whole message, so every key in it shares it.
            const auto received = std::chrono::steady_clock::now();
            reader->read(
                bytes, size, [&](int note) { listener_.keyPressed(note, received); },
                [&](int note) { listener_.keyReleased(note, received); });
        };
        // A port that cannot be opened now is tried again at the next look.
        if (backend_->open(port, std::move(receive))) {
            std::lock_guard lock(mutex_);
            open_.emplace(port, keyboardName(port));
            changed = true;
        }
    }
    // Names come in port order from the map; two ports may share a shortened name.
    if (changed) {
        std::vector<std::string> names;
        for (const auto& [port, name] : open_) {
            names.push_back(name);
        }
        listener_.keyboardsChanged(names);
    }

    // The notice for an unmatched --midi=TEXT is given only on the first look, not on later ones.
    if (!looked_) {
        looked_ = true;
        if (options_.ports.kind == MidiPortChoice::Kind::Matching && wanted.empty()) {
            std::ostream& log = options_.log != nullptr ? *options_.log : std::cerr;
            log << "melvanda: no MIDI input has \"" << options_.ports.text
                << "\" in its name yet; MELVANDA listens for one\n"
                << std::flush;
        }
    }
}

std::vector<std::string> MidiInput::openPorts() const {
    // The copy is made under the lock, since poll() may change `open_` on the thread.
    std::lock_guard lock(mutex_);
    std::vector<std::string> ports;
    for (const auto& entry : open_) {
        ports.push_back(entry.first);
    }
    return ports;
}

void MidiInput::closeAll() {
    for (const auto& entry : open_) {
        backend_->close(entry.first);
    }
    std::lock_guard lock(mutex_);
    open_.clear();
}

}  // namespace melvanda
