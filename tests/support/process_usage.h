#pragma once
// What other processes use, as they use it themselves: peak memory, CPU
// time and wake-ups.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vgademo::testing {

// Runs the command to its end (standard output to /dev/null) and gives its
// peak resident memory in MB; nullopt when it could not run or did not exit
// with status 0. A process started straight from this one would report this
// one's high-water mark as its own, which exec keeps: a shell starts it and
// leaves it to this process to wait for.
std::optional<double> PeakMegabytesOfRun(const std::vector<std::string>& command);

// A running process so far, from /proc: the CPU time of all its threads,
// their voluntary context switches (each a sleep they woke from), and its
// peak resident memory since it started its program.
struct UsageSoFar {
  double cpuSeconds;
  std::uint64_t wakeups;
  double peakMegabytes;
};
std::optional<UsageSoFar> UsageOf(pid_t pid);

}  // namespace vgademo::testing
