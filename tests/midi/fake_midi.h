#pragma once

// A MIDI system for tests: the ports and messages are whatever the test says.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "midi/midi_input.h"

namespace melvanda {

// What the fake system holds; the test keeps it while the service owns the backend.
struct FakeMidiSystem {
    // nullopt: the system cannot be reached.
    std::optional<std::vector<std::string>> ports = std::vector<std::string>{};
    std::set<std::string> refused;  // ports that fail to open
    std::map<std::string, MidiBackend::Receiver> open;
    std::vector<std::string> opened;
    std::vector<std::string> closed;
    std::function<void()> changed;  // what the service asked to be told of changes with
    bool tells = false;             // it tells of every change: no looking on a timer
    int looks = 0;                  // how often the ports were listed
    std::mutex mutex;  // for a test that changes the ports while the service's thread runs

    void setPorts(std::vector<std::string> now) {
        std::lock_guard lock(mutex);
        ports = std::move(now);
    }
    bool watched() {
        std::lock_guard lock(mutex);
        return static_cast<bool>(changed);
    }

    void send(const std::string& port, std::vector<std::uint8_t> bytes) {
        open.at(port)(bytes.data(), bytes.size());
    }
};

class FakeMidiBackend : public MidiBackend {
  public:
    explicit FakeMidiBackend(std::shared_ptr<FakeMidiSystem> system) : system_(std::move(system)) {}
    std::optional<std::vector<std::string>> inputPorts() override {
        std::lock_guard lock(system_->mutex);
        ++system_->looks;
        return system_->ports;
    }
    bool needsLooking() override {
        std::lock_guard lock(system_->mutex);
        return !system_->tells;
    }
    bool open(const std::string& port, Receiver receive) override {
        if (system_->refused.contains(port)) {
            return false;
        }
        system_->open[port] = std::move(receive);
        system_->opened.push_back(port);
        return true;
    }
    void close(const std::string& port) override {
        system_->open.erase(port);
        system_->closed.push_back(port);
    }
    void watchPorts(std::function<void()> changed) override {
        std::lock_guard lock(system_->mutex);
        system_->changed = std::move(changed);
    }

  private:
    std::shared_ptr<FakeMidiSystem> system_;
};

}  // namespace melvanda
