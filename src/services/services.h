#pragma once
// The services through which the sequencer and the effects reach the
// machine: the screen, the palette, the keyboard, the clock and the random
// sequence. Each request is finished when it returns; the platform is given
// its chance to present, take keys in or pace right after.
#include <cstdint>
#include <string>

#include "services/generator.h"
#include "services/numbers.h"
#include "services/platform.h"
#include "services/screen.h"

namespace vgademo {

// A drawing colour argument's attribute: the low 8 bits of its 16-bit form,
// and 15 for anything above 15 (so -1, the foreground, is 15 too).
inline std::uint8_t AttributeOf(int colour) {
  const auto low = static_cast<std::uint8_t>(static_cast<std::uint16_t>(colour) & 0xFFu);
  return low > kForeground ? kForeground : low;
}

class Services {
 public:
  explicit Services(Platform& platform) : platform_(platform) {}
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Display. Coordinates round to the nearest integer, ties to even, and
  // their low 16 bits count as a signed value.
  void SetScreenMode();
  void ClearScreen();
  void DrawLine(ext x1, ext y1, ext x2, ext y2, int colour = -1) {
    const int ix1 = Coordinate(x1), iy1 = Coordinate(y1), ix2 = Coordinate(x2), iy2 = Coordinate(y2);
    LineAt(ix1, iy1, ix2, iy2, colour);
  }
  void DrawBox(ext x1, ext y1, ext x2, ext y2, int colour = -1) {
    const int ix1 = Coordinate(x1), iy1 = Coordinate(y1), ix2 = Coordinate(x2), iy2 = Coordinate(y2);
    BoxAt(ix1, iy1, ix2, iy2, colour);
  }
  void FillBox(ext x1, ext y1, ext x2, ext y2, int colour = -1) {
    const int ix1 = Coordinate(x1), iy1 = Coordinate(y1), ix2 = Coordinate(x2), iy2 = Coordinate(y2);
    FillAt(ix1, iy1, ix2, iy2, colour);
  }
  void DrawCircle(ext x, ext y, ext radius, int colour = -1) {
    const int ix = Coordinate(x), iy = Coordinate(y);
    CircleAt(ix, iy, radius, colour);
  }
  void PlotPixel(ext x, ext y, int colour) {
    const int ix = Coordinate(x), iy = Coordinate(y);
    PixelAt(ix, iy, colour);
  }
  void PlotPixel(ext x, ext y) { PlotPixel(x, y, kForeground); }
  // colour = red + 256 * green + 65536 * blue; -1 changes nothing.
  void SetPalette(int attribute, std::int32_t colour);
  void ResetPalette();
  // One turn of a counted empty pause: changes nothing, but is work the
  // machine spends time on.
  void PauseTurn();

  // Keyboard: "" when no key waits, one character for a key that types one,
  // code 0 and the scan code for a key that types none. Never waits.
  std::string PollKey();

  // Clock and generator.
  float Timer();
  void Randomize(double value) { generator_.Randomize(value); }
  ext Rnd() { return generator_.Rnd(); }

  // Back to the start mode, then the end of the run with status 0.
  [[noreturn]] void Terminate();

  const Screen& screen() const { return screen_; }
  Generator& generator() { return generator_; }
  const Generator& generator() const { return generator_; }
  std::uint64_t pollsMade() const { return pollsMade_; }
  // The result of the latest poll, also when the run ended right after it.
  const std::string& latestPoll() const { return latestPoll_; }

 private:
  // A coordinate must fit 32 bits once rounded; then only its low 16 bits
  // count. The drawing requests round theirs inline, where the caller's
  // values already are, and draw out of line.
  static int Coordinate(ext value) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(RoundToLong(value)) & 0xFFFFu);
  }
  void LineAt(int x1, int y1, int x2, int y2, int colour);
  void BoxAt(int x1, int y1, int x2, int y2, int colour);
  void FillAt(int x1, int y1, int x2, int y2, int colour);
  void CircleAt(int x, int y, ext radius, int colour);
  void PixelAt(int x, int y, int colour);
  // Sets a palette entry; whether its colour changed, and so every pixel of
  // its attribute.
  bool Recolour(int attribute, Rgb6 colour);
  void Done(Request request, std::uint32_t pixels) {
    platform_.AfterRequest(screen_, request, pixels);
    screen_.damage.Clear();
  }

  Platform& platform_;
  Screen screen_;
  Generator generator_;
  TypeAhead typeAhead_;
  std::uint64_t pollsMade_ = 0;
  std::string latestPoll_;
};

}  // namespace vgademo
