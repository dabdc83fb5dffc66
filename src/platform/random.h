#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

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

// Test double: plays back a script of numbers, then starts the script over. It counts what was
// drawn and how often it was re-seeded, so a test can check the order of consumption. A script
// that keeps a caller drawing forever (a position that always repeats the previous one) throws
// std::logic_error after a million numbers, so that such a test fails instead of hanging.
class ScriptedRandom : public RandomSource {
  public:
    explicit ScriptedRandom(std::vector<double> script = {0.0}) : script_(std::move(script)) {}
    double next() override;
    void reseed() override { ++reseeds; }
    void setScript(std::vector<double> script);

    std::size_t drawn = 0;
    int reseeds = 0;
    bool wrapped() const { return drawn > script_.size(); }

  private:
    std::vector<double> script_;
    std::size_t position_ = 0;
};

}  // namespace melvanda
