// The benchmarks' entry: Google Benchmark's own flags, and the ratios and
// goals printed after its table.
#include <benchmark/benchmark.h>

#include "goal_reporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vgademo::bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
