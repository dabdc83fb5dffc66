#pragma once

// The number of notes an exercise has, read from what the user typed the way an old BASIC
// runtime reads a number, so that every text means what it always meant.

#include <cstdint>
#include <optional>
#include <string_view>

namespace melvanda {

// The longest leading number of a text, as the runtime's Val reads it: blanks anywhere are
// ignored; an optional sign, digits, a decimal point and an exponent (E or D); "&H" and "&O"
// give hexadecimal and octal; no leading number gives 0.
double leadingNumber(std::string_view text);

// The note count of a text: its leading number rounded to the nearest integer, ties to even,
// or nothing when that does not fit 16 bits.
std::optional<std::int16_t> noteCountFromText(std::string_view text);

}  // namespace melvanda
