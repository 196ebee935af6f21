// Checks the table of hard cases (hard_cases.txt, written by
// find_hard_cases.py) on the machine it runs on: the program's ext through its
// own Floor and RoundToLong, the software form, and the target's plain long
// double. ext and the software form must give every 64-bit result; long
// double must give its own format's column (64 or 113 bits), which shows the
// cases that it alone would get wrong. Exit status 1 on any mismatch.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "services/numbers.h"

namespace vgademo {
namespace {

// One line of the table. The form picks both the operand count that Read expects and the
// expression that Evaluate computes. Read stores both results already in canonical text, so main
// can compare them directly with what Evaluate returns.
struct Case {
  std::string form;
  std::vector<float> operands;
  std::string result64, result113;
  int line;
};

// Results compare as text: singles by their bits, in the table's hex form.
std::string SingleText(float value) {
  // Comparing bits tells -0 from +0, which a float comparison would not. 1.0f becomes
  // "bits:1065353216".
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return "bits:" + std::to_string(bits);
}

// Puts a table result into the text Evaluate produces. The two excepted forms yield "1" or "0" and
// a decimal integer, so they stay as written.
std::string Canonical(const std::string& form, const std::string& text) {
  if (form == "sum_less" || form == "sum_round") return text;
  return SingleText(std::strtof(text.c_str(), nullptr));
}

// The plain long double's own whole-number steps; ext uses the program's.
[[maybe_unused]] long double WholeNearest(long double x) { return std::rint(x); }
[[maybe_unused]] long double WholeBelow(long double x) { return std::floor(x); }
[[maybe_unused]] SoftExtended WholeNearest(SoftExtended x) { return RoundToWhole(x); }
[[maybe_unused]] SoftExtended WholeBelow(SoftExtended x) { return FloorToWhole(x); }

// Converting the first operand to T pulls the whole expression into T, since the remaining singles
// then convert to it. Without that, v[0] + v[1] would be a single's sum, already rounded before
// the step under test. The only rounding to a single is the last cast.
template <typename T>
std::string Evaluate(const Case& c) {
  const std::vector<float>& v = c.operands;
  const auto floorOf = [](T x) {
    if constexpr (std::is_same_v<T, ext>) {
      return Floor(x);
    } else {
      return static_cast<float>(WholeBelow(x));
    }
  };
  if (c.form == "sum") return SingleText(static_cast<float>(T(v[0]) + v[1]));
  if (c.form == "quotient_sum") return SingleText(static_cast<float>(T(v[0]) / v[1] + v[2]));
  // The sum is compared while still in T, so a difference too small for a single still decides the
  // answer.
  if (c.form == "sum_less") return T(v[0]) + v[1] < v[2] ? "1" : "0";
  if (c.form == "sum_round") {
    if constexpr (std::is_same_v<T, ext>) {
      return std::to_string(RoundToLong(T(v[0]) + v[1]));
    } else {
      // The value is already whole here, so the cast drops nothing: a sum of 2.5 gives "2", the
      // even neighbour.
      return std::to_string(static_cast<long>(WholeNearest(T(v[0]) + v[1])));
    }
  }
  // With operands 5 and 2 this is 5 - 2.5 = 2.5, whose floor is 2.
  if (c.form == "floor_less_half") return SingleText(floorOf(T(v[0]) - T(v[0]) / v[1]));
  if (c.form == "floor_product") return SingleText(floorOf(T(v[0]) * v[1]));
  if (c.form == "quotient") return SingleText(static_cast<float>(T(v[0]) / v[1]));
  return "unknown form";
}

// A new form needs an entry here and a branch in Evaluate, and one in Canonical too if its result
// is not a single.
const std::map<std::string, std::size_t> kOperandCounts = {
    {"sum", 2}, {"quotient_sum", 3}, {"sum_less", 3}, {"sum_round", 2},
    {"floor_less_half", 2}, {"floor_product", 2}, {"quotient", 2}};

bool Read(const char* path, std::vector<Case>& cases) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "check_table: cannot read %s\n", path);
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and # lines are skipped, so messages give the file's own line numbers.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Case c;
    c.line = number;
    fields >> c.form;
    const auto count = kOperandCounts.find(c.form);
    if (count == kOperandCounts.end()) {
      std::fprintf(stderr, "check_table: line %d: unknown form %s\n", number, c.form.c_str());
      return false;
    }
    std::string text;
    // The count is tested before the extraction, otherwise the loop would swallow the first result
    // column as an operand.
    for (std::size_t i = 0; i < count->second && fields >> text; ++i) c.operands.push_back(std::strtof(text.c_str(), nullptr));
    if (c.operands.size() != count->second || !(fields >> c.result64 >> c.result113)) {
      std::fprintf(stderr, "check_table: line %d: expected %zu operands and two results\n", number, count->second);
      return false;
    }
    c.result64 = Canonical(c.form, c.result64);
    c.result113 = Canonical(c.form, c.result113);
    cases.push_back(c);
  }
  return true;
}

}  // namespace
}  // namespace vgademo

int main(int argc, char** argv) {
  using namespace vgademo;
  std::vector<Case> cases;
  // Read reports its own failures, so the usage text is only for a wrong argument count.
  if (argc != 2 || !Read(argv[1], cases)) {
    if (argc != 2) std::fprintf(stderr, "usage: check_table hard_cases.txt\n");
    return 1;
  }
  constexpr int kLongDoubleBits = LDBL_MANT_DIG;
  int extWrong = 0, modelWrong = 0, longDoubleWrong = 0;
  for (const Case& c : cases) {
    const std::string program = Evaluate<ext>(c), software = Evaluate<SoftExtended>(c), plain = Evaluate<long double>(c);
    if (program != c.result64 || software != c.result64) {
      std::fprintf(stderr, "line %d (%s): ext gives %s, the software form %s, the table %s\n", c.line, c.form.c_str(),
                   program.c_str(), software.c_str(), c.result64.c_str());
      ++extWrong;
    }
    // The table has columns for these two significand widths only; with another, such as 53 bits,
    // plain long double is counted below but cannot fail the run.
    if (kLongDoubleBits == 64 || kLongDoubleBits == 113) {
      const std::string& own = kLongDoubleBits == 64 ? c.result64 : c.result113;
      if (plain != own) {
        std::fprintf(stderr, "line %d (%s): long double gives %s, the table's %d-bit column %s\n", c.line,
                     c.form.c_str(), plain.c_str(), kLongDoubleBits, own.c_str());
        ++modelWrong;
      }
    }
    // Measured against the 64-bit column whatever the target's format, for the summary alone; it
    // does not affect the exit status.
    if (plain != c.result64) ++longDoubleWrong;
  }
  std::printf("%zu hard cases: ext wrong on %d; a plain %d-bit long double wrong on %d%s\n", cases.size(), extWrong,
              kLongDoubleBits, longDoubleWrong, modelWrong != 0 ? ", and unlike its own column of the table" : "");
  return extWrong == 0 && modelWrong == 0 ? 0 : 1;
}
