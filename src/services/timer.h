#pragma once

// A moment the window lets pass before it changes something back (the key heard through the
// microphone unmarked, a stack's name giving way to the verdict), without waiting inside a
// call: the front end starts its own timer and calls back on the window's thread once the
// moment is over. Nothing waits for it: the window goes on taking events meanwhile.

#include <chrono>
#include <functional>

namespace melvanda {

class Timer {
  public:
    using Elapsed = std::function<void()>;
    virtual ~Timer() = default;
    // Calls `elapsed` on the window's thread once `delay` has passed, never from inside this
    // call. A timer whose window has gone calls nothing.
    virtual void after(std::chrono::milliseconds delay, Elapsed elapsed) = 0;
};

}  // namespace melvanda
