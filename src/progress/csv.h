#pragma once

// The teacher's export: one row per kept answer, UTF-8 with a byte-order mark, a header row,
// semicolon separated as a Swedish spreadsheet expects, times in ISO 8601 (UTC). A typed text
// that a spreadsheet would run as a formula is written so that it is shown as text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "progress/records.h"

namespace melvanda {

class ProgressStore;

inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string csvHeader();
// One answer's row, ending in CR LF as RFC 4180 has it.
std::string csvRow(const AnswerRecord& answer);
// "2026-12-08T17:45:03.125Z".
std::string isoTime(std::int64_t utcMs);
// The byte-order mark, the header and every answer's row, oldest first, handed to `write` piece
// by piece.
void writeCsv(const ProgressStore& store, const std::function<void(std::string_view)>& write);

}  // namespace melvanda
