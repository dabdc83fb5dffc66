#pragma once

#include <functional>

class QWidget;

namespace melvanda {

// Runs `action` once, right after the window's first frame has been painted and handed to the
// window system: work that the user cannot see yet (loading sounds) must not delay that frame.
void afterFirstFrame(QWidget* window, std::function<void()> action);

}  // namespace melvanda
