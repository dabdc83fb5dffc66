#pragma once

#include <functional>

class QWidget;

namespace melvanda {

// Runs `ended` when the window system destroys `window`'s native window on someone else's
// behalf (another client may destroy any window on an X server). The toolkit keeps such a
// widget alive and "visible" with nothing on screen, so without this the program would go on
// running with no window. Does nothing on platforms where no other client can do that.
void whenDestroyedFromOutside(QWidget* window, std::function<void()> ended);

}  // namespace melvanda
