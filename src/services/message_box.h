#pragma once

#include <string_view>

namespace melvanda {

// Modal boxes with a title and a text; each returns when the user has closed it.
class MessageBoxService {
  public:
    enum class Icon { None, Information };
    virtual ~MessageBoxService() = default;
    virtual void show(std::string_view title, std::string_view text, Icon icon) = 0;
    // A question with Ja and Nej; true for Ja. Closing the box answers Nej.
    virtual bool ask(std::string_view title, std::string_view text) = 0;
};

}  // namespace melvanda
