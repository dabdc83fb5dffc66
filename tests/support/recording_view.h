#pragma once

// A front end for the exercise session without any toolkit: it keeps what a window would show
// (the two count boxes, the lamp and the feedback label), answers the settings the test sets,
// and writes every call into a journal that the services' doubles can share, so that a test
// sees the order of feedback, counts, sounds and boxes.

#include <string>
#include <string_view>
#include <vector>

#include "exercise/session.h"
#include "support/doubles.h"

namespace melvanda {

using Journal = std::vector<std::string>;

inline std::string colourName(Rgb c) {
    if (c == colour::white)
        return "white";
    if (c == colour::lightGreen)
        return "green";
    if (c == colour::lightRed)
        return "red";
    return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
           ")";
}

class RecordingView : public ExerciseView {
  public:
    explicit RecordingView(Journal& journal) : journal_(journal) {}

    ExerciseSettings current;  // what the controls hold
    std::string right, wrong;  // the count boxes
    Rgb lamp = colour::white;
    Rgb background = colour::white;
    std::string caption;
    double points = 18;
    int refusals = 0;

    ExerciseSettings settings() const override { return current; }
    void showRightCount(std::string_view text) override {
        right = text;
        journal_.push_back("right " + right);
    }
    void showWrongCount(std::string_view text) override {
        wrong = text;
        journal_.push_back("wrong " + wrong);
    }
    void showFeedback(const Feedback& f) override {
        std::string entry = "feedback";
        if (f.lamp) {
            lamp = *f.lamp;
            entry += " lamp " + colourName(lamp);
        }
        if (f.background) {
            background = *f.background;
            entry += " label " + colourName(background);
        }
        if (f.caption) {
            caption = *f.caption;
            entry += " \"" + caption + "\"";
        }
        if (f.points) {
            points = *f.points;
            entry += " " + std::to_string(static_cast<int>(points)) + "pt";
        }
        journal_.push_back(entry);
    }
    void noteCountRefused() override {
        ++refusals;
        journal_.push_back("refused");
    }

  private:
    Journal& journal_;
};

// The services' doubles, writing into the same journal.
class JournalSound : public RecordingSound {
  public:
    explicit JournalSound(Journal& journal) : journal_(journal) {}
    void play(std::string_view name, Ended ended, Starting starting) override {
        journal_.push_back("sound " + std::string(name));
        RecordingSound::play(name, std::move(ended), std::move(starting));
    }

  private:
    Journal& journal_;
};

class JournalMessages : public RecordingMessageBox {
  public:
    explicit JournalMessages(Journal& journal) : journal_(journal) {}
    void show(std::string_view title, std::string_view text, Icon icon, Closed closed) override {
        journal_.push_back("box " + std::string(title));
        RecordingMessageBox::show(title, text, icon, std::move(closed));
    }

  private:
    Journal& journal_;
};

}  // namespace melvanda
