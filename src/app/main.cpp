// vgademo: the command line, the platform it selects, and the end of the run.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/report.h"
#include "app/screenshot.h"
#include "platform/headless/headless_platform.h"
#include "sequencer/sequencer.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kOutputStatus = 4;

}  // namespace

int main(int argc, char** argv) {
  using namespace vgademo;
  std::string error;
  const auto line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "vgademo: %s\n", error.c_str());
    return kUsageStatus;
  }
  if (line->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line->version) {
    std::printf("vgademo %s\n", VGADEMO_VERSION);
    return 0;
  }
  if (!line->headless) {
    std::fprintf(stderr, "vgademo: this build has no window yet; run it with --headless (see --help)\n");
    return kUsageStatus;
  }

  HeadlessPlatform platform(line->headlessOptions);
  Services services(platform);
  Program program(services);
  const RunOutcome outcome = RunProgram(program, platform);

  int status = outcome.status;
  if (line->screenshotPath && !WriteScreenshot(services.screen(), *line->screenshotPath, error)) {
    std::fprintf(stderr, "vgademo: cannot write screenshot %s: %s\n", line->screenshotPath->c_str(), error.c_str());
    if (status == 0) status = kOutputStatus;
  }
  if (line->report) std::printf("%s\n", FormatReport(program, outcome).c_str());
  return status;
}
