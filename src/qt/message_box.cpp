#include "qt/message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "qt/strings.h"
#include "qt/window_lifetime.h"

namespace melvanda {

void QtMessageBox::show(std::string_view title, std::string_view text, Icon icon) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    qs(title), qs(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("messageBox"));
    // A box that another program destroys counts as closed, or it would hold the window for good.
    whenDestroyedFromOutside(&box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
}

bool QtMessageBox::ask(std::string_view title, std::string_view text) {
    QMessageBox box(QMessageBox::Question, qs(title), qs(text), QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("messageBox"));
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    box.setDefaultButton(box.addButton(QStringLiteral("&Nej"), QMessageBox::NoRole));
    whenDestroyedFromOutside(&box, [&box] { box.done(QMessageBox::Cancel); });
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace melvanda
