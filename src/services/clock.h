#pragma once

namespace melvanda {

// Seconds since local midnight, with fractions. The reading restarts at midnight.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double secondsSinceMidnight() const = 0;
};

}  // namespace melvanda
