#pragma once
// Runs the built program as a user would and reads its report.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vgademo::testing {

// The status of a run killed because it did not end in time.
inline constexpr int kTimedOut = -2;

struct BinaryResult {
  int status;  // exit status, 128 + signal number, or kTimedOut
  std::string out;
  std::string err;
};

// Where the run's standard output goes.
enum class Output { Captured, Closed, Full, ReaderGone };

// What a run meets besides its arguments.
struct RunConditions {
  Output output = Output::Captured;
  std::optional<rlim_t> stackBytes;  // a stack limit
  int signal = 0;                    // sent once, signalAfter into the run
  std::chrono::milliseconds signalAfter{0};
  std::string preload;               // a library loaded before the program's own (LD_PRELOAD)
  std::optional<std::pair<uid_t, gid_t>> user;  // run as this user and group (the test runs as root)
};

// A folder of this test process's own, ending in '/': tests that run side by
// side (ctest -j, or two checkouts on one machine) never share a file.
const std::string& ScratchDir();

// A file's bytes; empty when it cannot be read.
std::string ReadAll(const std::string& path);

// Runs the vgademo binary with these arguments, no shell in between; a run
// still going after two minutes is killed.
BinaryResult RunVgademo(const std::vector<std::string>& args, const RunConditions& conditions = {});

// A number from a report: a top-level field ("effect", "polls", "rnd_state")
// or a cell ("cellE"). Nullopt when it is missing.
std::optional<double> ReportNumber(const std::string& report, const std::string& field);
// The codes of "last_key".
std::vector<int> ReportLastKey(const std::string& report);

}  // namespace vgademo::testing
