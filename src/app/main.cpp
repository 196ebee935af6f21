// vgademo: the command line, the platform it selects, and the end of the run.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/report.h"
#include "app/screenshot.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "sequencer/sequencer.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kNoDisplayStatus = 3;
constexpr int kOutputStatus = 4;

// Writes what the command line asked for at the end of a run; the exit status.
int Finish(const vgademo::CommandLine& line, const vgademo::Program& program, const vgademo::RunOutcome& outcome,
           int status) {
  std::string error;
  if (line.screenshotPath && !vgademo::WriteScreenshot(program.stage.services.screen(), *line.screenshotPath, error)) {
    std::fprintf(stderr, "vgademo: cannot write screenshot %s: %s\n", line.screenshotPath->c_str(), error.c_str());
    if (status == 0) status = kOutputStatus;
  }
  if (line.report) std::printf("%s\n", vgademo::FormatReport(program, outcome).c_str());
  return status;
}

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
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (line->version) {
    std::printf("vgademo %s\n", VGADEMO_VERSION);
    return 0;
  }

  if (line->headless) {
    HeadlessPlatform platform(line->headlessOptions);
    Services services(platform);
    Program program(services);
    const RunOutcome outcome = RunProgram(program, platform);
    return Finish(*line, program, outcome, outcome.status);
  }

  const auto window = SdlPlatform::Open(line->windowOptions, error);
  if (!window) {
    std::fprintf(stderr, "vgademo: %s\n", error.c_str());
    return kNoDisplayStatus;
  }
  Services services(*window);
  Program program(services);
  const RunOutcome outcome = RunProgram(program, *window);
  return Finish(*line, program, outcome, outcome.status);
}
