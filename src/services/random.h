#pragma once

#include <random>

namespace melvanda {

// Uniform numbers r with 0 <= r < 1.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
    // A new sequence seeded from the clock.
    virtual void reseed() = 0;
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
