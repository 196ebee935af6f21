#include "platform/web/page_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/web/page.h"
#include "services/numbers.h"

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
  // Nothing shown yet: the first frame puts every row.
  shown_.pixels.fill(kNotShown);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnResize);
  Place();
}

void PagePlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  if (pixels != 0 || request == Request::PaletteChange) screenChanged_ = true;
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
  Rows rows{0, 0};
  if (screenChanged_ && screen_ != nullptr) rows = Convert(*screen_);
  screenChanged_ = false;
  if (effect_ && effect_() != shownEffect_) {
    shownEffect_ = effect_();
    page::ShowEffect(shownEffect_);
  }
  // A frame with nothing new to show is waited for all the same: unpaced
  // drawing gives the browser its turn nowhere else.
  page::PutPictureAtNextFrame(picture_.data(), rows.first, rows.end);
}

PagePlatform::Rows PagePlatform::Convert(const Screen& screen) {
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

void PagePlatform::ShowFault(const Screen& screen, std::string_view message) {
  std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(kReturnPrompt.size()), kReturnPrompt.data());
  Convert(screen);
  // White and black are the same bytes in either order; the text's rows are
  // no longer the screen's.
  const std::vector<std::string> rows = GridLines({message, kReturnPrompt});
  DrawTextRows(rows, picture_.data(), kScreenWidth);
  const int textEnd = std::min(static_cast<int>(rows.size()), kTextRows) * kCellHeight;
  std::fill_n(shown_.pixels.begin(), static_cast<std::size_t>(textEnd) * kScreenWidth, kNotShown);
  page::PutPicture(picture_.data(), 0, kScreenHeight);
  screenChanged_ = false;
  if (!listening_) return;  // nobody is there to press a key
  // Keys typed before the fault do not answer the prompt.
  awaitingKey_ = true;
  while (awaitingKey_) page::AwaitWake();
}

void PagePlatform::RestoreStartMode() {
  if (listening_) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  listening_ = false;
  if (screenChanged_ && screen_ != nullptr) {
    const Rows rows = Convert(*screen_);
    if (rows.first < rows.end) page::PutPicture(picture_.data(), rows.first, rows.end);
    screenChanged_ = false;
  }
}

void PagePlatform::Next() { Press({"Space", " "}, false); }
void PagePlatform::End() { Press({"Escape", "Escape"}, false); }

void PagePlatform::Press(const DomKeyEvent& event, bool repeat) {
  if (!listening_) return;  // the run has ended, or its keys are scripted
  if (awaitingKey_) {
    if (!repeat) {
      awaitingKey_ = false;
      page::Wake();
    }
    return;
  }
  translator_.KeyDown(DomKeyPress(event));
  translator_.Text(DomKeyText(event.key));
}

EM_BOOL PagePlatform::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  // The system's own combinations stay the browser's, and the keys of a
  // focused control the control's.
  if (event->metaKey || page::ControlsHaveFocus()) return EM_FALSE;
  const DomKeyEvent key{event->code, event->key, event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0};
  if (IsModifierKey(DomKeyPress(key).usage)) return EM_FALSE;
  static_cast<PagePlatform*>(self)->Press(key, event->repeat != 0);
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
