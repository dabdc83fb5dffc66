// The staff as the real window rasterises it: staff lines, key-signature strokes, note heads and
// ledger lines in pure blue where they must be, white where nothing is drawn. Built twice: at
// device pixel ratio 1 and, with QT_SCALE_FACTOR=2, at 2. The grabs are saved beside the test
// for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <cmath>
#include <string>

#include "app/frmMain.h"
#include "qt/canvas.h"
#include "services/message_box.h"
#include "services/sound.h"
#include "support/doubles.h"

#ifndef MELVANDA_DPR_SUITE
#define MELVANDA_DPR_SUITE StaffWindow
#endif
#ifndef MELVANDA_EXPECTED_DPR
#define MELVANDA_EXPECTED_DPR 1
#endif

namespace melvanda {
namespace {

constexpr QRgb blue = 0xFF0000FF;
constexpr QRgb white = 0xFFFFFFFF;

class Window {
  public:
    Window() : w({.sound = &sound, .messages = &messages}) { QApplication::processEvents(); }
    frmMain& operator*() { return w; }
    frmMain* operator->() { return &w; }

    void pickKey(const char* entry) {
        w.cboTonart->setEditText(QString::fromUtf8(entry));
        w.form().handle(Event::command("cboTonart"));
    }
    QImage grab(const char* name) {
        QApplication::processEvents();
        QImage image = w.staffCanvas()->grab().toImage();
        image.save(QStringLiteral("staff-%1-dpr%2.png").arg(name).arg(MELVANDA_EXPECTED_DPR));
        return image;
    }

  private:
    RecordingSound sound;
    RecordingMessageBox messages;
    frmMain w;
};

// Every device pixel of the logical pixel at twips (x, y) has `colour`.
::testing::AssertionResult pixelIs(const QImage& image, double xTwips, double yTwips, QRgb colour,
                                   const char* what) {
    const double dpr = image.devicePixelRatio();
    const int lx = static_cast<int>(std::floor(xTwips / 15));
    const int ly = static_cast<int>(std::floor(yTwips / 15));
    for (int dy = 0; dy < static_cast<int>(dpr); ++dy) {
        for (int dx = 0; dx < static_cast<int>(dpr); ++dx) {
            const QPoint p(static_cast<int>(lx * dpr) + dx, static_cast<int>(ly * dpr) + dy);
            const QRgb got = image.pixel(p);
            if (got != colour) {
                return ::testing::AssertionFailure()
                       << what << ": logical pixel (" << lx << ", " << ly << ") at twips ("
                       << xTwips << ", " << yTwips << ") is #" << std::hex << got << ", not #"
                       << colour;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void expectStaffLines(const QImage& image) {
    for (double y : {1000, 1400, 1800, 2200, 2600}) {
        EXPECT_TRUE(pixelIs(image, 10500, y, blue, "staff line right of the notes"));
        EXPECT_TRUE(pixelIs(image, 5450, y, blue, "staff line left of the key signature"));
    }
}

void expectEmptySpots(const QImage& image) {
    // Spaces of the staff away from the clef, the key signature and the note column.
    EXPECT_TRUE(pixelIs(image, 9800, 1500, white, "third space, right"));
    EXPECT_TRUE(pixelIs(image, 10500, 2400, white, "bottom space, right"));
    EXPECT_TRUE(pixelIs(image, 10500, 700, white, "above the staff, right"));
    EXPECT_TRUE(pixelIs(image, 10500, 3200, white, "below the staff, right"));
}

TEST(MELVANDA_DPR_SUITE, StartUpShowsTheStaffAndTheRangeEnds) {
    Window w;
    const QImage image = w.grab("startup");
    ASSERT_EQ(image.devicePixelRatio(), MELVANDA_EXPECTED_DPR);
    expectStaffLines(image);
    expectEmptySpots(image);
    // Key of C: the key-signature columns are empty.
    EXPECT_TRUE(pixelIs(image, 5700, 700, white, "no sign at the first key-signature column"));
    EXPECT_TRUE(pixelIs(image, 6400, 1300, white, "no sign at the third column"));
    // The top C (position -3, y 200) and the low A (position 13, y 3400) at x 7000: the head's
    // lowest and highest points, its open middle, and both ledger lines on each side.
    EXPECT_TRUE(pixelIs(image, 7000, 200 + 170, blue, "bottom of the upper head"));
    EXPECT_TRUE(pixelIs(image, 7000, 3400 - 170, blue, "top of the lower head"));
    EXPECT_TRUE(pixelIs(image, 7000, 3400 + 170, blue, "bottom of the lower head"));
    EXPECT_TRUE(pixelIs(image, 7000, 300, white, "the upper head is open"));
    EXPECT_TRUE(pixelIs(image, 7000, 3300, white, "the lower head is open"));
    for (double y : {200, 600, 3000, 3400}) {
        EXPECT_TRUE(pixelIs(image, 6560, y, blue, "ledger line, left of the head"));
        EXPECT_TRUE(pixelIs(image, 7440, y, blue, "ledger line, right of the head"));
    }
    EXPECT_TRUE(pixelIs(image, 6560, 400, white, "between the ledger lines above"));
    EXPECT_TRUE(pixelIs(image, 6560, 2800, white, "between the staff and the line below"));
    EXPECT_TRUE(pixelIs(image, 6300, 600, white, "the ledger line is no longer than 1000"));
}

TEST(MELVANDA_DPR_SUITE, KeyChangeDrawsTheSignatureAndWipesTheNotes) {
    Window w;
    w.pickKey("H-dur  G#-moll  (5 #)");
    const QImage image = w.grab("h-dur");
    expectStaffLines(image);
    expectEmptySpots(image);
    // The first sharp (F5, top line): both uprights and the upper bar.
    EXPECT_TRUE(pixelIs(image, 5630, 750, blue, "left upright of the first sharp"));
    EXPECT_TRUE(pixelIs(image, 5770, 680, blue, "right upright of the first sharp"));
    EXPECT_TRUE(pixelIs(image, 5700, 800, blue, "upper bar of the first sharp"));
    EXPECT_TRUE(pixelIs(image, 5700, 1100, white, "inside the first sharp"));
    // The third sharp (G5, above the staff) and the fifth (A4, second space).
    EXPECT_TRUE(pixelIs(image, 6290, 500, blue, "left upright of the third sharp"));
    EXPECT_TRUE(pixelIs(image, 6950, 1950, blue, "left upright of the fifth sharp"));
    EXPECT_TRUE(pixelIs(image, 7090, 1950, blue, "right upright of the fifth sharp"));
    // No sixth sharp.
    EXPECT_TRUE(pixelIs(image, 7280, 1300, white, "sixth column left empty"));
    // The range-end notes are gone.
    EXPECT_TRUE(pixelIs(image, 7000, 370, white, "upper head wiped"));
    EXPECT_TRUE(pixelIs(image, 6560, 3000, white, "ledger line wiped"));
}

TEST(MELVANDA_DPR_SUITE, NotesMovePastTheKeySignature) {
    Window w;
    w.pickKey("H-dur  G#-moll  (5 #)");
    // Away to the bass range and back: the range ends are drawn again, past five sharps.
    w->Option1[3]->setChecked(true);
    w->Option1[2]->setChecked(true);
    const QImage image = w.grab("h-dur-range-ends");
    const double x = 7000 + 5 * 330;
    EXPECT_TRUE(pixelIs(image, x, 370, blue, "bottom of the upper head"));
    EXPECT_TRUE(pixelIs(image, x, 3570, blue, "bottom of the lower head"));
    EXPECT_TRUE(pixelIs(image, x, 300, white, "the upper head is open"));
    for (double y : {200, 600, 3000, 3400}) {
        EXPECT_TRUE(pixelIs(image, x - 440, y, blue, "ledger line, left"));
        EXPECT_TRUE(pixelIs(image, x + 440, y, blue, "ledger line, right"));
    }
    EXPECT_TRUE(pixelIs(image, 7000, 370, white, "nothing left in the unshifted column"));
    EXPECT_TRUE(pixelIs(image, 5630, 750, blue, "the key signature is still there"));
}

TEST(MELVANDA_DPR_SUITE, SignsStandLeftOfTheirNote) {
    Window w;
    Staff& staff = w->staff();
    // Random accidentals: a flat H4 on the middle line, then a sharp F4 in the bottom space.
    w.pickKey("Tillfälliga förtecken");
    staff.RitaEnNot(5, -1, 17);
    QImage image = w.grab("flat-h4");
    EXPECT_TRUE(pixelIs(image, 6000, 1500, blue, "stem of the flat"));
    EXPECT_TRUE(pixelIs(image, 6180, 1700, white, "inside the flat's bowl"));
    EXPECT_TRUE(pixelIs(image, 7000, 1630, blue, "top of the head"));

    staff.Rita_Notrader_Förtecken("Tillfälliga förtecken", Clef::Treble);
    staff.RitaEnNot(8, 1, 17);
    image = w.grab("sharp-f4");
    EXPECT_TRUE(pixelIs(image, 6130, 2300, blue, "left upright of the sharp"));
    EXPECT_TRUE(pixelIs(image, 6270, 2300, blue, "right upright of the sharp"));
    EXPECT_TRUE(pixelIs(image, 6000, 1500, white, "the flat is gone"));

    // F major: an H with a natural sign, as note selection draws it.
    w.pickKey("F-dur  D-moll  (1 b)");
    staff.RitaEnNot(5, 0, 17);
    staff.Rita_Återställningstecken(staff.NoteX - 800, staffY(5));
    image = w.grab("natural-h4");
    EXPECT_TRUE(pixelIs(image, 6590, 1500, blue, "left upright of the natural"));
    EXPECT_TRUE(pixelIs(image, 6770, 2000, blue, "right upright of the natural"));
    EXPECT_TRUE(pixelIs(image, 7330, 1630, blue, "top of the head past one flat"));
    EXPECT_TRUE(pixelIs(image, 6880, 1700, white, "space between the natural and the head"));
}

TEST(MELVANDA_DPR_SUITE, BothOptionsOfAClefGiveTheSameKeySignature) {
    Window w;
    // The key-signature columns only: the clef pictures differ between the clefs.
    const QRect signatures(5550 / 15, 0, (7600 - 5550) / 15, 3000 / 15);
    auto signatureImage = [&](int option) {
        w->Option1[static_cast<std::size_t>(option)]->setChecked(true);
        w->form().handle(Event::command("cboTonart"));  // the staff without the range ends
        QApplication::processEvents();
        const QImage full = w->staffCanvas()->grab().toImage();
        const double dpr = full.devicePixelRatio();
        return full.copy(QRect(signatures.topLeft() * dpr, signatures.size() * dpr));
    };
    for (const char* key : {"C-dur  A-moll", "G-dur  E-moll  (1 #)", "E-dur  C#-moll  (4 #)",
                            "F#-dur  D#-moll  (6 #)", "F-dur  D-moll  (1 b)",
                            "Db-dur  B-moll  (5 b)", "Gb-dur  Eb-moll  (6 b)"}) {
        SCOPED_TRACE(key);
        w->cboTonart->setEditText(QString::fromUtf8(key));
        const QImage smallTreble = signatureImage(0);
        const QImage largeTreble = signatureImage(2);
        const QImage smallBass = signatureImage(1);
        const QImage largeBass = signatureImage(3);
        EXPECT_EQ(smallTreble, largeTreble);
        EXPECT_EQ(smallBass, largeBass);
        if (std::string(key) == "C-dur  A-moll") {
            EXPECT_EQ(smallTreble, smallBass);
        } else {
            EXPECT_NE(smallTreble, smallBass) << "the clefs place the signs differently";
        }
    }
}

TEST(MELVANDA_DPR_SUITE, DrawingTheStaffTwiceLooksLikeOnce) {
    Window w;
    w.pickKey("Gb-dur  Eb-moll  (6 b)");
    const QImage once = w.grab("gb-dur");
    const std::size_t primitives = w->staffCanvas()->primitiveCount();
    // A note with its sign, then the staff twice in a row.
    w->staff().RitaEnNot(12, -1, 17);
    w->staff().Rita_Notrader_Förtecken("Gb-dur  Eb-moll  (6 b)", Clef::Treble);
    w->staff().Rita_Notrader_Förtecken("Gb-dur  Eb-moll  (6 b)", Clef::Treble);
    EXPECT_EQ(w->staffCanvas()->primitiveCount(), primitives);
    EXPECT_EQ(w.grab("gb-dur-twice"), once);
}

TEST(MELVANDA_DPR_SUITE, CoveringAndUncoveringKeepsTheDrawing) {
    Window w;
    w.pickKey("Eb-dur  C-moll  (3 b)");
    w->Option1[3]->setChecked(true);
    const QImage before = w.grab("eb-dur-bass");
    {
        // Another window over the staff, then gone again.
        QWidget cover;
        cover.setGeometry(w->geometry());
        cover.show();
        cover.raise();
        QApplication::processEvents();
    }
    w->hide();
    QApplication::processEvents();
    w->show();
    w->repaint();
    QApplication::processEvents();
    EXPECT_EQ(w.grab("eb-dur-bass-uncovered"), before);
}

}  // namespace
}  // namespace melvanda
