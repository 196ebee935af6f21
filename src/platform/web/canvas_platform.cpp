#include "platform/web/canvas_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/common/fault_screen.h"
#include "platform/web/page.h"

namespace vgademo {
namespace {

// The canvas is not told the display's refresh: presents wait for the
// animation frame, which the pacer then follows (it aims each present just
// before the next refresh).
constexpr Nanos kFramePeriod = 1'000'000'000 / 60;

// No attribute: marks the rows of the picture that show no row of the screen.
constexpr std::uint8_t kNotShown = 0xFF;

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
  // Nothing shown yet: the first frame puts every row.
  shown_.pixels.fill(kNotShown);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnResize);
  Place();
}

void CanvasPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  if (pixels != 0 || request == Request::PaletteChange) screenChanged_ = true;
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
  Rows rows{0, 0};
  if (screenChanged_ && screen_ != nullptr) rows = Convert(*screen_);
  screenChanged_ = false;
  TellEffect();
  // A frame with nothing new to show is waited for all the same: unpaced
  // drawing gives the browser its turn nowhere else.
  page::PutPictureAtNextFrame(picture_.data(), rows.first, rows.end);
}

CanvasPlatform::Rows CanvasPlatform::Convert(const Screen& screen) {
  // Between two frames the drawing at classic speed touches a few rows:
  // only those are converted and put on the canvas.
  const bool allRows = screen.palette != shown_.palette;
  shown_.palette = screen.palette;
  const auto colours = CanvasColours(screen.palette);
  Rows rows{kScreenHeight, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* row = screen.pixels.data() + start;
    if (!allRows && std::memcmp(row, shown_.pixels.data() + start, kScreenWidth) == 0) continue;
    std::memcpy(shown_.pixels.data() + start, row, kScreenWidth);
    for (int x = 0; x < kScreenWidth; ++x) picture_[start + static_cast<std::size_t>(x)] = colours[row[x] & 0x0F];
    rows = {std::min(rows.first, y), y + 1};
  }
  return rows;
}

void CanvasPlatform::ShowFault(const Screen& screen, std::string_view message) {
  Convert(screen);
  // The text's rows are no longer the screen's.
  const int textEnd = DrawFaultText(message, picture_.data(), kScreenWidth);
  std::fill_n(shown_.pixels.begin(), static_cast<std::size_t>(textEnd) * kScreenWidth, kNotShown);
  page::PutPicture(picture_.data(), 0, kScreenHeight);
  screenChanged_ = false;
  // The input writes the message and waits for a key where there is a user.
  ForwardingPlatform::ShowFault(screen, message);
}

void CanvasPlatform::RestoreStartMode() {
  ForwardingPlatform::RestoreStartMode();
  if (screenChanged_ && screen_ != nullptr) {
    const Rows rows = Convert(*screen_);
    if (rows.first < rows.end) page::PutPicture(picture_.data(), rows.first, rows.end);
    screenChanged_ = false;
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
