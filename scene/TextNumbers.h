#pragma once

// Numbers typed as text (command-line options, edit operations, a dialog's
// fields): one reading for all of them, "." as the point whatever the locale.

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace zq {

// The whole text as a number, with an optional leading "+"; nothing when any
// of it is not the number, or when the number is not finite as a 32-bit float.
// Heights, distances and angles are kept as floats: a larger value (1e39)
// would become infinite there, and an infinite height spreads NaN to every
// sum it takes part in. A value too small for a float becomes 0 there.
inline std::optional<double> FiniteNumber(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    const std::string_view digits = plus ? text.substr(1) : text;
    if (digits.empty() || (plus && digits.front() == '-')) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Also false for NaN; infinities are larger than any float.
    if (!(value >= -std::numeric_limits<float>::max() && value <= std::numeric_limits<float>::max()))
        return std::nullopt;
    return value;
}

// FiniteNumber as the float it is kept as; `out` stays as it was when the
// text is no such number.
inline bool ReadFiniteSingle(std::string_view text, float& out) {
    const std::optional<double> value = FiniteNumber(text);
    if (value) out = static_cast<float>(*value);
    return value.has_value();
}

}  // namespace zq
