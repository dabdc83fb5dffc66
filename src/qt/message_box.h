#pragma once

// The window's message boxes as the toolkit's own: modal to the whole program as before, but
// opened without a loop of their own; the box reports back when it is closed.

#include "services/message_box.h"

class QWidget;

namespace melvanda {

class QtMessageBox : public MessageBoxService {
  public:
    explicit QtMessageBox(QWidget* parent) : parent_(parent) {}
    void show(std::string_view title, std::string_view text, Icon icon, Closed closed) override;
    void ask(std::string_view title, std::string_view text, Answered answered) override;

  private:
    QWidget* parent_;
};

}  // namespace melvanda
