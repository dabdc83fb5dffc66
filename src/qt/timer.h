#pragma once

// The window's moments on the desktop: a single-shot timer of the toolkit's, which calls back
// on the window's thread through its event loop and never once the window has gone.

#include "services/timer.h"

class QObject;

namespace melvanda {

class QtTimer final : public Timer {
  public:
    // `context` is the window: its timers end with it.
    explicit QtTimer(QObject* context) : context_(context) {}
    void after(std::chrono::milliseconds delay, Elapsed elapsed) override;

  private:
    QObject* context_;
};

}  // namespace melvanda
