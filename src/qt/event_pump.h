#pragma once

#include "services/event_pump.h"

namespace melvanda {

// Repaints and runs everything but user input; mouse and key events that arrive meanwhile wait
// until the handler has returned, so a click is never judged in the middle of another.
class QtEventPump : public EventPump {
  public:
    void pump() override;
    void releaseHeldInput() override;
};

}  // namespace melvanda
