// The desktop's dialog around the core's chooser of notes (see qt/note_chooser_dialog.h).

#include "qt/note_chooser_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/canvas.h"
#include "qt/fonts.h"
#include "window/note_chooser.h"

namespace melvanda {

NoteChooserDialog::NoteChooserDialog(NoteChooser& chooser, QWidget* parent)
    : QDialog(parent), chooser_(chooser), canvas_(new Canvas(this)) {
    setWindowTitle(QStringLiteral("Välj toner"));
    setObjectName(QStringLiteral("noteChooser"));
    canvas_->setObjectName(QStringLiteral("noteChooserCanvas"));
    canvas_->setAccessibleName(QStringLiteral("Klavar, notrad och förval"));
    // The chooser places its texts for the window's control font.
    canvas_->setFont(controlFont(9));
    auto* layout = new QVBoxLayout(this);
    // Smaller, of the same shape, on a screen without room for it and the buttons.
    double factor = 1;
    // With no parent the primary screen is used; if there is no screen at all, the factor stays 1
    // and the chooser is shown full size.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // The largest share, at most 1, that fits the available area less 40 pixels across and 110
        // down. The twip sizes are turned into pixels through TwipsPerPixel. For example, if the
        // width room holds 0.8 of the chooser's pixel width and the height has room, the factor is
        // 0.8.
        factor = std::min({1.0, (room.width() - 40) * TwipsPerPixel / NoteChooser::Width,
                           (room.height() - 110) * TwipsPerPixel / NoteChooser::Height});
        // Never below half size, even on a smaller screen.
        factor = std::max(factor, 0.5);
    }
    canvas_->setFixedSize(static_cast<int>(factor * NoteChooser::Width / TwipsPerPixel),
                          static_cast<int>(factor * NoteChooser::Height / TwipsPerPixel));
    layout->addWidget(canvas_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    connect(buttons, &QDialogButtonBox::accepted, this, &NoteChooserDialog::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog takes exactly the size of the canvas plus the buttons and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(canvas_, &Canvas::mousePressed, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, Point at) {
                // press() reports whether the chooser changed; only then is it drawn again.
                if (chooser_.press(at.x, at.y)) {
                    chooser_.draw(*canvas_);
                }
            });
    // The first drawing, so the canvas has content before the dialog is first shown.
    chooser_.draw(*canvas_);
}

void NoteChooserDialog::ok() {
    // When the chooser refuses its set, the dialog stays open and the chooser is drawn again with
    // whatever it now holds.
    if (chooser_.accept()) {
        accept();
    } else {
        chooser_.draw(*canvas_);
    }
}

}  // namespace melvanda
