#pragma once
// The page's own input, for the run the user watches and plays: keys from
// the page translated as the window translates them, the local time of day
// in PC timer ticks, and the fault prompt answered by a key. The canvas
// (canvas_platform.h) stands in front of it.
#include <emscripten/html5.h>

#include "platform/common/live_keys.h"
#include "platform/common/pc_clock.h"
#include "platform/web/dom_keys.h"
#include "services/platform.h"

namespace vgademo {

class PageInput final : public Platform {
 public:
  // Takes the page's keys from now on.
  PageInput();
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  const LiveKeys& keys() const { return keys_; }

  void AfterRequest(const Screen&, Request, std::uint32_t) override {}
  void FillTypeAhead(TypeAhead& typeAhead) override { keys_.FillTypeAhead(typeAhead); }
  void AfterPoll(std::uint64_t) override {}
  std::int32_t TimeOfDayHundredths() override { return TickHundredths(clock_.MicrosSinceMidnight()); }
  // Waits for a key.
  void ShowFault(const Screen& screen, std::string_view message) override;
  // Keys go back to the browser.
  void RestoreStartMode() override;

  // The page's taps and control bar: Next enters a space, as the space bar
  // does, End an Escape.
  void Next();
  void End();

 private:
  void Press(const DomKeyEvent& event, bool repeat);
  static EM_BOOL OnKeyDown(int type, const EmscriptenKeyboardEvent* event, void* self);

  bool listening_ = true;     // to the page's keys
  bool awaitingKey_ = false;  // the fault screen waits for a key
  LiveKeys keys_;
  LocalClock clock_;
};

}  // namespace vgademo
