#pragma once

#include "services/message_box.h"

class QWidget;

namespace melvanda {

class QtMessageBox : public MessageBoxService {
  public:
    explicit QtMessageBox(QWidget* parent) : parent_(parent) {}
    void show(std::string_view title, std::string_view text, Icon icon) override;
    bool ask(std::string_view title, std::string_view text) override;

  private:
    QWidget* parent_;
};

}  // namespace melvanda
