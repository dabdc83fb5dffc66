#pragma once

#include <string_view>

namespace melvanda {

// A modal box with a title, a text and one OK button; returns when the user has closed it.
class MessageBoxService {
  public:
    enum class Icon { None, Information };
    virtual ~MessageBoxService() = default;
    virtual void show(std::string_view title, std::string_view text, Icon icon) = 0;
};

}  // namespace melvanda
