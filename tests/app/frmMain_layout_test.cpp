// The main window as laid out at start-up: every control's kind, caption, place, font and
// colour, the keyboard order, the menus and the boxes they open.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <map>

#include "frm_fixture.h"
#include "music/tables.h"
#include "qt/fonts.h"
#include "texts/about.h"

namespace melvanda {
namespace {

using testing::Fakes;

// Turns four layout values into a pixel rectangle by dividing each by 15; for example, twips(3030,
// 7380, 2445, 615) gives (202, 492, 163, 41). For non-negative inputs each remainder lies between
// 0 and 14, so the sum is zero only when all four divide evenly, and any value that would be
// rounded down fails the test.
QRect twips(int left, int top, int width, int height) {
    // Every value of the layout is a whole number of pixels.
    EXPECT_EQ(left % 15 + top % 15 + width % 15 + height % 15, 0);
    return {left / 15, top / 15, width / 15, height / 15};
}

// Reads the Window role, which is the colour an auto-filled label or frame paints behind itself;
// the Colours test pairs this with an autoFillBackground check.
QColor background(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

// Each test gets a new form built on new fakes. The fakes are declared first, so they are
// destroyed after the form that was given their services.
class Layout : public ::testing::Test {
  protected:
    Fakes fakes;
    std::unique_ptr<frmMain> form;
    // The form is shown by its constructor (the first test checks isVisible), so geometry, grabs
    // and focus are all real as soon as SetUp returns.
    void SetUp() override { form = std::make_unique<frmMain>(fakes.services()); }
};

TEST_F(Layout, WindowTitleClientAreaAndPlace) {
    EXPECT_EQ(form->windowTitle(), "MELVANDA");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    // The client area below the menu bar.
    EXPECT_EQ(form->staffCanvas()->size(), QSize(790, 547));
    // The canvas is the central widget only when no scaling view has been put in between.
    EXPECT_EQ(form->centralWidget(), form->staffCanvas());
    EXPECT_FALSE(form->windowIcon().isNull());
    // White behind the staff and between the controls.
    const QImage shot = form->staffCanvas()->grab().toImage();
    // Each point lies in a gap between controls. For example, (10, 238) falls between Frame2's
    // bottom at 233 (3495 / 15) and Picture2's top at 244 (3660 / 15). The points are multiplied
    // by devicePixelRatio because the grabbed image is in device pixels.
    for (const QPoint p : {QPoint(10, 238), QPoint(600, 20), QPoint(780, 540), QPoint(700, 240)}) {
        EXPECT_EQ(shot.pixelColor(p * shot.devicePixelRatio()), QColor(Qt::white))
            << p.x() << "," << p.y();
    }
}

TEST_F(Layout, EveryControlWithKindCaptionAndGeometry) {
    // One row per control: the object, its exact class name, its parent, the text it shows and its
    // rectangle in the parent's pixels.
    struct Expected {
        QWidget* widget;
        const char* kind;
        QWidget* parent;
        QString caption;
        QRect geometry;
    };
    QWidget* window = form->staffCanvas();
    // Controls inside Frame1 and Frame2 have those frames as parents, so their rectangles are
    // measured from the frame's corner, not the window's.
    const std::vector<Expected> controls{
        {form->Frame1, "QGroupBox", window, "", twips(60, 60, 2445, 1365)},
        {form->Option1[0], "QRadioButton", form->Frame1, "Diskant, Litet omfång (E - F)",
         twips(30, 120, 2265, 255)},
        {form->Option1[1], "QRadioButton", form->Frame1, "Bas, Litet omfång (G - A)",
         twips(30, 330, 2205, 255)},
        {form->Option1[2], "QRadioButton", form->Frame1, "Diskant, Stort omfång (A - C)",
         twips(30, 570, 2325, 255)},
        {form->Option1[3], "QRadioButton", form->Frame1, "Bas, Stort omfång (C - E)",
         twips(30, 810, 2175, 255)},
        {form->chkLjud, "QCheckBox", form->Frame1, "Ljud", twips(60, 1080, 1575, 225)},
        {form->Frame2, "QGroupBox", window, "", twips(60, 1440, 2445, 2055)},
        {form->Label8, "QLabel", form->Frame2, "Visa:", twips(120, 180, 1305, 195)},
        {form->optVisa[0], "QRadioButton", form->Frame2, "Enbart Pianoklaviatur",
         twips(90, 420, 1875, 195)},
        {form->optVisa[1], "QRadioButton", form->Frame2, "Enbart Notnamn",
         twips(90, 630, 1875, 195)},
        {form->optVisa[2], "QRadioButton", form->Frame2, "Pianoklaviatur + Notnamn",
         twips(90, 840, 2145, 195)},
        {form->Label7, "QLabel", form->Frame2, "Välj tonart:", twips(150, 1320, 1755, 225)},
        {form->cboTonart, "QComboBox", form->Frame2, "C-dur  A-moll", twips(120, 1560, 2235, 360)},
        {form->Picture1, "QFrame", window, "", twips(11160, 960, 645, 1695)},
        {form->Picture2, "melvanda::Canvas", window, "", twips(60, 3660, 11715, 3675)},
        {form->Label4, "QLabel", window,
         "Antal noter som visas under övningen:", twips(90, 7500, 1575, 435)},
        {form->Text1, "QLineEdit", window, "10", twips(1770, 7500, 555, 480)},
        {form->Command1, "QPushButton", window, "Starta ny övning", twips(3030, 7380, 2445, 615)},
        {form->lblFelRätt, "QLabel", window, "", twips(5610, 7380, 1965, 615)},
        {form->Label3, "QLabel", window, "Antal   Rätt:", twips(8010, 7500, 465, 405)},
        {form->Label2, "QLabel", window, "", twips(8490, 7410, 735, 585)},
        {form->Label1, "QLabel", window, "Antal  Fel:", twips(9630, 7500, 435, 405)},
        {form->Label5, "QLabel", window, "", twips(10080, 7410, 735, 585)},
    };
    // Fatal if a control pointer is null, so the rows that follow are not checked through a null
    // widget.
    for (const Expected& c : controls) {
        ASSERT_NE(c.widget, nullptr);
        // Tags each failure with the object name so a failing row can be found in the table.
        SCOPED_TRACE(c.widget->objectName().toStdString());
        // Compares the exact class name, so a subclass fails. Picture1 must be a plain QFrame and
        // Picture2 exactly melvanda::Canvas.
        EXPECT_STREQ(c.widget->metaObject()->className(), c.kind);
        EXPECT_EQ(c.widget->parentWidget(), c.parent);
        EXPECT_EQ(c.widget->geometry(), c.geometry);
        // The form is already shown, so this also catches a control that was hidden explicitly.
        EXPECT_TRUE(c.widget->isVisible());
        // The kinds are tried in order, and the first match gives the caption. Frames and the
        // canvas match none of them and keep an empty caption, which their rows expect.
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) {
            caption = b->text();
        } else if (auto* l = qobject_cast<QLabel*>(c.widget)) {
            caption = l->text();
        } else if (auto* e = qobject_cast<QLineEdit*>(c.widget)) {
            caption = e->text();
        } else if (auto* cb = qobject_cast<QComboBox*>(c.widget)) {
            // For the combo box the caption is the selected entry, with two spaces between the two
            // key names.
            caption = cb->currentText();
        } else if (auto* g = qobject_cast<QGroupBox*>(c.widget)) {
            caption = g->title();
        }
        EXPECT_EQ(caption, c.caption);
    }
    // Being editable gives the combo box the inner line edit that the clipping and tab-order tests
    // rely on.
    EXPECT_TRUE(form->cboTonart->isEditable());
    EXPECT_FALSE(form->Text1->isReadOnly());
}

// The control font is Liberation Sans, from the system or, where the system lacks it (the
// run that names MELVANDA_EXPECT_BUILT_IN_FONT), from the copy built into the program.
TEST_F(Layout, ControlFontIsLiberationSansFromTheSystemOrBuiltIn) {
    // QFontInfo reports the family actually resolved, not the one requested, so a silent fallback
    // to another family fails here.
    for (QWidget* w : std::vector<QWidget*>{form.get(), form->Text1, form->Command1,
                                            form->lblFelRätt, form->Label2, form->cboTonart}) {
        EXPECT_EQ(QFontInfo(w->font()).family().toStdString(), "Liberation Sans")
            << w->objectName().toStdString();
    }
    // The built-in copy must be loaded exactly when the run sets MELVANDA_EXPECT_BUILT_IN_FONT,
    // and must not be loaded on a system that already has the font.
    EXPECT_EQ(builtInControlFontLoaded(),
              qEnvironmentVariableIsSet("MELVANDA_EXPECT_BUILT_IN_FONT"));
}

TEST_F(Layout, FontsAndFrames) {
    // Each entry is a control, its point size and whether it is bold; sizes such as 9.75 and 13.5
    // must match exactly.
    const std::vector<std::tuple<QWidget*, double, bool>> fonts{
        {form->cboTonart, 9.75, false}, {form->Text1, 18, true},  {form->Command1, 13.5, true},
        {form->lblFelRätt, 18, true},   {form->Label2, 24, true}, {form->Label5, 24, true},
    };
    for (const auto& [widget, points, bold] : fonts) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), points);
        EXPECT_EQ(widget->font().bold(), bold);
    }
    // The rest use the window's font, not bold and smaller than any of the above.
    for (QWidget* w : std::vector<QWidget*>{form->Option1[0], form->Option1[3], form->chkLjud,
                                            form->Label8, form->optVisa[2], form->Label7,
                                            form->Label4, form->Label3, form->Label1}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->font().bold());
        // Equal to the form's font as a whole, so family, size and weight all come from the
        // window.
        EXPECT_EQ(w->font(), form->font());
        // 9.75 is the smallest explicit size in the table above, so the inherited font stays below
        // every enlarged control.
        EXPECT_LT(w->font().pointSizeF(), 9.75);
    }
    // Bordered boxes with centred text; the frames draw only a box.
    for (QLabel* l : {form->lblFelRätt, form->Label2, form->Label5}) {
        SCOPED_TRACE(l->objectName().toStdString());
        // The three boxed labels are the feedback label and the two count labels; the plain labels
        // checked next must have no frame.
        EXPECT_EQ(l->frameShape(), QFrame::Box);
        // Tests the horizontal bit only, so any vertical alignment passes.
        EXPECT_TRUE(l->alignment() & Qt::AlignHCenter);
    }
    for (QLabel* l : {form->Label8, form->Label7, form->Label4, form->Label3, form->Label1}) {
        EXPECT_EQ(l->frameShape(), QFrame::NoFrame) << l->objectName().toStdString();
    }
    EXPECT_TRUE(form->Frame1->title().isEmpty());
    EXPECT_TRUE(form->Frame2->title().isEmpty());
}

TEST_F(Layout, Colours) {
    const QColor white(255, 255, 255);
    // The text field is filled from the Base role, unlike the labels, which use Window.
    EXPECT_EQ(form->Text1->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(background(form->Label2), QColor(0, 255, 0));
    EXPECT_EQ(background(form->Label5), QColor(255, 0, 0));
    EXPECT_EQ(background(form->lblFelRätt), white);
    EXPECT_EQ(background(form->Picture1), white);
    // The casts give the initializer list one element type, because the entries are of different
    // widget classes.
    for (QWidget* w :
         {static_cast<QWidget*>(form->Label2), static_cast<QWidget*>(form->Label5),
          static_cast<QWidget*>(form->lblFelRätt), static_cast<QWidget*>(form->Picture1)}) {
        // Without auto-fill, the Window colours checked above would never be painted.
        EXPECT_TRUE(w->autoFillBackground()) << w->objectName().toStdString();
    }
    // What is on screen: the boxes' insides and the white labels' empty corners.
    const QImage shot = form->staffCanvas()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    // Adds the offset to the widget's geometry, which is in canvas pixels; this is valid because
    // every sampled widget is a direct child of the canvas.
    const auto at = [&](QWidget* w, QPoint offset) {
        return shot.pixelColor((w->geometry().topLeft() + offset) * dpr);
    };
    // Label2 is 49 by 39 pixels (735 / 15 and 585 / 15), so (5, 30) lies inside it, below and to
    // the left of a centred count.
    EXPECT_EQ(at(form->Label2, {5, 30}), QColor(0, 255, 0));
    EXPECT_EQ(at(form->Label5, {5, 30}), QColor(255, 0, 0));
    EXPECT_EQ(at(form->lblFelRätt, {5, 5}), white);
    EXPECT_EQ(at(form->Picture1, {20, 50}), white);
    EXPECT_EQ(at(form->Picture2, {700, 5}), white);
    // Label4 is 105 by 29 (1575 / 15, 435 / 15), so (103, 27) is its bottom-right corner. Label3
    // (31 by 27) and Label1 (29 by 27) are sampled at their last pixel in the same way, where the
    // wrapped text leaves empty space.
    EXPECT_EQ(at(form->Label4, {103, 27}), white);
    EXPECT_EQ(at(form->Label3, {30, 26}), white);
    EXPECT_EQ(at(form->Label1, {28, 26}), white);
    // Text1 is 37 by 32, so (30, 28) is yellow field, clear of the right-aligned or left-aligned
    // "10".
    EXPECT_EQ(at(form->Text1, {30, 28}), QColor(255, 255, 0));
}

TEST_F(Layout, NoCaptionIsClipped) {
    // Measures the single-line width of the text in the widget's own font.
    const auto textWidth = [](const QWidget* w, const QString& text) {
        return QFontMetrics(w->font()).horizontalAdvance(text);
    };
    // Option buttons and the check box: indicator, spacing and text within the control.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(form->Option1[0]),
                               static_cast<QAbstractButton*>(form->Option1[1]),
                               static_cast<QAbstractButton*>(form->Option1[2]),
                               static_cast<QAbstractButton*>(form->Option1[3]),
                               static_cast<QAbstractButton*>(form->optVisa[0]),
                               static_cast<QAbstractButton*>(form->optVisa[1]),
                               static_cast<QAbstractButton*>(form->optVisa[2]),
                               static_cast<QAbstractButton*>(form->chkLjud)}) {
        SCOPED_TRACE(b->text().toStdString());
        // The size hint includes the indicator and its spacing as well as the caption, so this is
        // the full width the button needs.
        EXPECT_LE(b->sizeHint().width(), b->width());
        EXPECT_LE(QFontMetrics(b->font()).height(), b->height());
        // The control ends inside its frame.
        EXPECT_LE(b->geometry().right(), b->parentWidget()->contentsRect().right());
    }
    for (QLabel* l : {form->Label8, form->Label7}) {
        SCOPED_TRACE(l->text().toStdString());
        EXPECT_LE(textWidth(l, l->text()), l->contentsRect().width());
        EXPECT_LE(QFontMetrics(l->font()).height(), l->height());
    }
    {
        QPushButton* b = form->Command1;
        // The style margin applies on each side of the text, hence the factor of two.
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        EXPECT_LE(textWidth(b, b->text()) + 2 * margin, b->width());
        EXPECT_LE(QFontMetrics(b->font()).height(), b->height());
    }
    // The text must fit the inner line edit, not the whole combo box, because the arrow button
    // takes part of the width.
    EXPECT_LE(textWidth(form->cboTonart, "C-dur  A-moll"), form->cboTonart->lineEdit()->width());
    EXPECT_LE(textWidth(form->Text1, "10"), form->Text1->width());
    // The feedback box holds its longest text at both sizes, the count boxes three digits.
    QFont big = form->lblFelRätt->font();
    EXPECT_LE(QFontMetrics(big).horizontalAdvance("RÄTT"),
              form->lblFelRätt->contentsRect().width());
    big.setPointSizeF(12);
    EXPECT_LE(QFontMetrics(big).horizontalAdvance("Övningen klar"),
              form->lblFelRätt->contentsRect().width());
    // The count labels are checked with "99" at their 24-point font.
    for (QLabel* l : {form->Label2, form->Label5}) {
        EXPECT_LE(textWidth(l, "99"), l->contentsRect().width()) << l->objectName().toStdString();
    }
}

// A click in the empty right end of a box counts, as on the mark itself.
TEST_F(Layout, OptionsAndTheSoundBoxAnswerClicksAnywhereInTheirBox) {
    // Two pixels in from the right edge at half height; for most captions this is past the end of
    // the text.
    const auto farRight = [](QWidget* w) { return QPoint(w->width() - 2, w->height() / 2); };
    // The sound box starts checked, so one click must uncheck it.
    QTest::mouseClick(form->chkLjud, Qt::LeftButton, {}, farRight(form->chkLjud));
    EXPECT_FALSE(form->chkLjud->isChecked());
    QTest::mouseClick(form->optVisa[1], Qt::LeftButton, {}, farRight(form->optVisa[1]));
    EXPECT_TRUE(form->optVisa[1]->isChecked());
    QTest::mouseClick(form->Option1[1], Qt::LeftButton, {}, farRight(form->Option1[1]));
    EXPECT_TRUE(form->Option1[1]->isChecked());
    // Choosing the second range sets RangeSize to 9 in the form's state.
    EXPECT_EQ(form->state().RangeSize, 9);
}

TEST_F(Layout, NarrowLabelsWrapWithinTheirHeight) {
    for (QLabel* l : {form->Label4, form->Label3, form->Label1}) {
        SCOPED_TRACE(l->text().toStdString());
        ASSERT_TRUE(l->wordWrap());
        const QFontMetrics metrics(l->font());
        const QRect area = l->contentsRect();
        // The single-line width must exceed the label's width, so the test really exercises
        // wrapping.
        EXPECT_GT(metrics.horizontalAdvance(l->text()), area.width()) << "needs two lines";
        // A height of 1000 leaves the wrap unconstrained vertically, so the measured height is
        // what the text needs.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, area.width(), 1000),
                                                   Qt::TextWordWrap | Qt::AlignLeft, l->text());
        EXPECT_LE(wrapped.width(), area.width()) << "no word wider than the label";
        EXPECT_LE(wrapped.height(), area.height()) << "both lines fit";
        // At least two line heights less 2 pixels of slack; combined with the check above, the
        // text takes two lines that fit the label's height.
        EXPECT_GE(wrapped.height(), 2 * metrics.height() - 2) << "two lines";
    }
}

TEST_F(Layout, TabOrderAndStartFocus) {
    // The first thirteen Tab stops, in order, starting from the start button.
    const std::vector<QWidget*> order{
        form->Command1,   form->Picture1,   form->Option1[0], form->Option1[1], form->Picture2,
        form->Option1[2], form->Option1[3], form->Text1,      form->optVisa[0], form->optVisa[1],
        form->optVisa[2], form->chkLjud,    form->cboTonart};
    // The focus chain from the start button, keeping the widgets the Tab key can reach (a
    // combo box takes the focus through its text field).
    std::vector<QWidget*> chain;
    QWidget* w = form->Command1;
    do {
        QWidget* target = w;
        // The combo box's inner line edit is a child of the combo box and is counted as the combo
        // box itself.
        if (w->parentWidget() == form->cboTonart) {
            target = form->cboTonart;
        }
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            (chain.empty() || chain.back() != target)) {
            chain.push_back(target);
        }
        w = w->nextInFocusChain();
    } while (w != form->Command1 && chain.size() < 100);
    ASSERT_GE(chain.size(), order.size());
    // Only the first thirteen are compared; any later Tab stops are not checked.
    EXPECT_EQ(std::vector<QWidget*>(chain.begin(), chain.begin() + static_cast<long>(order.size())),
              order);
    EXPECT_EQ(form->focusWidget(), form->Command1);
    // Both picture areas must accept Tab focus to be part of the order above.
    EXPECT_EQ(form->Picture1->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(form->Picture2->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST_F(Layout, MenuBarEntries) {
    // The menu bar's actions are its top-level menus, in the order they appear.
    const QList<QAction*> menus = form->menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), "&Arkiv");
    EXPECT_EQ(menus[1]->text(), "Ö&vning");
    EXPECT_EQ(menus[2]->text(), "&Inställningar");
    EXPECT_EQ(menus[3]->text(), "&Hjälp");
    EXPECT_EQ(menus[0]->menu(), form->menu("mnuArkiv"));
    EXPECT_EQ(menus[1]->menu(), form->menu("mnuPractice"));
    EXPECT_EQ(menus[2]->menu(), form->menu("mnuSettings"));
    EXPECT_EQ(menus[3]->menu(), form->menu("mnuHjälp"));
    // What is read: one choice, single notes at every start.
    const QList<QAction*> practice = form->menu("mnuPractice")->actions();
    ASSERT_EQ(practice.size(), 4);
    const char* const practices[] = {"&Enstaka toner", "&Intervall", "&Treklanger", "&Fyrklanger"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(practice[i]->text(), practices[i]);
        // Only the first exercise kind is checked at start, and the exclusive group keeps the
        // choice to one.
        EXPECT_EQ(practice[i]->isChecked(), i == 0);
        EXPECT_TRUE(practice[i]->actionGroup()->isExclusive());
    }
    const QList<QAction*> arkiv = form->menu("mnuArkiv")->actions();
    // Five entries; the second is not checked here, and the fourth is the separator before the
    // exit entry.
    ASSERT_EQ(arkiv.size(), 5);
    EXPECT_EQ(arkiv[0], form->menuItem("mnuStatistics"));
    EXPECT_EQ(arkiv[2], form->menuItem("mnuClearStatistics"));
    EXPECT_EQ(arkiv[3], form->menuItem("mnuSep1"));
    EXPECT_EQ(arkiv[4], form->menuItem("mnuAvsluta"));
    EXPECT_EQ(arkiv[4]->text(), "&Avsluta");
    // The settings, each off at start; the choice of notes and the submenu of note names.
    const QList<QAction*> settings = form->menu("mnuSettings")->actions();
    // The separators are named items, so the whole list, separators included, is compared in
    // order.
    ASSERT_EQ(settings.size(), 7);
    EXPECT_EQ(settings,
              (QList<QAction*>{form->menuItem("mnuListen"), form->menuItem("mnuAnyOctave"),
                               form->menuItem("mnuSep2"), form->menuItem("mnuHardNotes"),
                               form->menuItem("mnuSep3"), form->menuItem("mnuChooseNotes"),
                               form->menuItem("mnuNoteNames")}));
    EXPECT_EQ(form->menuItem("mnuChooseNotes")->text(), "Välj &toner…");
    const QList<QAction*> names = form->menu("mnuNoteNames")->actions();
    ASSERT_EQ(names.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(names[i]->isCheckable());
        // The first naming scheme is selected at start.
        EXPECT_EQ(names[i]->isChecked(), i == 0);
        EXPECT_TRUE(names[i]->actionGroup()->isExclusive());
    }
    EXPECT_EQ(names[2]->text(), "&do re mi fa sol la si");
    for (QAction* setting : {form->menuItem("mnuListen"), form->menuItem("mnuAnyOctave"),
                             form->menuItem("mnuHardNotes")}) {
        EXPECT_TRUE(setting->isCheckable());
        EXPECT_FALSE(setting->isChecked());
    }
    EXPECT_EQ(form->menuItem("mnuListen")->text(), "&Lyssna i mikrofonen");
    EXPECT_EQ(form->menuItem("mnuAnyOctave")->text(), "&Godta alla oktaver");
    const QList<QAction*> hjälp = form->menu("mnuHjälp")->actions();
    ASSERT_EQ(hjälp.size(), 3);
    EXPECT_EQ(hjälp[0], form->menuItem("mnuInformation"));
    EXPECT_EQ(hjälp[0]->text(), "&Instruktioner");
    EXPECT_TRUE(hjälp[1]->isSeparator());
    EXPECT_EQ(hjälp[1], form->menuItem("mnuSep0"));
    EXPECT_EQ(hjälp[2], form->menuItem("mnuOm"));
    EXPECT_EQ(hjälp[2]->text(), "&Om...");
}

TEST_F(Layout, InstructionBoxTwiceTheSame) {
    form->menuItem("mnuInformation")->trigger();
    form->menuItem("mnuInformation")->trigger();
    // The fake records each box, so two triggers must give two entries with the same content.
    ASSERT_EQ(fakes.messages.shown.size(), 2U);
    for (const auto& box : fakes.messages.shown) {
        EXPECT_EQ(box.title, "MELVANDA");
        EXPECT_EQ(box.icon, MessageBoxService::Icon::None);
        EXPECT_EQ(box.text,
                  "Klicka på Start-knappen. Därefter visas slumpmässigt det antal noter som "
                  "förinställts. Svara efter varje visad not genom att klicka med musen på rätt "
                  "tangent (eller notnamn). När övningen är klar, visas en meny med antal "
                  "felaktiga svar, samt den tid som förbrukats under övningen.");
    }
}

TEST_F(Layout, AboutBoxWithVersionAndDate) {
    form->menuItem("mnuOm")->trigger();
    form->menuItem("mnuOm")->trigger();
    ASSERT_EQ(fakes.messages.shown.size(), 2U);
    const auto& box = fakes.messages.shown[0];
    EXPECT_EQ(box.title, "Om MELVANDA");
    EXPECT_EQ(box.icon, MessageBoxService::Icon::Information);
    // Searching backwards from position 0 can only match at 0, so this checks that the text starts
    // with the header; on failure the whole text is printed.
    EXPECT_EQ(box.text.rfind("PROGRAM FÖR TRÄNING AV MELVANDA\nVersion: 1.0.21\n"
                             "Datum:     2002-02-05\n\nDetta program är utvecklat av:\n\r\n"
                             "SOLLVARDA\n\n",
                             0),
              0U)
        << box.text;
    // The complete text must equal what aboutText builds from the version numbers and date.
    EXPECT_EQ(box.text, aboutText(1, 0, 21, "2002-02-05"));
    EXPECT_EQ(fakes.messages.shown[1].text, box.text);
    EXPECT_EQ(form->releaseDate(), "2002-02-05");
}

TEST_F(Layout, MenusLeaveARunningExerciseAlone) {
    // Starts an exercise through the fixture's click helper, then records the current note and
    // start time.
    click(*form, "Command1");
    const NoteState note = form->state().Note;
    const float start = form->state().StartTime;
    form->menuItem("mnuOm")->trigger();
    form->menuItem("mnuInformation")->trigger();
    // Neither box may stop the exercise, draw a new note, restart the clock or change the
    // right-answer count.
    EXPECT_EQ(form->state().ExerciseRunning, 1);
    EXPECT_EQ(form->state().Note.CurrentNote, note.CurrentNote);
    EXPECT_EQ(form->state().StartTime, start);
    EXPECT_EQ(form->Label2->text(), "0");
}

TEST_F(Layout, AvslutaEndsTheEventLoopWithoutAResultBox) {
    click(*form, "Command1");
    QEventLoop loop;
    // A zero timer fires only once the loop below is running, so the exit entry is triggered from
    // inside it; the form is the context, so the call is dropped if the form is gone.
    QTimer::singleShot(0, form.get(), [this] { form->menuItem("mnuAvsluta")->trigger(); });
    // A hang becomes a failure with code 99 instead of blocking the run.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(99); });
    // Return code 0 means the loop ended through the exit entry, not through the timeout.
    EXPECT_EQ(loop.exec(), 0);
    // Even with an exercise running, leaving must show no result box or any other box.
    EXPECT_TRUE(fakes.messages.shown.empty());
}

}  // namespace
}  // namespace melvanda
