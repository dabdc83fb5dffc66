#include "listen/own_sounds.h"

#include <algorithm>
#include <cmath>

namespace melvanda {

namespace {

// Silenced from a little before the sound is said to start (the capture frame is an estimate) to
// well after its end (output and input latency, the room); its echo may begin as late as that
// margin after its start.
constexpr double LeadMs = 30;
constexpr double MarginMs = 350;

int pitchClassOf(int note) {
    return ((note % 12) + 12) % 12;
}

}  // namespace

void OwnSounds::add(int note, std::int64_t startFrame, double lengthMs, std::int64_t now) {
    const auto frames = [this](double ms) {
        return static_cast<std::int64_t>(std::llround(ms * inputRate_ / 1000.0));
    };
    // Sounds long over are forgotten so that the list stays short.
    std::erase_if(sounds_, [now](const Sound& s) { return s.until < now; });
    sounds_.push_back(Sound{pitchClassOf(note), startFrame - frames(LeadMs),
                            startFrame + frames(MarginMs),
                            startFrame + frames(lengthMs + MarginMs)});
}

bool OwnSounds::suppressed(int note, std::int64_t frame) const {
    const int pitchClass = pitchClassOf(note);
    return std::any_of(sounds_.begin(), sounds_.end(), [&](const Sound& s) {
        return s.pitchClass == pitchClass && s.from <= frame && frame <= s.until;
    });
}

bool OwnSounds::beginning(std::int64_t frame) const {
    return std::any_of(sounds_.begin(), sounds_.end(),
                       [&](const Sound& s) { return s.from <= frame && frame <= s.beginsUntil; });
}

}  // namespace melvanda
