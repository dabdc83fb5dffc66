#pragma once

// A main window built on test doubles, and the arithmetic that turns panel units into the
// pixels a real mouse press on the panel must hit.

#include <QPoint>
#include <QRect>
#include <cmath>
#include <memory>

#include "app/frmMain.h"
#include "qt/canvas.h"
#include "services/clock.h"
#include "services/message_box.h"
#include "services/pictures.h"
#include "services/random.h"
#include "services/sound.h"
#include "support/doubles.h"

namespace melvanda::testing {

struct Fakes {
    // Varied enough that the no-repeat rule always finds a new position.
    ScriptedRandom random{{0.5, 0.1, 0.9, 0.3, 0.7, 0.05, 0.55, 0.25, 0.8, 0.45, 0.15, 0.65}};
    FakeClock clock;
    RecordingSound sound;
    RecordingMessageBox messages;
    FakePictureLoader pictures;

    Services services() { return {&sound, &clock, &random, &messages, &pictures}; }
};

}  // namespace melvanda::testing

namespace melvanda {

// What the widgets and devices hand the window, as they hand it: a control or menu entry by its
// name in the layout table, a press on the panel in panel units, a MIDI key.
inline void click(frmMain& window, std::string_view name) {
    window.form().handle(Event::command(name));
}
inline void press(frmMain& window, double x, double y) {
    window.form().handle(Event::press(x, y));
}
inline void midiKey(frmMain& window, int note) {
    window.form().handle(Event::midiKey(note));
}

}  // namespace melvanda

namespace melvanda::testing {

using melvanda::positionRoll;
using melvanda::signRoll;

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
