#pragma once
// A platform in front of another: a recording, or a test's probe, sees every
// call and passes it on.
#include "services/platform.h"

namespace vgademo {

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

}  // namespace vgademo
