// The window on a screen too small for it: scaled down uniformly, every control and key
// reachable at its scaled place, drawings on the device's pixel grid; and nothing changed where
// it fits.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "exercise/answer.h"
#include "frm_fixture.h"
#include "qt/zoom_view.h"

namespace melvanda {
namespace {

class Zoom : public ::testing::Test {
  protected:
    testing::Fakes fakes;
    std::unique_ptr<frmMain> form;
    void SetUp() override { form = std::make_unique<frmMain>(fakes.services()); }

    ZoomView* view() const { return qobject_cast<ZoomView*>(form->centralWidget()); }

    // Fits the window into a screen with room for `client` (the window without its frame).
    void fitClientInto(QSize client) {
        form->fitInto(client + form->frameGeometry().size() - form->size());
    }

    // The view pixel that shows the point `at` of `widget`.
    QPoint shown(QWidget* widget, QPointF at) const {
        return view()->mapFromScene(widget->mapTo(form->staffCanvas(), at));
    }
    void click(QWidget* widget, QPointF at) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, shown(widget, at));
    }
    void click(QWidget* widget) { click(widget, QRectF(widget->rect()).center()); }

    // The canvas pixel of a point in panel units, unrounded.
    QPointF panelPoint(double x, double y) const {
        const Canvas& panel = *form->Picture2;
        const QRect area = panel.drawingArea();
        const Point tl = panel.scaleTopLeft();
        const Point br = panel.scaleBottomRight();
        return {area.left() + (x - tl.x) / (br.x - tl.x) * area.width(),
                area.top() + (y - tl.y) / (br.y - tl.y) * area.height()};
    }
    void clickPanel(double x, double y) { click(form->Picture2, panelPoint(x, y)); }
};

TEST_F(Zoom, WhereTheWindowFitsItStaysAsDesigned) {
    const QImage before = form->grab().toImage();
    const QSize outer = form->size();
    ASSERT_EQ(outer, QSize(790, 547 + form->menuBar()->height()));
    for (const QSize screen : {QSize(1024, 768), outer}) {
        fitClientInto(screen);
        EXPECT_EQ(form->zoom(), 1.0);
        EXPECT_EQ(form->centralWidget(), form->staffCanvas());
        EXPECT_EQ(form->size(), outer);
    }
    fitClientInto(outer - QSize(1, 0));
    EXPECT_LT(form->zoom(), 1.0);
    // Back on a screen that fits, the window is the one it was, to the pixel.
    fitClientInto(QSize(1024, 768));
    EXPECT_EQ(form->zoom(), 1.0);
    EXPECT_EQ(form->centralWidget(), form->staffCanvas());
    EXPECT_EQ(form->size(), outer);
    EXPECT_EQ(form->grab().toImage(), before);
}

TEST_F(Zoom, ASmallScreenScalesEverythingBelowTheMenuBarAlike) {
    const int menu = form->menuBar()->height();
    fitClientInto(QSize(640, 480));
    const double z = form->zoom();
    // The width decides: 640 / 790.
    EXPECT_DOUBLE_EQ(z, 640.0 / 790.0);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->size(), QSize(640, 443));
    EXPECT_EQ(form->size(), QSize(640, 443 + menu));
    // Inside, the layout is the designed one, in its own pixels: staff, panel and controls.
    EXPECT_EQ(form->staffCanvas()->size(), QSize(790, 547));
    EXPECT_EQ(form->Picture2->geometry(), QRect(4, 244, 781, 245));
    EXPECT_EQ(form->Command1->geometry(), QRect(202, 492, 163, 41));
    EXPECT_DOUBLE_EQ(form->Command1->font().pointSizeF(), 13.5);
    EXPECT_EQ(form->staffCanvas()->font(), form->font());
    // Shown at the scale: the start button's corners land where the scale puts them.
    EXPECT_EQ(shown(form->Command1, {0, 0}), QPoint(164, 399));
    EXPECT_EQ(shown(form->Label5, QPointF(form->Label5->rect().bottomRight()) + QPointF(1, 1)),
              QPoint(qRound(721 * z), qRound(533 * z)));

    // A screen that is short rather than narrow: the height decides.
    fitClientInto(QSize(1000, 400));
    EXPECT_DOUBLE_EQ(form->zoom(), double(400 - menu) / 547);
    EXPECT_LE(form->height(), 400);
}

// Every key of the panel answers a click at its scaled place, with its own sound.
TEST_F(Zoom, EveryKeyAnswersAtItsScaledPlace) {
    fitClientInto(QSize(640, 480));
    const auto& names = makeKeySoundNames();
    std::vector<std::string> expected;
    for (int w = 0; w < 29; ++w) {
        clickPanel(w + 0.5, 0.2);
        expected.push_back(names[static_cast<std::size_t>(w)]);
    }
    const AnswerPanel& panel = form->panel();
    for (int k = 0; k < 29; ++k) {
        if (k % 7 == 2 || k % 7 == 6) {
            continue;
        }
        const auto i = static_cast<std::size_t>(k);
        clickPanel((panel.BlackKeyLeft[i] + std::min(panel.BlackKeyRight[i], 29.1f)) / 2, 0.7);
        expected.push_back(names[30 + i]);
    }
    EXPECT_EQ(fakes.sound.played, expected);
}

// The controls answer clicks and typing through the scale, and an exercise is played to its
// result with clicks on the scaled panel.
TEST_F(Zoom, EveryControlIsReachableAndAnExerciseCanBePlayed) {
    fitClientInto(QSize(640, 480));
    click(form->Option1[1]);
    EXPECT_TRUE(form->Option1[1]->isChecked());
    EXPECT_EQ(form->state().RangeSize, 9);
    click(form->Option1[2]);
    click(form->optVisa[0]);
    EXPECT_TRUE(form->optVisa[0]->isChecked());
    click(form->optVisa[2]);
    click(form->chkLjud);
    EXPECT_FALSE(form->chkLjud->isChecked());
    click(form->chkLjud);

    // The key list opens as a window of its own, not inside the scaled view.
    click(form->cboTonart, QPointF(form->cboTonart->width() - 8, form->cboTonart->height() / 2));
    QWidget* list = form->cboTonart->view()->window();
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(list->isWindow());
    EXPECT_EQ(list->graphicsProxyWidget(), nullptr);
    // Below its field, where the field is shown, not where the unscaled field would be.
    const QPoint fieldCorner =
        view()->mapToGlobal(form->cboTonart, form->cboTonart->rect().bottomLeft());
    EXPECT_NEAR(list->x(), fieldCorner.x(), 1);
    EXPECT_NEAR(list->y(), fieldCorner.y(), 2);
    QTest::keyClick(form->cboTonart->view(), Qt::Key_Down);
    QTest::keyClick(form->cboTonart->view(), Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->cboTonart->currentText(), QString::fromUtf8(KeyEntries[1]));

    click(form->Text1);
    EXPECT_EQ(form->staffCanvas()->focusWidget(), form->Text1);
    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view(), "2");
    EXPECT_EQ(form->Text1->text(), "2");
    click(form->Command1);
    ASSERT_EQ(form->state().ExerciseRunning, 1);
    for (int note = 0; note < 2; ++note) {
        const ClickedKey right = expectedKey(form->state().Note, Clef::Treble);
        const ClickedKey wrong{right.whiteKey == 1 ? 2 : right.whiteKey - 1,
                               ClickedKey::noBlackKey};
        clickPanel(wrong.whiteKey - 0.5, 0.2);
        if (right.blackKey == ClickedKey::noBlackKey) {
            clickPanel(right.whiteKey - 0.5, 0.2);
        } else {
            const auto k = static_cast<std::size_t>(right.blackKey - 1);
            clickPanel((form->panel().BlackKeyLeft[k] + form->panel().BlackKeyRight[k]) / 2, 0.7);
        }
    }
    EXPECT_EQ(form->state().ExerciseRunning, 0);
    EXPECT_EQ(form->Label2->text(), "2");
    EXPECT_EQ(form->Label5->text(), "2");
    ASSERT_EQ(fakes.messages.shown.size(), 1U);
    EXPECT_EQ(fakes.messages.shown[0].title, "Resultat:");
}

// One-pixel key borders and the black keys stay whole device pixels at the scale: a row across
// the keys holds black, white and the middle C's yellow, and nothing between them (the
// rasteriser's sixty-fourths of a pixel leave at most a trace).
TEST_F(Zoom, ScaledDrawingsKeepToThePixelGrid) {
    fitClientInto(QSize(640, 480));
    const QImage shot = view()->grab().toImage();
    const double dpr = shot.devicePixelRatio();
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    };
    for (const double y : {0.2, 0.7}) {
        const QPoint left = shown(form->Picture2, panelPoint(0, y));
        const QPoint right = shown(form->Picture2, panelPoint(29, y));
        int blacks = 0;
        for (int x = left.x() + 1; x < right.x(); ++x) {
            const QColor c = shot.pixelColor(QPointF(x, left.y()).toPoint() * dpr);
            ASSERT_TRUE(near(c, Qt::black) || near(c, Qt::white) || near(c, QColor(255, 255, 0)))
                << "x " << x << " y " << y << ": " << c.name().toStdString();
            blacks += c == Qt::black;
        }
        EXPECT_GT(blacks, 20) << y;
    }
}

}  // namespace
}  // namespace melvanda
