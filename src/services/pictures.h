#pragma once

#include <memory>
#include <string_view>

#include "drawing/surface.h"

namespace melvanda {

// Pictures by bare file name ("G-Klav.gif").
class PictureLoader {
  public:
    virtual ~PictureLoader() = default;
    // The decoded picture, or null when it cannot be had from anywhere.
    virtual std::shared_ptr<const Picture> load(std::string_view name) = 0;
};

}  // namespace melvanda
