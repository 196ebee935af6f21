#pragma once
// What the window probes (tests/window/, tests/windows/) put in front of
// the real window: every key a poll returns written to standard output
// ("key 97", "key 0 59"), a drawing request outside its service's domain at
// poll faultAt, so that the real fault screen shows, and, once freezeNow
// says so at a poll, the screen's attributes and palette written to
// freezeTo (640x480 bytes, then 16 times red, green, blue) and the drawing
// stopped there: the program goes on polling, so that the window shows that
// screen until the run ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "services/forwarding_platform.h"
#include "services/services.h"

namespace vgademo::testing {

class ProbePlatform final : public ForwardingPlatform {
 public:
  ProbePlatform(Platform& window, std::optional<std::uint64_t> faultAt, std::function<bool(std::uint64_t)> freezeNow,
                std::string freezeTo)
      : ForwardingPlatform(window), faultAt_(faultAt), freezeNow_(std::move(freezeNow)), freezeTo_(std::move(freezeTo)) {}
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
    if (!freezeTo_.empty() && freezeNow_ && freezeNow_(pollNumber)) Freeze(pollNumber);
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

  std::optional<std::uint64_t> faultAt_;
  std::function<bool(std::uint64_t)> freezeNow_;
  std::string freezeTo_;
  Services* services_ = nullptr;
};

}  // namespace vgademo::testing
