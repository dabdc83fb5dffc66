// The floor: a bare Qt Widgets window as large as the program's, with nothing in it.
//   bench_bare_window startup   prints the first frame's time and exits
//   bench_bare_window label     the same with one line of text in the window, which is what
//                               starting the font system costs
//   bench_bare_window memory    prints the peak resident memory after the first frame
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "probe.h"
#include "qt/first_frame.h"

int main(int argc, char** argv) {
    const bool memory = argc > 1 && std::strcmp(argv[1], "memory") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(790, 564);
    window.move(0, 0);
    if (argc > 1 && std::strcmp(argv[1], "label") == 0) {
        new QLabel(QStringLiteral("MELVANDA"), &window);
    }
    window.show();
    melvanda::afterFirstFrame(&window, [memory] {
        printFirstFrame();
        if (memory) {
            std::printf("peak-kb %ld\n", peakResidentKb());
        }
        QApplication::exit(0);
    });
    return QApplication::exec();
}
