// Figures of the staff on the real window: the time to wipe and draw a full staff (six flats,
// a note on the second ledger line below with a natural sign) on the window's canvas, and the
// time to present the frame with a synchronous repaint of the window.
//
//   staff_bench [runs]    (default 2000; the platform is QT_QPA_PLATFORM, else offscreen)
#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frmMain.h"
#include "qt/canvas.h"
#include "services/message_box.h"
#include "services/sound.h"
#include "support/doubles.h"

using namespace melvanda;
using Steady = std::chrono::steady_clock;

namespace {

double usSince(Steady::time_point start) {
    return std::chrono::duration<double, std::micro>(Steady::now() - start).count();
}

void print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-52s median %9.1f  min %9.1f  p90 %9.1f  max %9.1f us  (%zu runs)\n", what,
                v[v.size() / 2], v.front(), v[v.size() * 9 / 10], v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

    SilentSound sound;
    RecordingMessageBox messages;
    frmMain window({.sound = &sound, .messages = &messages});
    QApplication::processEvents();
    Staff& staff = window.staff();
    const char* key = "Gb-dur  Eb-moll  (6 b)";

    // The picture of one exercise note in G flat major: the A below the staff with a natural.
    auto draw = [&] {
        staff.Rita_Notrader_Förtecken(key, Clef::Treble);
        staff.RitaEnNot(13, 0, 17);
        staff.Rita_Återställningstecken(staff.NoteX - 800, staffY(13));
    };

    for (int i = 0; i < 50; ++i) {
        draw();
        window.repaint();
    }
    std::printf("platform %s, device pixel ratio %.1f, %zu primitives on the staff\n",
                qPrintable(QGuiApplication::platformName()), window.devicePixelRatioF(),
                window.staffCanvas()->primitiveCount());

    std::vector<double> drawing, presenting, both;
    drawing.reserve(static_cast<std::size_t>(runs));
    presenting.reserve(static_cast<std::size_t>(runs));
    both.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Steady::now();
        draw();
        const auto drawn = Steady::now();
        window.repaint();
        drawing.push_back(std::chrono::duration<double, std::micro>(drawn - start).count());
        presenting.push_back(usSince(drawn));
        both.push_back(usSince(start));
    }
    print("clear and draw the staff (canvas)", drawing);
    print("present the frame (window repaint)", presenting);
    print("draw and present", both);

    std::vector<double> staffOnly;
    for (int i = 0; i < runs; ++i) {
        draw();
        const auto start = Steady::now();
        window.staffCanvas()->repaint();
        staffOnly.push_back(usSince(start));
    }
    print("present the staff canvas alone (repaint)", staffOnly);
    return 0;
}
