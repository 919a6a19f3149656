#include "generators/TextNumbers.h"

#include <cctype>
#include <charconv>

namespace zq {

double NumericPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    // Only a digit or a decimal point may start the number: "inf" and "nan",
    // which from_chars would take, are not numbers here.
    std::size_t j = i;
    if (j < text.size() && text[j] == '-') ++j;
    if (j >= text.size()) return 0.0;
    if (!std::isdigit(static_cast<unsigned char>(text[j])) && text[j] != '.') return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) return value;
    if (ec != std::errc()) return 0.0;
    return value;
}

std::string ShortestNumber(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

}  // namespace zq
