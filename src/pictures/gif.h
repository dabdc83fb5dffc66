#pragma once

// A decoder for the first image of a GIF file (87a or 89a), enough for the clef pictures and
// any picture a teacher saves in their place. Reading the picture ourselves spares loading the
// toolkit's image plugins while the window is being built.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "drawing/surface.h"

namespace melvanda {

// The picture, or nothing with the reason in `error`. Malformed input of any kind is refused,
// never read past its end.
std::optional<Picture> decodeGif(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace melvanda
