#pragma once

// The program's own key sounds, as the microphone hears them come back from the loudspeakers:
// each is announced as it starts, and its pitch, in any octave, answers nothing until it has died
// away in the room (its length and a margin for the devices' latencies and the room's echo).

#include <cstdint>
#include <vector>

namespace melvanda {

class OwnSounds {
  public:
    explicit OwnSounds(unsigned inputRate) : inputRate_(inputRate) {}

    // The key sound of `note` begins at input frame `startFrame` and lasts `lengthMs`; `now` is
    // the input frame about to be fed.
    void add(int note, std::int64_t startFrame, double lengthMs, std::int64_t now);
    // Whether `note` heard at input frame `frame` may be the echo of one of them.
    bool suppressed(int note, std::int64_t frame) const;
    // Whether a sudden rise in level at input frame `frame` may be one of them beginning to come
    // back, whatever its pitch: a strike there is no pupil's.
    bool beginning(std::int64_t frame) const;

  private:
    struct Sound {
        int pitchClass;
        std::int64_t from;
        std::int64_t beginsUntil;  // the latest frame its echo may begin at
        std::int64_t until;
    };
    unsigned inputRate_;
    std::vector<Sound> sounds_;
};

}  // namespace melvanda
