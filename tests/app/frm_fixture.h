#pragma once

// A main window built on test doubles, and the arithmetic that turns panel units into the
// pixels a real mouse press on the panel must hit.

#include <QPoint>
#include <QRect>
#include <cmath>
#include <memory>

#include "app/frmMain.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/pictures.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace melvanda::testing {

struct Fakes {
    // Varied enough that the no-repeat rule always finds a new position.
    ScriptedRandom random{{0.5, 0.1, 0.9, 0.3, 0.7, 0.05, 0.55, 0.25, 0.8, 0.45, 0.15, 0.65}};
    FakeClock clock;
    RecordingSound sound;
    RecordingMessageBox messages;
    FakePictureLoader pictures;
    CountingPump pump;

    Services services() { return {&sound, &clock, &random, &messages, &pictures, &pump}; }
};

// The random number that draws `position` (Int(n r + 1), less 4 in the large range), from the
// middle of its interval.
inline double positionRoll(int position, int rangeSize) {
    const int index = rangeSize == 17 ? position + 4 : position;
    return (index - 0.5) / rangeSize;
}
// The random number that gives Int(3 r - 1) = value.
inline double signRoll(int value) {
    return (value + 1.5) / 3.0;
}

// The widget pixel nearest to a point in panel units, under the panel's scale now in force.
inline QPoint panelPixel(const Canvas& panel, double x, double y) {
    const QRect area = panel.drawingArea();
    const Point tl = panel.scaleTopLeft();
    const Point br = panel.scaleBottomRight();
    const double px = area.left() + (x - tl.x) / (br.x - tl.x) * area.width();
    const double py = area.top() + (y - tl.y) / (br.y - tl.y) * area.height();
    return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
}

}  // namespace melvanda::testing
