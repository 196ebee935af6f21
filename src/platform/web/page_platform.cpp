#include "platform/web/page_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/web/dom_keys.h"
#include "platform/web/page.h"
#include "services/numbers.h"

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

PagePlatform::PagePlatform(std::optional<double> speed, PictureScale scale) : PagePlatform(speed, std::nullopt, scale) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyDown);
  listening_ = true;
}

PagePlatform::PagePlatform(const HeadlessOptions& script, PictureScale scale)
    : PagePlatform(std::nullopt, script, scale) {}

PagePlatform::PagePlatform(std::optional<double> speed, std::optional<HeadlessOptions> script, PictureScale scale)
    : scale_(scale),
      pacer_(speed, kFramePeriod, true, Now()),
      picture_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u) {
  if (script) script_.emplace(std::move(*script));
  // Nothing shown yet: the first frame puts the whole picture.
  damage_.AddAll();
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnResize);
  Place();
}

void PagePlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  damage_.Add(screen.damage);
  if (script_) script_->AfterRequest(screen, request, pixels);
  if (pacer_.Charge(request, pixels)) pacer_.Check(*this);
}

void PagePlatform::FillTypeAhead(TypeAhead& typeAhead) {
  if (script_) return script_->FillTypeAhead(typeAhead);
  // Keys wait here only while no poll runs, so the full buffer drops them
  // just as it would have when they came.
  while (const auto key = pending_.Pop()) {
    if (typeAhead.Push(*key) && key->character == kEscapeCode) escapeQueued_ = true;
  }
  translator_.ForgetEscape();
}

void PagePlatform::AfterPoll(std::uint64_t pollNumber) {
  if (script_) script_->AfterPoll(pollNumber);
  if (pacer_.ChargePoll()) pacer_.Check(*this);
}

std::int32_t PagePlatform::TimeOfDayHundredths() {
  return script_ ? script_->TimeOfDayHundredths() : TickHundredths(clock_.MicrosSinceMidnight());
}

Nanos PagePlatform::Now() { return static_cast<Nanos>(emscripten_get_now() * 1e6); }

void PagePlatform::SleepUntil(Nanos deadline) {
  for (Nanos now = Now(); now < deadline && !EscapeWaiting(); now = Now()) {
    page::Sleep(static_cast<int>((deadline - now + 999'999) / 1'000'000));
  }
}

void PagePlatform::Present() {
  if (EscapeWaiting()) return;
  const std::vector<PixelRect> rects = screen_ != nullptr ? Convert(*screen_) : std::vector<PixelRect>{};
  // A frame with nothing new to show is waited for all the same: unpaced
  // drawing gives the browser its turn nowhere else.
  page::PutPictureAtNextFrame(picture_.data(), rects);
}

std::vector<PixelRect> PagePlatform::Convert(const Screen& screen) {
  // Between two frames the drawing at classic speed changes a few small
  // parts of the screen: only those are converted and put on the canvas.
  const auto colours = CanvasColours(screen.palette);
  std::vector<PixelRect> rects = damage_.Rects();
  damage_.Clear();
  for (const PixelRect& rect : rects) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(rect.x);
      for (std::size_t x = start; x < start + static_cast<std::size_t>(rect.width); ++x) {
        picture_[x] = colours[screen.pixels[x] & 0x0F];
      }
    }
  }
  return rects;
}

void PagePlatform::ShowFault(const Screen& screen, std::string_view message) {
  std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(kReturnPrompt.size()), kReturnPrompt.data());
  damage_.AddAll();
  Convert(screen);
  // White and black are the same bytes in either order. The text stays on
  // the canvas: nothing is drawn after a fault.
  DrawTextRows(GridLines({message, kReturnPrompt}), picture_.data(), kScreenWidth);
  page::PutPicture(picture_.data(), {{0, 0, kScreenWidth, kScreenHeight}});
  if (!listening_) return;  // nobody is there to press a key
  // Keys typed before the fault do not answer the prompt.
  awaitingKey_ = true;
  while (awaitingKey_) page::AwaitWake();
}

void PagePlatform::RestoreStartMode() {
  if (listening_) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  listening_ = false;
  if (screen_ != nullptr) {
    if (const std::vector<PixelRect> rects = Convert(*screen_); !rects.empty()) page::PutPicture(picture_.data(), rects);
  }
}

EM_BOOL PagePlatform::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  auto& platform = *static_cast<PagePlatform*>(self);
  // The system's own combinations stay the browser's.
  if (event->metaKey) return EM_FALSE;
  const KeyPress press = DomKeyPress({event->code, event->key, event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0});
  if (IsModifierKey(press.usage)) return EM_FALSE;
  if (platform.awaitingKey_) {
    if (!event->repeat) {
      platform.awaitingKey_ = false;
      page::Wake();
    }
  } else {
    platform.translator_.KeyDown(press);
    platform.translator_.Text(DomKeyText(event->key));
  }
  // Taken by the page: no scrolling, no move of the focus, no shortcut.
  return EM_TRUE;
}

EM_BOOL PagePlatform::OnResize(int, const EmscriptenUiEvent*, void* self) {
  static_cast<PagePlatform*>(self)->Place();
  return EM_FALSE;
}

void PagePlatform::Place() {
  const page::Viewport viewport = page::ReadViewport();
  const PictureRect place = FitPicture(viewport.width, viewport.height, scale_);
  page::PlaceCanvas(place, NearestStepScale(place.width, kScreenWidth), NearestStepScale(place.height, kScreenHeight),
                    viewport.ratio);
}

}  // namespace vgademo
