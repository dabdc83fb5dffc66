#pragma once

// The core speaks UTF-8 in standard strings; the toolkit speaks QString.

#include <QString>
#include <string_view>

namespace melvanda {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace melvanda
