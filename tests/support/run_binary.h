#pragma once
// Runs the built program as a user would and reads its report.
#include <optional>
#include <string>
#include <vector>

namespace vgademo::testing {

// The status of a run killed because it did not end in time.
inline constexpr int kTimedOut = -2;

struct BinaryResult {
  int status;  // exit status, 128 + signal number, or kTimedOut
  std::string out;
  std::string err;
};

// Runs the vgademo binary with these arguments, no shell in between; a run
// still going after two minutes is killed.
BinaryResult RunVgademo(const std::vector<std::string>& args);

// A number from a report: a top-level field ("effect", "polls", "rnd_state")
// or a cell ("cellE"). Nullopt when it is missing.
std::optional<double> ReportNumber(const std::string& report, const std::string& field);
// The codes of "last_key".
std::vector<int> ReportLastKey(const std::string& report);

}  // namespace vgademo::testing
