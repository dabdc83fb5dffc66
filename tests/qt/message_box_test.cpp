// The toolkit's message box as the program shows it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "exercise/session.h"
#include "qt/message_box.h"

namespace melvanda {
namespace {

struct Shown {
    QSize box;
    QSize label;
    QSize labelHint;
};

// Shows a box with `text` and closes it as soon as it is up, returning its measures once it
// has reported that it is closed.
Shown showAndMeasure(const std::string& text) {
    Shown shown;
    bool closed = false;
    QTimer::singleShot(0, [&shown] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        shown = {box->size(), label->size(), label->sizeHint()};
        box->close();
    });
    QtMessageBox(nullptr).show("MELVANDA", text, MessageBoxService::Icon::None,
                               [&closed] { closed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&closed] { return closed; }));
    return shown;
}

// However long the typed count, the box refusing it is as wide as for a short one, and its text
// stays inside it.
TEST(QtMessageBox, ARefusedLongNoteCountKeepsTheBoxItsNormalSize) {
    const Shown normal = showAndMeasure(refusedNoteCountText("99999"));
    ASSERT_TRUE(normal.box.isValid());
    for (const std::string& typed :
         {std::string(5000, '9'), std::string(5000, 'W'), std::string(24, 'W')}) {
        SCOPED_TRACE(typed.substr(0, 40));
        const Shown shown = showAndMeasure(refusedNoteCountText(typed));
        EXPECT_EQ(shown.box.width(), normal.box.width());
        EXPECT_LE(shown.labelHint.width(), shown.label.width());
        EXPECT_LE(shown.box.height(), 2 * normal.box.height());
    }
}

}  // namespace
}  // namespace melvanda
