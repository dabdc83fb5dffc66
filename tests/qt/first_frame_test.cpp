/*
 * Checks that afterFirstFrame holds its callback until the widget has been shown and painted, then
 * runs it exactly once; PaintCounter counts paint events so the callback can record how many had
 * happened when it ran.
 */
#include "qt/first_frame.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <QWidget>

namespace melvanda {
namespace {

class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstFrame, RunsOnceAfterTheFirstPaintAndNotBefore) {
    PaintCounter window;
    window.resize(100, 80);
    int runs = 0;
    // Starts at -1 so the check below fails if the callback never ran.
    int paintsSeen = -1;
    afterFirstFrame(&window, [&] {
        ++runs;
        paintsSeen = window.paints;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "ran before the window was shown";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(runs, 1);
    EXPECT_GE(paintsSeen, 1);

    window.repaint();
    window.update();
    QTest::qWait(20);
    EXPECT_EQ(runs, 1) << "ran again on a later paint";
}

}  // namespace
}  // namespace melvanda
