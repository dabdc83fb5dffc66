#pragma once

// What the pupil is told when the microphone cannot be listened to, the same on the desktop and
// in the page.

#include <string_view>

#include "services/microphone.h"

namespace melvanda {

std::string_view microphoneTroubleText(MicrophoneTrouble trouble);

}  // namespace melvanda
