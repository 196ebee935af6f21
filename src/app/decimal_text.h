#pragma once
// Decimal text of numbers, the same on every target: where the standard
// library converts floating point (std::to_chars, std::from_chars) it does
// the work; where it does not (WebAssembly's), the C library's conversions
// give the same results.
#include <charconv>
#include <string>
#include <string_view>

namespace vgademo {

// The shortest text that reads back as the same single, laid out as
// std::to_chars lays it out: fixed or scientific, whichever is shorter, fixed
// on a tie. For finite values.
std::string ShortestSingle(float value);
// The same, from the C library's correctly rounded printf and strtof; what
// ShortestSingle uses where std::to_chars cannot convert floating point.
std::string ShortestSingleByPrintf(float value);

// A decimal number as std::from_chars reads it (no leading '+', no
// whitespace, no hexadecimal), all of `text`; false when it is not one.
bool ReadDecimal(std::string_view text, double& value);

// A whole number of digits alone, all of `text`, that fits T; false when it
// is not one. (from_chars would take a minus sign for signed fields.)
template <typename T>
bool ReadWhole(std::string_view text, T& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace vgademo
