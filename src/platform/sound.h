#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace melvanda {

// Plays a key's sound by its name ("C2", "Ciss0", ...), synchronously: the call returns when the
// sound has finished. An empty or unknown name plays nothing.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void play(std::string_view name) = 0;
};

// The do-nothing twin, for machines and tests without sound.
class SilentSound : public SoundPlayer {
  public:
    void play(std::string_view) override {}
};

// Test double: remembers the names played.
class RecordingSound : public SoundPlayer {
  public:
    std::vector<std::string> played;
    void play(std::string_view name) override { played.emplace_back(name); }
};

}  // namespace melvanda
