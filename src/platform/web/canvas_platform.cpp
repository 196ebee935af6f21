#include "platform/web/canvas_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "platform/common/fault_screen.h"
#include "platform/web/page.h"

namespace vgademo {
namespace {

// The canvas is not told the display's refresh: presents wait for the
// animation frame, which the pacer then follows (it aims each present just
// before the next refresh).
constexpr Nanos kFramePeriod = 1'000'000'000 / 60;

// The canvas takes R, G, B, A in memory: a little-endian 0xAABBGGRR.
std::array<std::uint32_t, kAttributeCount> CanvasColours(const Palette& palette) {
  std::array<std::uint32_t, kAttributeCount> colours = ArgbColours(palette);
  for (std::uint32_t& c : colours) c = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
  return colours;
}

}  // namespace

CanvasPlatform::CanvasPlatform(Platform& input, std::optional<double> speed, PictureScale scale, const LiveKeys* keys)
    : ForwardingPlatform(input),
      scale_(scale),
      keys_(keys),
      pacer_(speed, kFramePeriod, true, Now()),
      picture_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u) {
  // Nothing shown yet: the first frame puts the whole picture.
  damage_.AddAll();
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnResize);
  Place();
}

void CanvasPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  damage_.Add(screen.damage);
  ForwardingPlatform::AfterRequest(screen, request, pixels);
  if (pacer_.Charge(request, pixels)) pacer_.Check(*this);
}

void CanvasPlatform::AfterPoll(std::uint64_t pollNumber) {
  ForwardingPlatform::AfterPoll(pollNumber);
  if (pacer_.ChargePoll()) pacer_.Check(*this);
}

void CanvasPlatform::HoldUntil(std::int64_t deadline) {
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  SleepUntil(Now() + (deadline - now));
  pacer_.Check(*this);
}

void CanvasPlatform::PaceAt(std::optional<double> speed) { pacer_ = Pacer(speed, kFramePeriod, true, Now()); }

Nanos CanvasPlatform::Now() { return static_cast<Nanos>(emscripten_get_now() * 1e6); }

void CanvasPlatform::SleepUntil(Nanos deadline) {
  for (Nanos now = Now(); now < deadline && !EscapeWaiting(); now = Now()) {
    page::Sleep(static_cast<int>((deadline - now + 999'999) / 1'000'000));
  }
}

void CanvasPlatform::Present() {
  if (EscapeWaiting()) return;
  const std::vector<PixelRect> rects = screen_ != nullptr ? Convert(*screen_) : std::vector<PixelRect>{};
  TellEffect();
  // A frame with nothing new to show is waited for all the same: unpaced
  // drawing gives the browser its turn nowhere else.
  page::PutPictureAtNextFrame(picture_.data(), rects);
}

std::vector<PixelRect> CanvasPlatform::Convert(const Screen& screen) {
  // Between two frames the drawing at classic speed changes a few small
  // parts of the screen: only those are converted. Each rectangle put is a
  // call of the canvas's, dearer than its pixels: the one that holds them
  // all is put, the rest of it as it already stands.
  if (damage_.empty()) return {};
  const auto colours = CanvasColours(screen.palette);
  for (const PixelRect& rect : damage_.Rects()) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(rect.x);
      for (std::size_t x = start; x < start + static_cast<std::size_t>(rect.width); ++x) {
        picture_[x] = colours[screen.pixels[x] & 0x0F];
      }
    }
  }
  const PixelRect bounds = damage_.Bounds();
  damage_.Clear();
  return {bounds};
}

void CanvasPlatform::ShowFault(const Screen& screen, std::string_view message) {
  damage_.AddAll();
  Convert(screen);
  // The text stays on the canvas: nothing is drawn after a fault.
  DrawFaultText(message, picture_.data(), kScreenWidth);
  page::PutPicture(picture_.data(), {{0, 0, kScreenWidth, kScreenHeight}});
  // The input writes the message and waits for a key where there is a user.
  ForwardingPlatform::ShowFault(screen, message);
}

void CanvasPlatform::RestoreStartMode() {
  ForwardingPlatform::RestoreStartMode();
  if (screen_ != nullptr) {
    if (const std::vector<PixelRect> rects = Convert(*screen_); !rects.empty()) page::PutPicture(picture_.data(), rects);
  }
  TellEffect();
}

void CanvasPlatform::TellEffect() {
  if (effect_ && effect_() != shownEffect_) {
    shownEffect_ = effect_();
    page::ShowEffect(shownEffect_);
  }
}

EM_BOOL CanvasPlatform::OnResize(int, const EmscriptenUiEvent*, void* self) {
  static_cast<CanvasPlatform*>(self)->Place();
  return EM_FALSE;
}

void CanvasPlatform::Place() {
  const page::Viewport viewport = page::ReadViewport();
  const PictureRect place = FitPicture(viewport.width, viewport.height, scale_);
  page::PlaceCanvas(place, NearestStepScale(place.width, kScreenWidth), NearestStepScale(place.height, kScreenHeight),
                    viewport.ratio);
}

}  // namespace vgademo
