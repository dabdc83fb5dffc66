/*
 * Shows a modal Qt message box with one OK button, returning once the user closes it.
 */
#include "platform/message_box.h"

#include <QMessageBox>

namespace melvanda {

namespace {
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

void QtMessageBox::show(std::string_view title, std::string_view text, Icon icon) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    qs(title), qs(text), QMessageBox::Ok, parent_);
    // Plain text makes angle brackets and ampersands in the message appear as typed instead of
    // being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

}  // namespace melvanda
