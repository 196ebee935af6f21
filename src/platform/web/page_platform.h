#pragma once
// The page's platform: the screen on a <canvas>, sharp and at 4:3 with a
// black border by the window's scale rule; the drawing paced by the window's
// cost model (pacer.h), waiting by giving the browser its turn and shown once
// per animation frame; keys from the page translated as the window translates
// them; the local time of day in PC timer ticks; the fault screen.
//
// Or the deterministic run: the headless platform's scripted keys, virtual
// clock and end, unpaced, shown as it goes.
#include <emscripten/html5.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/common/pacer.h"
#include "platform/common/pc_clock.h"
#include "platform/common/pc_keyboard.h"
#include "platform/headless/headless_platform.h"
#include "platform/web/dom_keys.h"
#include "platform/common/picture.h"
#include "services/platform.h"

namespace vgademo {

class PagePlatform final : public Platform, private PaceHost {
 public:
  // The run the user watches and plays, at `speed` times the classic pace
  // (nullopt: unpaced).
  PagePlatform(std::optional<double> speed, PictureScale scale);
  // The deterministic run that `script` describes.
  PagePlatform(const HeadlessOptions& script, PictureScale scale);
  PagePlatform(const PagePlatform&) = delete;
  PagePlatform& operator=(const PagePlatform&) = delete;

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void FillTypeAhead(TypeAhead& typeAhead) override;
  void AfterPoll(std::uint64_t pollNumber) override;
  std::int32_t TimeOfDayHundredths() override;
  void ShowFault(const Screen& screen, std::string_view message) override;
  // Keys go back to the browser; the canvas keeps the last picture.
  void RestoreStartMode() override;

  // The page's controls and a tap: Next enters a space, as the space bar
  // does, End an Escape.
  void Next();
  void End();
  // The effect that runs, which the page tells the host page when it shows.
  void FollowEffect(std::function<int()> effect) { effect_ = std::move(effect); }

 private:
  PagePlatform(std::optional<double> speed, std::optional<HeadlessOptions> script, PictureScale scale);

  Nanos Now() override;
  void SleepUntil(Nanos deadline) override;
  void Present() override;
  void PumpEvents() override {}  // events come in while the page waits

  void Press(const DomKeyEvent& event, bool repeat);
  static EM_BOOL OnKeyDown(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* event, void* self);
  void Place();
  bool EscapeWaiting() const { return escapeQueued_ || translator_.escapeEntered(); }
  // The rows of the screen that changed since the last call into picture_,
  // in the canvas's byte order: the band [first, end) that holds them.
  struct Rows {
    int first, end;
  };
  Rows Convert(const Screen& screen);

  std::optional<HeadlessPlatform> script_;
  PictureScale scale_;
  Pacer pacer_;
  const Screen* screen_ = nullptr;  // the services' screen, known from the first request
  bool screenChanged_ = false;      // since the picture was last put
  std::vector<std::uint32_t> picture_;
  Screen shown_;  // what picture_ shows

  bool listening_ = false;  // to the page's keys
  bool awaitingKey_ = false;  // the fault screen waits for a key
  TypeAhead pending_;  // keys taken in since the last poll
  KeyTranslator translator_{pending_};
  bool escapeQueued_ = false;  // in the program's buffer: a poll will take it
  LocalClock clock_;
  std::function<int()> effect_;
  int shownEffect_ = 0;  // the effect the page was last told of; 0 for none
};

}  // namespace vgademo
