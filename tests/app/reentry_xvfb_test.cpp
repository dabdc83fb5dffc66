// Clicks that arrive while an answer is being handled, sent through a real X server: each must
// be judged after the one before it has finished, against the note then on the staff.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/frmMain.h"
#include "exercise/answer.h"
#include "qt/canvas.h"
#include "services/clock.h"
#include "services/message_box.h"
#include "services/pictures.h"
#include "services/random.h"
#include "services/sound.h"
#include "support/doubles.h"

namespace melvanda {
namespace {

// Each sound lasts a quarter of a second, as the real device's do, so that the second click
// surely arrives while the first is still being handled.
class SlowSound : public SoundPlayer {
  public:
    std::vector<std::string> played;
    QEventLoop* loop = nullptr;
    void play(std::string_view name, Ended ended, Starting) override {
        played.emplace_back(name);
        QTimer::singleShot(250, [this, second = played.size() == 2, ended = std::move(ended)] {
            ended();
            if (second && loop) {
                loop->quit();
            }
        });
    }
};

// The random number that draws `position` in the large range: Int(17 r + 1) - 4 = position.
double positionRoll(int position) {
    return (position + 3 + 0.5) / 17.0;
}

QPoint screenPointOfWhiteKey(frmMain& form, int whiteKey) {
    Canvas* panel = form.Picture2;
    const QRect area = panel->drawingArea();
    // Panel units: x 0..29.1 left to right, y 1.5 (top) to -0.01 (bottom) with both shown; y 0.2
    // is the front of the key, below the black keys.
    const double x = (whiteKey + 0.5) / 29.1 * area.width();
    const double y = (1.5 - 0.2) / 1.51 * area.height();
    return panel->mapToGlobal(
        QPoint(area.left() + static_cast<int>(x), area.top() + static_cast<int>(y)));
}

TEST(ReentryOnX11, ASecondClickIsJudgedAgainstTheNextNote) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run this test under Xvfb";
    ScriptedRandom random({positionRoll(5), 0.5, positionRoll(1), 0.5, positionRoll(5), 0.5});
    FakeClock clock;
    SlowSound sound;
    RecordingMessageBox messages;
    FakePictureLoader pictures;
    frmMain form({.sound = &sound,
                  .clock = &clock,
                  .random = &random,
                  .messages = &messages,
                  .pictures = &pictures});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    form.form().handle(Event::command("Command1"));
    ASSERT_EQ(form.state().Note.CurrentNote, 5);
    // Treble position 5 is H of the one-line octave: white key number 21, 0-based 20.
    const QPoint key = screenPointOfWhiteKey(form, whiteKeyNumberOf(5, Clef::Treble) - 1);

    // Both clicks reach the X server while the window is busy, so that they wait side by side
    // in the queue, as they do when a pupil double-clicks during a redraw.
    QProcess xdotool;
    xdotool.start("xdotool",
                  {"mousemove", "--sync", QString::number(key.x()), QString::number(key.y()),
                   "click", "--repeat", "2", "--delay", "30", "1"});
    ASSERT_TRUE(xdotool.waitForFinished(5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Only the two clicks and their sounds may wake this loop. The timer is a safety net far
    // beyond the half second the two clicks take.
    QEventLoop loop;
    sound.loop = &loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_EQ(sound.played.size(), 2U) << "the second click was not handled";
    EXPECT_EQ(form.state().CorrectCount, 1) << "one note was counted twice";
    EXPECT_EQ(form.state().WrongCount, 1);
    EXPECT_EQ(form.state().Note.CurrentNote, 1);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"H2", "H2"}));
}

}  // namespace
}  // namespace melvanda
