#pragma once

// The machine's clock and a random source seeded from it.

#include <random>

#include "services/clock.h"
#include "services/random.h"

namespace melvanda {

class SystemClock : public Clock {
  public:
    double secondsSinceMidnight() const override;
};

class ClockSeededRandom : public RandomSource {
  public:
    ClockSeededRandom();
    double next() override;
    void reseed() override;

  private:
    std::mt19937_64 engine_;
};

}  // namespace melvanda
