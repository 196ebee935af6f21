// The Windows program in its real window, with what the wine tests need and
// the program must not offer its users: every key a poll returns is written
// to standard output ("key 97", "key 0 59"); --fault-at-poll N makes a
// drawing request outside its service's domain at poll N, so that the real
// fault screen shows; --freeze-at-poll N PATH stops the drawing at poll N,
// writes the screen's attributes and palette to PATH (640x480 bytes, then
// 16 times red, green, blue) and goes on polling, drawing nothing more, so
// that the window shows that screen until the run ends.
//
//   vgademo_window_probe.exe [--fault-at-poll N] [--freeze-at-poll N PATH] [window options]
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/win32/win32_platform.h"
#include "sequencer/sequencer.h"
#include "services/forwarding_platform.h"
#include "services/numbers.h"

namespace vgademo {
namespace {

class ProbePlatform final : public ForwardingPlatform {
 public:
  ProbePlatform(Win32Platform& window, std::optional<std::uint64_t> faultAt, std::optional<std::uint64_t> freezeAt,
                std::string freezeTo)
      : ForwardingPlatform(window), faultAt_(faultAt), freezeAt_(freezeAt), freezeTo_(std::move(freezeTo)) {}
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
    if (pollNumber == freezeAt_) Freeze(pollNumber);
  }

 private:
  [[noreturn]] void Freeze(std::uint64_t pollNumber) {
    const Screen& screen = services_->screen();
    const std::string part = freezeTo_ + ".part";
    {
      std::ofstream out(part, std::ios::binary);
      out.write(reinterpret_cast<const char*>(screen.pixels.data()), static_cast<std::streamsize>(screen.pixels.size()));
      for (const Rgb6& c : screen.palette) out << c.red << c.green << c.blue;
    }
    std::filesystem::rename(part, freezeTo_);
    for (;;) ForwardingPlatform::AfterPoll(++pollNumber);
  }

  std::optional<std::uint64_t> faultAt_, freezeAt_;
  std::string freezeTo_;
  Services* services_ = nullptr;
};

std::optional<std::uint64_t> PollNumber(const std::string& text) {
  std::uint64_t poll = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), poll);
  if (ec != std::errc() || end != text.data() + text.size() || poll == 0) return std::nullopt;
  return poll;
}

}  // namespace
}  // namespace vgademo

int main(int argc, char** argv) {
  using namespace vgademo;
  UseExtendedPrecision();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::uint64_t> faultAt, freezeAt;
  std::string freezeTo;
  if (args.size() >= 2 && args[0] == "--fault-at-poll") {
    if (!(faultAt = PollNumber(args[1]))) return 2;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() >= 3 && args[0] == "--freeze-at-poll") {
    if (!(freezeAt = PollNumber(args[1]))) return 2;
    freezeTo = args[2];
    args.erase(args.begin(), args.begin() + 3);
  }
  std::string error;
  const auto line = ParseCommandLine(args, error);
  if (!line || line->headless) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", line ? "the probe needs the window" : error.c_str());
    return 2;
  }
  int status = 0;
  const auto window = Win32Platform::Open(line->windowOptions, {}, error, status);
  if (!window) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", error.c_str());
    return status;
  }
  ProbePlatform probe(*window, faultAt, freezeAt, freezeTo);
  Services services(probe);
  probe.Attach(services);
  Program program(services);
  return RunProgram(program, probe).status;
}
