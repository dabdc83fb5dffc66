#pragma once

namespace melvanda {

// Lets pending window events run from inside a handler, so that what the handler drew so far
// is on screen before it goes on.
class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual void pump() = 0;
    // Called when a handler that pumped has finished: input that was held back meanwhile must
    // now be delivered, in order.
    virtual void releaseHeldInput() {}
};

}  // namespace melvanda
