#include "app/decimal_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vgademo {

std::string ShortestSingleByPrintf(float value) {
  // The fewest significant digits that read back as the value. printf gives
  // the nearest decimal of each length; beside a power of 2 the singles are
  // closer below than above, so a neighbour of it may read back where it
  // does not.
  const double magnitude = std::fabs(value);
  char text[32];
  std::string digits;
  int exponent = 0;
  for (int precision = 0; digits.empty(); ++precision) {  // nine digits always read back
    std::snprintf(text, sizeof text, "%.*e", precision, magnitude);
    std::string nearest;
    for (const char* c = text; *c != 'e'; ++c) {
      if (*c != '.') nearest += *c;
    }
    exponent = std::atoi(std::strchr(text, 'e') + 1);
    const auto readsBack = [&](const std::string& candidate, int candidateExponent) {
      const std::string written = candidate + "e" + std::to_string(candidateExponent - static_cast<int>(candidate.size()) + 1);
      return std::strtof(written.c_str(), nullptr) == magnitude;
    };
    if (readsBack(nearest, exponent)) {
      digits = nearest;
      continue;
    }
    for (const int step : {-1, 1}) {
      std::string neighbour = std::to_string(std::stoll(nearest) + step);
      int neighbourExponent = exponent + static_cast<int>(neighbour.size()) - static_cast<int>(nearest.size());
      if (neighbour == "0" || !readsBack(neighbour, neighbourExponent)) continue;
      digits = neighbour;
      exponent = neighbourExponent;
      break;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  std::snprintf(text, sizeof text, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  scientific += text;

  std::string fixed;
  if (exponent >= count - 1) {
    std::snprintf(text, sizeof text, "%.0f", magnitude);  // a whole number, exactly
    fixed = text;
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." + digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const std::string sign = std::signbit(value) ? "-" : "";
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::string ShortestSingle(float value) {
#if defined(__cpp_lib_to_chars)
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
#else
  return ShortestSingleByPrintf(value);
#endif
}

bool ReadDecimal(std::string_view text, double& value) {
#if defined(__cpp_lib_to_chars)
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
#else
  // strtod reads more than from_chars does: a leading '+' or space, and
  // hexadecimal. Refuse those first.
  if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])) ||
      text.find_first_of("xX") != std::string_view::npos) {
    return false;
  }
  const std::string copy(text);
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
#endif
}

}  // namespace vgademo
