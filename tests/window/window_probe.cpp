// The program in its real window, as vgademo runs it, with two things the
// window tests need and the program must not offer its users: every key a
// poll returns is written to standard output ("key 97", "key 0 59"), and
// --fault-at-poll N makes a drawing request outside its service's domain at
// poll N, so that the real fault screen shows.
//
//   vgademo_window_probe [--fault-at-poll N] [--window] [--speed X|max]
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/sdl/sdl_platform.h"
#include "sequencer/sequencer.h"
#include "services/forwarding_platform.h"

namespace vgademo {
namespace {

// The window, with the keys written out and the fault made on the way.
class ProbePlatform final : public ForwardingPlatform {
 public:
  ProbePlatform(SdlPlatform& window, std::optional<std::uint64_t> faultAt)
      : ForwardingPlatform(window), faultAt_(faultAt) {}
  void Attach(Services& services) { services_ = &services; }

  void AfterPoll(std::uint64_t pollNumber) override {
    if (const std::string& key = services_->latestPoll(); !key.empty()) {
      std::printf("key");
      for (const char c : key) std::printf(" %d", static_cast<unsigned char>(c));
      std::printf("\n");
      std::fflush(stdout);
    }
    if (pollNumber == faultAt_) services_->DrawCircle(320, 240, -1);  // a negative radius
    ForwardingPlatform::AfterPoll(pollNumber);
  }

 private:
  std::optional<std::uint64_t> faultAt_;
  Services* services_ = nullptr;
};

}  // namespace
}  // namespace vgademo

int main(int argc, char** argv) {
  using namespace vgademo;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::uint64_t> faultAt;
  if (args.size() >= 2 && args[0] == "--fault-at-poll") {
    std::uint64_t poll = 0;
    const auto [end, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), poll);
    if (ec != std::errc() || end != args[1].data() + args[1].size() || poll == 0) {
      std::fprintf(stderr, "vgademo_window_probe: --fault-at-poll needs a poll number\n");
      return 2;
    }
    faultAt = poll;
    args.erase(args.begin(), args.begin() + 2);
  }
  std::string error;
  const auto line = ParseCommandLine(args, error);
  if (!line || line->headless) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", line ? "the probe needs the window" : error.c_str());
    return 2;
  }
  int status = 0;
  const auto window = SdlPlatform::Open(line->windowOptions, error, status);
  if (!window) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", error.c_str());
    return status;
  }
  ProbePlatform probe(*window, faultAt);
  Services services(probe);
  probe.Attach(services);
  Program program(services);
  const RunOutcome outcome = RunProgram(program, probe);
  return outcome.status;
}
