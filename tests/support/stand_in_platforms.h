#pragma once
// Platforms that tests, fuzz targets and benchmarks put in a real one's place.
#include "services/platform.h"

namespace vgademo::testing {

// Does nothing and never ends the run: the services alone, with the clock at
// midnight.
class QuietPlatform : public Platform {
 public:
  void AfterRequest(const Screen&, Request, std::uint32_t) override {}
  void FillTypeAhead(TypeAhead&) override {}
  void AfterPoll(std::uint64_t) override {}
  std::int32_t TimeOfDayHundredths() override { return 0; }
  void ShowFault(const Screen&, std::string_view) override {}
  void RestoreStartMode() override {}
};

// Hands every call to another platform; a subclass changes the calls it needs.
class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override {
    inner_.AfterRequest(screen, request, pixels);
  }
  void FillTypeAhead(TypeAhead& typeAhead) override { inner_.FillTypeAhead(typeAhead); }
  void AfterPoll(std::uint64_t pollNumber) override { inner_.AfterPoll(pollNumber); }
  std::int32_t TimeOfDayHundredths() override { return inner_.TimeOfDayHundredths(); }
  void ShowFault(const Screen& screen, std::string_view message) override { inner_.ShowFault(screen, message); }
  void RestoreStartMode() override { inner_.RestoreStartMode(); }

 protected:
  Platform& inner_;
};

}  // namespace vgademo::testing
