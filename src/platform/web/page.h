#pragma once
// The page around the program (web/page.js): what the platform and the
// page's entry ask of the browser, each a small JavaScript function.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/picture.h"

namespace vgademo::page {

// The page's query, without its '?'.
std::string Query();

// The viewport in device pixels, and device pixels per CSS pixel.
struct Viewport {
  int width, height;
  double ratio;
};
Viewport ReadViewport();

// Puts the canvas at a place of the viewport, in device pixels, the picture
// on it enlarged by nearest neighbour to `across` by `down` times its size:
// the browser scales that to the place, by nearest neighbour at that size
// and linearly down to any other (the window's sharp fill).
void PlaceCanvas(const PictureRect& place, int across, int down, double ratio);

// Puts these rectangles of a 640x480 picture of RGBA bytes on the canvas.
void PutPicture(const std::uint32_t* rgba, const std::vector<PixelRect>& rects);
// Waits for the browser's next animation frame, then puts the rectangles on
// the canvas, if any: shown in that frame. Gives the browser its turn; a tab
// in the background has no frames, so this waits until it is shown again.
void PutPictureAtNextFrame(const std::uint32_t* rgba, const std::vector<PixelRect>& rects);

// Gives the browser its turn for about `millis` milliseconds.
void Sleep(int millis);
// Gives the browser its turn until Wake is called.
void AwaitWake();
void Wake();

// Keys go to the page's controls while one of them has the focus.
bool ControlsHaveFocus();

// The effect now shown, for the host page and tests: window.vgademo.effect
// and a vgademo-effect event.
void ShowEffect(int effect);

// In another page's frame: a "click to start" cover until the frame has the
// focus, which keys need. Gives the browser its turn until then.
void AwaitFocus();

// The run has started: the screen stays awake while the page is shown.
// `playable`: it takes taps and the control bar's Next and End.
void Started(bool playable);

// The replay ?play names, as the page fetched it before the program started
// (or as the user dropped it on the page); empty without one.
std::string ReplayText();
// Offers `text` as a download of the file `name`, and keeps it on
// window.vgademo.savedRun.
void Download(std::string_view name, std::string_view text);

// The end of the run: its report, as --report prints it, on window.vgademo,
// and a line saying how it ended and how to start again.
void Finish(std::string_view report, std::string_view line);
// A refused query: the message on the page and in the console, and on
// window.vgademo.error. No run starts.
void Refuse(std::string_view message);

}  // namespace vgademo::page
