#pragma once

// Modal boxes with a title and a text. A box is opened and reports back when the user has
// closed it, so that the window never waits inside a call while it is open.

#include <functional>
#include <string_view>

namespace melvanda {

class MessageBoxService {
  public:
    enum class Icon { None, Information };
    using Closed = std::function<void()>;
    using Answered = std::function<void(bool yes)>;
    virtual ~MessageBoxService() = default;
    // `closed` runs on the window's thread once the box has been closed (perhaps before this
    // call returns, where nobody is asked).
    virtual void show(std::string_view title, std::string_view text, Icon icon, Closed closed) = 0;
    // A question with Ja and Nej; `answered` gets true for Ja. Closing the box answers Nej.
    virtual void ask(std::string_view title, std::string_view text, Answered answered) = 0;
};

}  // namespace melvanda
