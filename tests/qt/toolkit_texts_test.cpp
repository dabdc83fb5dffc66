// The toolkit's file dialog, as "Exportera resultat…" opens it, in Swedish.

#include "qt/toolkit_texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

namespace melvanda {
namespace {

TEST(ToolkitTexts, TheFileDialogSpeaksSwedish) {
    installSwedishToolkitTexts(*QCoreApplication::instance());
    QFileDialog dialog(nullptr, QStringLiteral("Exportera resultat"));
    // Forces the toolkit's own widget-based dialog, so that its labels and buttons exist as child
    // widgets to search.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode gives the accept button its "&Save" text, the one replaced by "&Spara".
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList shown;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        shown << label->text();
    }
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        shown << button->text();
    }
    // "Files of type:" must be gone, although no Swedish wording for it is required.
    for (const char* english : {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"}) {
        EXPECT_FALSE(shown.contains(QString::fromLatin1(english))) << english;
    }
    for (const char* swedish : {"Leta i:", "Fil&namn:", "&Spara", "Avbryt"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(swedish))) << swedish;
    }
}

}  // namespace
}  // namespace melvanda
