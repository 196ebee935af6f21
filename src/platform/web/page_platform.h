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
#include <optional>
#include <vector>

#include "platform/common/pacer.h"
#include "platform/common/pc_clock.h"
#include "platform/common/pc_keyboard.h"
#include "platform/headless/headless_platform.h"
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

 private:
  PagePlatform(std::optional<double> speed, std::optional<HeadlessOptions> script, PictureScale scale);

  Nanos Now() override;
  void SleepUntil(Nanos deadline) override;
  void Present() override;
  void PumpEvents() override {}  // events come in while the page waits

  static EM_BOOL OnKeyDown(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* event, void* self);
  void Place();
  bool EscapeWaiting() const { return escapeQueued_ || translator_.escapeEntered(); }
  // The damage since the last call into picture_, in the canvas's byte
  // order; the rectangles it covers.
  std::vector<PixelRect> Convert(const Screen& screen);

  std::optional<HeadlessPlatform> script_;
  PictureScale scale_;
  Pacer pacer_;
  const Screen* screen_ = nullptr;  // the services' screen, known from the first request
  Damage damage_;                   // since the picture was last put
  std::vector<std::uint32_t> picture_;

  bool listening_ = false;  // to the page's keys
  bool awaitingKey_ = false;  // the fault screen waits for a key
  TypeAhead pending_;  // keys taken in since the last poll
  KeyTranslator translator_{pending_};
  bool escapeQueued_ = false;  // in the program's buffer: a poll will take it
  LocalClock clock_;
};

}  // namespace vgademo
