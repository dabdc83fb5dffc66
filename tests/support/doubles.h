#pragma once

// The test doubles of the platform services: each stands in for one service, remembers what it
// was asked and answers what the test set. Tests and benchmarks link them; the program does not.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "services/clock.h"
#include "services/message_box.h"
#include "services/pictures.h"
#include "services/random.h"
#include "services/sound.h"
#include "services/timer.h"

namespace melvanda {

// Plays back a script of numbers, then starts the script over. It counts what was drawn and how
// often it was re-seeded, so a test can check the order of consumption. A script that keeps a
// caller drawing forever (a position that always repeats the previous one) throws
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

// Numbers drawn from a seeded generator: many draws, the same every run.
class SeededRandom : public RandomSource {
  public:
    explicit SeededRandom(unsigned seed) : engine_(seed) {}
    double next() override { return std::uniform_real_distribution<double>(0, 1)(engine_); }
    void reseed() override {}

  private:
    std::mt19937 engine_;
};

// The random number that makes Int(rangeSize * r + 1) (less 4 in the large range) give
// `position`, taken from the middle of its interval.
inline double positionRoll(int position, int rangeSize) {
    const int index = rangeSize == 17 ? position + 4 : position;
    return (index - 0.5) / rangeSize;
}

// The random number that makes Int(3 * r - 1) give `value` (-1, 0 or +1).
inline double signRoll(int value) {
    return (value + 1.5) / 3.0;
}

// Reads whatever the test set.
class FakeClock : public Clock {
  public:
    double now = 0.0;
    double secondsSinceMidnight() const override { return now; }
};

// Remembers every box instead of showing it; each is closed at once.
class RecordingMessageBox : public MessageBoxService {
  public:
    struct Shown {
        std::string title;
        std::string text;
        Icon icon;
    };
    std::vector<Shown> shown;
    bool answer = false;  // what every question is answered
    void show(std::string_view title, std::string_view text, Icon icon, Closed closed) override {
        shown.push_back({std::string(title), std::string(text), icon});
        closed();
    }
    void ask(std::string_view title, std::string_view text, Answered answered) override {
        shown.push_back({std::string(title), std::string(text), Icon::None});
        answered(answer);
    }
};

// Remembers the names played; each sound has ended by the time play() returns.
class RecordingSound : public SoundPlayer {
  public:
    std::vector<std::string> played;
    void play(std::string_view name, Ended ended, Starting starting) override {
        if (starting) {
            starting();
        }
        played.emplace_back(name);
        ended();
    }
};

// Hands out the pictures it was given and remembers what was asked for.
class FakePictureLoader : public PictureLoader {
  public:
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
    std::vector<std::string> requests;
    std::shared_ptr<const Picture> load(std::string_view name) override {
        requests.emplace_back(name);
        auto found = pictures.find(name);
        return found == pictures.end() ? nullptr : found->second;
    }
};

// Keeps every moment started until the test lets them pass, in the order they would end.
class FakeTimer : public Timer {
  public:
    struct Started {
        std::chrono::milliseconds delay;
        Elapsed elapsed;
    };
    std::vector<Started> started;
    void after(std::chrono::milliseconds delay, Elapsed elapsed) override {
        started.push_back({delay, std::move(elapsed)});
    }
    // Every moment started so far ends, the shortest first; those they start wait.
    void elapse() {
        std::vector<Started> due = std::move(started);
        started.clear();
        std::stable_sort(due.begin(), due.end(),
                         [](const Started& a, const Started& b) { return a.delay < b.delay; });
        for (Started& moment : due) {
            moment.elapsed();
        }
    }
};

}  // namespace melvanda
