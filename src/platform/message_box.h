#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace melvanda {

// A modal box with a title, a text and one OK button; returns when the user has closed it.
class MessageBoxService {
  public:
    enum class Icon { None, Information };
    virtual ~MessageBoxService() = default;
    virtual void show(std::string_view title, std::string_view text, Icon icon) = 0;
};

class QtMessageBox : public MessageBoxService {
  public:
    explicit QtMessageBox(QWidget* parent) : parent_(parent) {}
    void show(std::string_view title, std::string_view text, Icon icon) override;

  private:
    QWidget* parent_;
};

// Test double: remembers every box instead of showing it.
class RecordingMessageBox : public MessageBoxService {
  public:
    struct Shown {
        std::string title;
        std::string text;
        Icon icon;
    };
    std::vector<Shown> shown;
    void show(std::string_view title, std::string_view text, Icon icon) override {
        shown.push_back({std::string(title), std::string(text), icon});
    }
};

}  // namespace melvanda
