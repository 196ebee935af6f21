#pragma once
// Prints Google Benchmark's usual table, then every figure of the run as a
// ratio to the peers and limits measured beside it, then each goal met or
// missed.
//
// Benchmarks are named "Class/contender". Every contender of a class does the
// same work per iteration, so the ratio of their times per iteration is the
// ratio of their speeds. Contenders named "vgademo..." are this program's;
// the rest are peers (other libraries) and limits (memset, memcpy).
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vgademo::bench {

// The sizes of the cost against size (classes Scale<shape><size>), in pixels.
inline constexpr int kScalingSizes[] = {1, 4, 16, 64, 256, 640};

struct Figure {
  double seconds = 0;     // real time per iteration: the median when repeated
  double cpuSeconds = 0;  // CPU time per iteration, likewise
  std::map<std::string, double> counters;
};

class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  const Figure* Find(const std::string& name) const;
  void PrintRatios() const;
  void PrintProgram() const;
  void PrintScaling() const;
  void PrintGoals() const;

  std::map<std::string, Figure> figures_;
  std::vector<std::string> order_;  // names as first reported
};

}  // namespace vgademo::bench
