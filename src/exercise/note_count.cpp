#include "exercise/note_count.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace melvanda {

namespace {

// The power of ten of the first significant digit of a number written as an optional sign,
// digits, an optional point and digits, and an optional exponent "e" with sign and digits.
// Only its sign matters to the caller, so a huge exponent saturates.
long decimalExponent(std::string_view number) {
    constexpr long saturation = 1'000'000'000;
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
        number.remove_prefix(1);
    }
    const std::size_t e = number.find('e');
    const std::string_view mantissa = number.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        for (const char c : digits) {
            exponent = std::min(exponent * 10 + (c - '0'), saturation);
        }
        exponent = negative ? -exponent : exponent;
    }
    const std::size_t point = mantissa.find('.');
    const long integerDigits =
        static_cast<long>(point == std::string_view::npos ? mantissa.size() : point);
    long index = 0;  // among the digits, the point left out
    for (const char c : mantissa) {
        if (c == '.') {
            continue;
        }
        if (c != '0') {
            return integerDigits - 1 - index + exponent;
        }
        ++index;
    }
    return 0;  // zero is never out of range
}

// A number as from_chars reads it: the C++ libraries without a floating-point from_chars (the
// browser build's) get strtod, whose "C" locale is the only one there.
std::errc parseDouble(std::string_view number, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(number.data(), number.data() + number.size(), value).ec;
#else
    const std::string text(number);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return std::errc::invalid_argument;
    }
    if (errno == ERANGE) {
        return std::errc::result_out_of_range;
    }
    value = parsed;
    return std::errc();
#endif
}

}  // namespace

double leadingNumber(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            s += c;
        }
    }
    if (s.size() >= 2 && s[0] == '&') {
        const char base = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        const int radix = base == 'H' ? 16 : base == 'O' ? 8 : 0;
        if (radix != 0) {
            double value = 0;
            for (std::size_t i = 2; i < s.size(); ++i) {
                int digit = 0;
                if (const auto from = std::from_chars(&s[i], &s[i] + 1, digit, radix);
                    from.ec != std::errc()) {
                    break;
                }
                value = value * radix + digit;
            }
            return value;
        }
    }
    // Take sign, digits, point, digits and a complete exponent; stop at anything else.
    std::size_t end = 0;
    if (end < s.size() && (s[end] == '+' || s[end] == '-')) {
        ++end;
    }
    const auto digits = [&](std::size_t from) {
        std::size_t i = from;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
        }
        return i;
    };
    std::size_t mantissaEnd = digits(end);
    if (mantissaEnd < s.size() && s[mantissaEnd] == '.') {
        mantissaEnd = digits(mantissaEnd + 1);
    }
    std::string number = s.substr(0, mantissaEnd);
    if (mantissaEnd < s.size() && std::strchr("eEdD", s[mantissaEnd]) != nullptr) {
        std::size_t exponent = mantissaEnd + 1;
        if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-')) {
            ++exponent;
        }
        if (const std::size_t exponentEnd = digits(exponent); exponentEnd > exponent) {
            number += 'e';
            number += s.substr(mantissaEnd + 1, exponentEnd - mantissaEnd - 1);
        }
    }
    // from_chars does not take a leading '+', and reads the same in every locale.
    std::string_view parse = number;
    if (!parse.empty() && parse.front() == '+') {
        parse.remove_prefix(1);
    }
    double value = 0;
    const std::errc error = parseDouble(parse, value);
    if (error == std::errc::result_out_of_range) {
        // from_chars says "out of range" for numbers too small for a double as well as for
        // numbers too large; the runtime reads the small ones as 0.
        if (decimalExponent(parse) < 0) {
            return 0.0;
        }
        return (!parse.empty() && parse.front() == '-') ? -std::numeric_limits<double>::infinity()
                                                        : std::numeric_limits<double>::infinity();
    }
    return error == std::errc() ? value : 0.0;
}

std::optional<std::int16_t> noteCountFromText(std::string_view text) {
    const double rounded = std::nearbyint(leadingNumber(text));
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

}  // namespace melvanda
