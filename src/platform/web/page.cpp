/*
 * Carries calls between the C++ program and the browser. Small JavaScript bodies reach the window,
 * the Module object and the page's own script, and the functions after them wrap these in C++
 * types. Strings and rectangles cross as addresses into the program's memory, which the scripts
 * read or fill in place. The asynchronous bodies suspend the C++ caller while the browser runs, so
 * event callbacks can enter the program before such a call returns.
 */
#include "platform/web/page.h"

#include <emscripten.h>

namespace vgademo::page {
namespace {

// Strings cross as UTF-8 at an address and a length.
EM_JS(int, QueryLength, (), { return lengthBytesUTF8(location.search.slice(1)); });
// The size counts the terminating zero that stringToUTF8 writes.
EM_JS(void, CopyQuery, (char* buffer, int size), { stringToUTF8(location.search.slice(1), buffer, size); });

EM_JS(int, ReplayLength, (), { return lengthBytesUTF8(Module.vgademoReplay || ""); });
// The fallback to an empty string must match the one in ReplayLength, or the buffer would be
// measured for another text.
EM_JS(void, CopyReplay, (char* buffer, int size), { stringToUTF8(Module.vgademoReplay || "", buffer, size); });
EM_JS(void, DownloadCall, (const char* name, int nameSize, const char* text, int textSize), {
  vgademoPage.download(UTF8ToString(name, nameSize), UTF8ToString(text, textSize));
});

// Addresses are in bytes and the heap views are indexed by element, hence the shifts by 2 for
// 32-bit numbers and by 3 for doubles. A width of 801 CSS pixels at a ratio of 1.5 is 1201.5,
// stored as 1202.
EM_JS(int, ViewportSize, (int* width, int* height, double* ratio), {
  const r = window.devicePixelRatio || 1;
  HEAP32[width >> 2] = Math.round(window.innerWidth * r);
  HEAP32[height >> 2] = Math.round(window.innerHeight * r);
  HEAPF64[ratio >> 3] = r;
  return 0;
});

// The page's script is given CSS pixels: 960 device pixels at a ratio of 1.5 become 640.
EM_JS(void, PlaceCanvasAt, (int x, int y, int width, int height, int across, int down, double ratio), {
  vgademoPage.place(x / ratio, y / ratio, width / ratio, height / ratio, across, down);
});

// Rectangles cross as x, y, width and height, four 32-bit numbers each.
EM_JS(void, Put, (const std::uint32_t* rgba, const int* rects, int count), {
  vgademoPage.put(HEAPU8, rgba, HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});

// The picture and the rectangles are read only after the frame arrives, so both must stay alive
// and in place during the wait.
EM_ASYNC_JS(void, PutAtNextFrame, (const std::uint32_t* rgba, const int* rects, int count), {
  await new Promise(resolve => requestAnimationFrame(resolve));
  if (count > 0) vgademoPage.put(HEAPU8, rgba, HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});

// There is one slot for the waiter: a second wait begun before the wake would replace the first
// one's resolve, which would then never be called.
EM_ASYNC_JS(void, AwaitWakeCall, (), { await new Promise(resolve => { Module.vgademoWake = resolve; }); });
// A wake with nobody waiting is not remembered, so a waiter has to test its own flag around the
// wait, as PageInput::ShowFault does. The slot is emptied first, so that a second wake does
// nothing.
EM_JS(void, WakeCall, (), {
  const wake = Module.vgademoWake;
  Module.vgademoWake = null;
  if (wake) wake();
});

EM_JS(int, ControlsFocused, (), { return vgademoPage.controlsHaveFocus(); });
EM_JS(void, ShowEffectCall, (int effect), { vgademoPage.effect(effect); });
EM_ASYNC_JS(void, AwaitFocusCall, (), { await vgademoPage.awaitFocus(); });
EM_JS(void, StartedCall, (int playable), { vgademoPage.started(playable !== 0); });

EM_JS(void, FinishCall, (const char* report, int reportSize, const char* line, int lineSize), {
  vgademoPage.finish(UTF8ToString(report, reportSize), UTF8ToString(line, lineSize));
});
EM_JS(void, RefuseCall, (const char* message, int size), { vgademoPage.refuse(UTF8ToString(message, size)); });

}  // namespace

std::string Query() {
  // One byte more than the text leaves room for the terminator, which pop_back then drops: "a=1"
  // takes 4 bytes and returns 3.
  std::string query(static_cast<std::size_t>(QueryLength()) + 1, '\0');
  CopyQuery(query.data(), static_cast<int>(query.size()));
  query.pop_back();
  return query;
}

std::string ReplayText() {
  std::string text(static_cast<std::size_t>(ReplayLength()) + 1, '\0');
  CopyReplay(text.data(), static_cast<int>(text.size()));
  text.pop_back();
  return text;
}

void Download(std::string_view name, std::string_view text) {
  DownloadCall(name.data(), static_cast<int>(name.size()), text.data(), static_cast<int>(text.size()));
}

Viewport ReadViewport() {
  Viewport viewport{};
  ViewportSize(&viewport.width, &viewport.height, &viewport.ratio);
  return viewport;
}

void PlaceCanvas(const PictureRect& place, int across, int down, double ratio) {
  PlaceCanvasAt(place.x, place.y, place.width, place.height, across, down, ratio);
}
// The rectangles are handed over as a plain run of ints, so PixelRect must hold just x, y, width
// and height, in that order; the size is all that is checked here.
static_assert(sizeof(PixelRect) == 4 * sizeof(int));

void PutPicture(const std::uint32_t* rgba, const std::vector<PixelRect>& rects) {
  Put(rgba, &rects.data()->x, static_cast<int>(rects.size()));
}
void PutPictureAtNextFrame(const std::uint32_t* rgba, const std::vector<PixelRect>& rects) {
  // With no rectangles a null address and a count of 0 cross, and the call only waits for the
  // frame.
  PutAtNextFrame(rgba, rects.empty() ? nullptr : &rects.data()->x, static_cast<int>(rects.size()));
}
// Key and resize callbacks may run during the sleep, so callers must read again whatever those can
// change.
void Sleep(int millis) { emscripten_sleep(static_cast<unsigned>(millis)); }
void AwaitWake() { AwaitWakeCall(); }
void Wake() { WakeCall(); }

bool ControlsHaveFocus() { return ControlsFocused() != 0; }
void ShowEffect(int effect) { ShowEffectCall(effect); }
void AwaitFocus() { AwaitFocusCall(); }
void Started(bool playable) { StartedCall(playable ? 1 : 0); }

void Finish(std::string_view report, std::string_view line) {
  FinishCall(report.data(), static_cast<int>(report.size()), line.data(), static_cast<int>(line.size()));
}
void Refuse(std::string_view message) { RefuseCall(message.data(), static_cast<int>(message.size())); }

}  // namespace vgademo::page
