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

// Repaints and runs everything but user input; mouse and key events that arrive meanwhile wait
// until the handler has returned, so a click is never judged in the middle of another.
class QtEventPump : public EventPump {
  public:
    void pump() override;
    void releaseHeldInput() override;
};

// Test double: counts the pumps.
class CountingPump : public EventPump {
  public:
    int pumps = 0;
    void pump() override { ++pumps; }
};

}  // namespace melvanda
