#pragma once

// The teacher's export: one row per kept answer, UTF-8, with a header row, comma separated,
// times in ISO 8601 (UTC).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "progress/records.h"

namespace melvanda {

class ProgressStore;

std::string csvHeader();
// One answer's row, ending in CR LF as RFC 4180 has it, the notes named in `style`.
std::string csvRow(const AnswerRecord& answer, NameStyle style = NameStyle::Swedish);
// "2026-12-08T17:45:03.125Z".
std::string isoTime(std::int64_t utcMs);
// The header and every answer's row, oldest first, handed to `write` piece by piece.
void writeCsv(const ProgressStore& store, const std::function<void(std::string_view)>& write,
              NameStyle style = NameStyle::Swedish);

}  // namespace melvanda
