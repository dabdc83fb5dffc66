// The real window practising a set of one's own in the alto clef, as a pupil does it with the
// mouse: "Inställningar > Välj toner…", the alto clef and the landmarks clicked in the chooser,
// "OK", then a whole exercise answered on the panel's keys to its result.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "frm_fixture.h"
#include "qt/note_chooser_dialog.h"
#include "window/note_chooser.h"

namespace melvanda {
namespace {

// The widget pixel of a point of the chooser, in its twips.
QPoint chooserPixel(const Canvas& canvas, Point at) {
    const QRect area = canvas.drawingArea();
    return {area.left() + static_cast<int>(std::lround(at.x / NoteChooser::Width * area.width())),
            area.top() + static_cast<int>(std::lround(at.y / NoteChooser::Height * area.height()))};
}

TEST(OwnNotes, AnAltoLandmarkExerciseFromTheChooserToItsResult) {
    testing::Fakes fakes;
    frmMain form(fakes.services());
    form.show();
    form.Text1->setText(QStringLiteral("3"));

    form.menuItem("mnuChooseNotes")->trigger();
    auto* dialog = qobject_cast<NoteChooserDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const NoteChooser layout(fakes.pictures);  // where the chooser's parts lie
    for (const Point at : {layout.clefButton(ClefChoice::Alto).centre(),
                           layout.presetButton(LandmarksPreset).centre()}) {
        QTest::mouseClick(&dialog->canvas(), Qt::LeftButton, {},
                          chooserPixel(dialog->canvas(), at));
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);

    // No range button is chosen; the staff has the alto clef; the panel says what is practised.
    for (QRadioButton* range : form.Option1) {
        EXPECT_FALSE(range->isChecked());
    }
    EXPECT_EQ(fakes.pictures.requests.back(), "Alt-Klav.gif");
    EXPECT_EQ(form.Picture2->toolTip(), "Övar: Landmärken i altklav");

    QTest::mouseClick(form.Command1, Qt::LeftButton);
    for (int note = 0; note < 3; ++note) {
        ASSERT_EQ(form.state().ExerciseRunning, 1);
        const NoteChoice& asked = form.state().SetNote;
        // An alto landmark: C, F or G on its staff, within two ledger lines.
        EXPECT_EQ(asked.clef, Clef::Alto);
        EXPECT_NE(std::string_view("CFG").find(letterOfPosition(asked.drawnPosition, Clef::Alto)),
                  std::string_view::npos);
        const ClickedKey key = form.session().expectedAnswerKey();
        const bool black = key.blackKey != ClickedKey::noBlackKey;
        const double x = black ? (form.panel().BlackKeyLeft[key.blackKey - 1] +
                                  form.panel().BlackKeyRight[key.blackKey - 1]) /
                                     2
                               : key.whiteKey - 0.5;
        QTest::mouseClick(form.Picture2, Qt::LeftButton, {},
                          testing::panelPixel(*form.Picture2, x, black ? 0.7 : 0.2));
    }
    EXPECT_EQ(form.state().ExerciseRunning, 0);
    EXPECT_EQ(form.Label2->text(), "3");
    EXPECT_EQ(form.Label5->text(), "0");
    ASSERT_FALSE(fakes.messages.shown.empty());
    EXPECT_EQ(fakes.messages.shown.back().title, "Resultat:");

    // A range button brings the ranges back exactly as before.
    QTest::mouseClick(form.Option1[2], Qt::LeftButton);
    EXPECT_TRUE(form.Option1[2]->isChecked());
    EXPECT_EQ(form.form().range(), 2);
    EXPECT_EQ(form.Picture2->toolTip(), "");
    EXPECT_EQ(fakes.pictures.requests.back(), "G-Klav.gif");
}

}  // namespace
}  // namespace melvanda
