// The answer panel as the real window rasterises it, in each display mode: the middle C yellow,
// black keys black, white keys white, and the names-only grid without keys. The grabs are saved
// beside the test for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <cmath>

#include "app/frmMain.h"
#include "qt/canvas.h"
#include "services/message_box.h"
#include "services/sound.h"
#include "support/doubles.h"

namespace melvanda {
namespace {

constexpr QRgb yellow = 0xFFFFFF00;
constexpr QRgb black = 0xFF000000;
constexpr QRgb white = 0xFFFFFFFF;

QImage grabPanel(frmMain& w, const char* name) {
    QApplication::processEvents();
    QImage image = w.Picture2->grab().toImage();
    image.save(QStringLiteral("panel-%1.png").arg(name));
    return image;
}

// The colour of the pixel under the panel point (x, y), in the scale the panel now has.
::testing::AssertionResult panelPixelIs(frmMain& w, const QImage& image, double x, double y,
                                        QRgb colour, const char* what) {
    const QRect area = w.Picture2->drawingArea();
    const Point px = w.Picture2->toPixels({x, y}, area.width(), area.height());
    const double dpr = image.devicePixelRatio();
    const QPoint at(static_cast<int>(std::floor((px.x + area.left()) * dpr)),
                    static_cast<int>(std::floor((px.y + area.top()) * dpr)));
    const QRgb got = image.pixel(at);
    if (got == colour) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << what << " at (" << x << ", " << y << "): #" << std::hex << got << ", not #" << colour;
}

TEST(PanelWindow, EachModeRasterisesItsKeysAndColumns) {
    RecordingSound sound;
    RecordingMessageBox messages;
    frmMain w({.sound = &sound, .messages = &messages});

    QImage image = grabPanel(w, "start-up");
    EXPECT_TRUE(panelPixelIs(w, image, 14.5, 0.2, yellow, "front of the middle C"));
    EXPECT_TRUE(panelPixelIs(w, image, 14.3, 0.9, yellow, "back of the middle C"));
    EXPECT_TRUE(panelPixelIs(w, image, 14.95, 0.7, black, "its C sharp"));
    EXPECT_TRUE(panelPixelIs(w, image, 16.5, 0.2, white, "the E above it"));
    EXPECT_TRUE(panelPixelIs(w, image, 13.5, 0.7, white, "the H below it"));
    EXPECT_TRUE(panelPixelIs(w, image, 28.9, 0.7, black, "the visible part of the top C sharp"));

    w.optVisa[0]->setChecked(true);
    image = grabPanel(w, "keyboard-only");
    EXPECT_TRUE(panelPixelIs(w, image, 14.5, 0.2, yellow, "front of the middle C"));
    EXPECT_TRUE(panelPixelIs(w, image, 14.95, 0.7, black, "its C sharp"));
    EXPECT_TRUE(panelPixelIs(w, image, 16.5, 0.5, white, "a white key"));
    EXPECT_TRUE(panelPixelIs(w, image, 14.5, -0.25, white, "the empty strip below the keys"));

    w.optVisa[1]->setChecked(true);
    image = grabPanel(w, "names-only");
    EXPECT_TRUE(panelPixelIs(w, image, 14.5, 0.5, yellow, "the middle-C column"));
    EXPECT_TRUE(panelPixelIs(w, image, 14.95, 0.7, yellow, "no black key over it"));
    EXPECT_TRUE(panelPixelIs(w, image, 16.5, 0.5, white, "another column"));
    EXPECT_TRUE(panelPixelIs(w, image, 16.0, 0.5, black, "a column border"));
}

TEST(PanelWindow, AFilledBoxCoversItsBorderLines) {
    // 10.6 pixels a unit: x = 1 falls at 10.6 and x = 2 at 21.2, so rounding the box's edges
    // would leave the line at 1 (pixel 10) outside the box, and the line at 2 (pixel 21) too.
    Canvas canvas;
    canvas.resize(106, 100);
    canvas.setScale({0, 10}, {10, 0});
    canvas.line({1, 0}, {1, 10}, {0, 0, 0});
    canvas.line({2, 0}, {2, 10}, {0, 0, 0});
    canvas.filledBox({1, 2}, {2, 8}, {255, 255, 0});
    const QImage image = canvas.grab().toImage();
    const int dpr = static_cast<int>(image.devicePixelRatio());
    const int y = 50 * dpr;
    EXPECT_EQ(image.pixel(9 * dpr, y), white);
    EXPECT_EQ(image.pixel(10 * dpr, y), yellow) << "left border inside the box";
    EXPECT_EQ(image.pixel(21 * dpr, y), yellow) << "right border inside the box";
    EXPECT_EQ(image.pixel(22 * dpr, y), white);
    // Above and below the box the lines stay black.
    EXPECT_EQ(image.pixel(10 * dpr, 95 * dpr), black);
    EXPECT_EQ(image.pixel(21 * dpr, 5 * dpr), black);
}

}  // namespace
}  // namespace melvanda
