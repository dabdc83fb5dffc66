#pragma once

namespace melvanda {

// Uniform numbers r with 0 <= r < 1.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
    // A new sequence seeded from the clock.
    virtual void reseed() = 0;
};

}  // namespace melvanda
