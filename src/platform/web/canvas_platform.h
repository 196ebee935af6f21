#pragma once
// The page's picture, in front of the platform that gives the keys and the
// clock (the page's own input, or the headless platform for the
// deterministic run): the screen on a <canvas>, sharp and at 4:3 with a black
// border by the window's scale rule; the drawing paced by the window's cost
// model (pacer.h), waiting by giving the browser its turn and shown once per
// animation frame; the fault screen.
#include <emscripten/html5.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/common/live_keys.h"
#include "platform/common/pacer.h"
#include "platform/common/picture.h"
#include "services/forwarding_platform.h"

namespace vgademo {

class CanvasPlatform final : public ForwardingPlatform, private PaceHost {
 public:
  // At `speed` times the classic pace (nullopt: unpaced). `keys`: the live
  // keys, whose Escape on its way to a poll stops the drawing from being
  // held back or shown; nullptr where the keys are scripted.
  CanvasPlatform(Platform& input, std::optional<double> speed, PictureScale scale, const LiveKeys* keys);
  CanvasPlatform(const CanvasPlatform&) = delete;
  CanvasPlatform& operator=(const CanvasPlatform&) = delete;

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void AfterPoll(std::uint64_t pollNumber) override;
  void ShowFault(const Screen& screen, std::string_view message) override;
  // The canvas keeps the last picture.
  void RestoreStartMode() override;

  // A playback's pace, as the window's (window_platform.h): holds the
  // drawing until `deadline` of std::chrono::steady_clock, giving the
  // browser its turn; and the user's pace from the hand-over on.
  void HoldUntil(std::int64_t deadline);
  void PaceAt(std::optional<double> speed);

  // The effect that runs, which the page tells the host page when it shows.
  void FollowEffect(std::function<int()> effect) { effect_ = std::move(effect); }

 private:
  Nanos Now() override;
  void SleepUntil(Nanos deadline) override;
  void Present() override;
  void PumpEvents() override {}  // events come in while the page waits

  // Tells the page of the effect that the canvas now shows, when it changed.
  void TellEffect();
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* event, void* self);
  void Place();
  bool EscapeWaiting() const { return keys_ != nullptr && keys_->EscapeWaiting(); }
  // The damage since the last call into picture_, in the canvas's byte
  // order; the rectangle to put, none when nothing changed.
  std::vector<PixelRect> Convert(const Screen& screen);

  PictureScale scale_;
  const LiveKeys* keys_;
  Pacer pacer_;
  const Screen* screen_ = nullptr;  // the services' screen, known from the first request
  Damage damage_;                   // since the picture was last put
  std::vector<std::uint32_t> picture_;
  std::function<int()> effect_;
  int shownEffect_ = 0;  // the effect the page was last told of; 0 for none
};

}  // namespace vgademo
