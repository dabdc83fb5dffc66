/*
 * Builds the program's message and yes/no boxes as the toolkit's dialogs, shown without a loop of
 * their own, that report back through a callback. Both public methods create a box parented to the
 * stored window and hand it to one helper. The helper makes the box delete itself on close,
 * application-modal and plain-text, and ties its finish to the callback at most once. The yes/no
 * box works out its answer from the clicked button when that callback runs.
 */
#include "qt/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "qt/strings.h"
#include "qt/window_lifetime.h"

namespace melvanda {

namespace {

// A box that reports `finished` once, however it is closed, and then goes; one that another
// program destroys counts as closed, or it would hold the window for good.
QMessageBox* openBox(QMessageBox* box, std::function<void()> finished) {
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowModality(Qt::ApplicationModal);
    // The callback sits in one shared slot for both the finished signal and the destruction path.
    // It is moved out and cleared before the call, so a second finish finds it empty and reports
    // nothing.
    auto once = std::make_shared<std::function<void()>>(std::move(finished));
    const auto report = [once] {
        if (*once) {
            auto call = std::move(*once);
            *once = nullptr;
            call();
        }
    };
    QObject::connect(box, &QDialog::finished, box, report);
    // When the box is destroyed by something other than its own close, done() emits finished, so
    // the caller still hears that the box closed.
    whenDestroyedFromOutside(box, [box] { box->done(QMessageBox::Ok); });
    box->show();
    return box;
}

}  // namespace

void QtMessageBox::show(std::string_view title, std::string_view text, Icon icon, Closed closed) {
    openBox(
        new QMessageBox(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                        qs(title), qs(text), QMessageBox::Ok, parent_),
        std::move(closed));
}

void QtMessageBox::ask(std::string_view title, std::string_view text, Answered answered) {
    auto* box =
        new QMessageBox(QMessageBox::Question, qs(title), qs(text), QMessageBox::NoButton, parent_);
    QPushButton* yes = box->addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    // "Nej" is the default button, so pressing Enter answers no.
    box->setDefaultButton(box->addButton(QStringLiteral("&Nej"), QMessageBox::NoRole));
    // The answer is true only when "Ja" was the clicked button; any other way of closing gives
    // false.
    openBox(box,
            [box, yes, answered = std::move(answered)] { answered(box->clickedButton() == yes); });
}

}  // namespace melvanda
