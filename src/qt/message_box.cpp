#include "qt/message_box.h"

#include <QMessageBox>

#include "qt/strings.h"

namespace melvanda {

void QtMessageBox::show(std::string_view title, std::string_view text, Icon icon) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    qs(title), qs(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

}  // namespace melvanda
