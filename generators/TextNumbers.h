#pragma once

// Numbers typed into text boxes and read from preset files: the longest
// numeric prefix after leading blanks, "." as the decimal separator whatever
// the locale; no number reads as 0.

#include <string>
#include <string_view>

namespace zq {

double NumericPrefix(std::string_view text);

// The shortest text that reads back as the same double ("5", "4.49").
std::string ShortestNumber(double value);

}  // namespace zq
