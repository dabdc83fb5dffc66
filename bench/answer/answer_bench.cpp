// Latency of an answer on the real window: from a mouse press on the answer panel to the
// moment the frame that shows its outcome has been painted and handed to the platform. A right
// answer's frame holds the next note (the staff is repainted); a wrong answer's frame holds the
// new count of wrong answers. Sound is silent, so only the program's own work is measured; the
// real event pump runs as in the program. The clicks alternate, fifty at a time, between answers
// kept (in a SQLite file of a folder of its own, as the program keeps them) and none kept (no
// recorder), so that both rows come from the same run.
//
//   answer_bench [clicks]    (default 2000 of each kind; the platform is QT_QPA_PLATFORM,
//                             offscreen when unset)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/frmMain.h"
#include "exercise/answer.h"
#include "progress/recorder.h"
#include "qt/canvas.h"
#include "services/message_box.h"
#include "services/random.h"
#include "services/sound.h"
#include "storage/sqlite_store.h"
#include "support/doubles.h"

using namespace melvanda;
using Steady = std::chrono::steady_clock;

namespace {

// Counts the paint events each widget gets.
class PaintCounter : public QObject {
  public:
    QWidget* watched = nullptr;
    long paints = 0;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object == watched) {
            ++paints;
        }
        return false;
    }
};

void report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) {
        return us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))];
    };
    std::printf("%-60s median %8.1f us  p99 %8.1f us  min %8.1f  max %8.1f  (%zu clicks)\n", what,
                at(0.5), at(0.99), us.front(), us.back(), us.size());
}

// The middle of the key that answers the note now expected, in panel units.
Point answerPoint(frmMain& form) {
    const Clef clef =
        form.Option1[0]->isChecked() || form.Option1[2]->isChecked() ? Clef::Treble : Clef::Bass;
    const ClickedKey key = expectedKey(form.state().Note, clef);
    if (key.blackKey == ClickedKey::noBlackKey) {
        return {key.whiteKey - 0.5, 0.2};
    }
    const auto k = static_cast<std::size_t>(key.blackKey - 1);
    return {(form.panel().BlackKeyLeft[k] + form.panel().BlackKeyRight[k]) / 2.0, 0.7};
}

QPoint pixelOf(const Canvas& panel, Point p) {
    const QRect area = panel.drawingArea();
    const Point tl = panel.scaleTopLeft();
    const Point br = panel.scaleBottomRight();
    return {static_cast<int>(area.left() + (p.x - tl.x) / (br.x - tl.x) * area.width()),
            static_cast<int>(area.top() + (p.y - tl.y) / (br.y - tl.y) * area.height())};
}

// Lets everything pending run, including repaints waiting on the update timer.
void settle() {
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 20) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int clicks = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;

    SilentSound sound;
    RecordingMessageBox messages;
    // Varied positions; the no-repeat rule always finds a new one.
    ScriptedRandom random({0.11, 0.52, 0.93, 0.34, 0.75, 0.16, 0.57, 0.98, 0.29, 0.7,  0.05,
                           0.46, 0.87, 0.28, 0.69, 0.2,  0.61, 0.02, 0.43, 0.84, 0.25, 0.66});
    frmMain form({.sound = &sound, .random = &random, .messages = &messages});
    form.cboTonart->setEditText(QStringLiteral("Tillfälliga förtecken"));
    form.Text1->setText(QStringLiteral("0"));  // never ends by itself
    settle();
    form.form().handle(Event::command("Command1"));
    settle();

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("melvanda-answer-bench-" + std::to_string(QCoreApplication::applicationPid()));
    auto store = std::make_unique<SqliteStore>((folder / "progress.sqlite3").string());
    ProgressRecorder recorder(*store);

    PaintCounter counter;
    app.installEventFilter(&counter);
    // [none kept, answers kept]
    std::vector<double> right[2];
    std::vector<double> wrong[2];
    const QPoint margin = pixelOf(*form.Picture2, {29.05, 0.2});  // always a wrong answer
    for (int i = 0; i < 2 * clicks; ++i) {
        const bool answerRight = i % 2 == 0;
        const int keeping = i / 50 % 2;
        if (i % 50 == 0) {
            form.setRecorder(keeping ? &recorder : nullptr);
        }
        const QPoint at = answerRight ? pixelOf(*form.Picture2, answerPoint(form)) : margin;
        const int correctBefore = form.state().CorrectCount;
        const int wrongBefore = form.state().WrongCount;
        // The frame that shows the outcome: the staff with the next note, or the wrong count.
        counter.watched = answerRight ? static_cast<QWidget*>(form.staffCanvas()) : form.Label5;
        const long paintsBefore = counter.paints;

        const auto start = Steady::now();
        QTest::mousePress(form.Picture2, Qt::LeftButton, {}, at);
        while (counter.paints == paintsBefore) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double us = std::chrono::duration<double, std::micro>(Steady::now() - start).count();
        QTest::mouseRelease(form.Picture2, Qt::LeftButton, {}, at);

        if (answerRight ? form.state().CorrectCount != correctBefore + 1
                        : form.state().WrongCount != wrongBefore + 1) {
            std::fprintf(stderr, "click %d was not judged as meant\n", i);
            return 1;
        }
        (answerRight ? right : wrong)[keeping].push_back(us);
        if (i % 50 == 49) {
            settle();
        } else {
            QCoreApplication::processEvents();
        }
    }
    std::printf("platform %s, device pixel ratio %.1f\n",
                qPrintable(QGuiApplication::platformName()), form.devicePixelRatioF());
    form.setRecorder(nullptr);
    store.reset();
    std::filesystem::remove_all(folder);
    report("right answer, none kept: press to frame with next note", right[0]);
    report("right answer, answers kept: press to frame with next note", right[1]);
    report("wrong answer, none kept: press to frame with new count", wrong[0]);
    report("wrong answer, answers kept: press to frame with new count", wrong[1]);
    return 0;
}
