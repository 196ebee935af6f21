/*
 * Carries out each request on the one Screen, then calls Done, which shows the platform the result
 * and clears the damage. Changes must therefore be marked as damage before Done: the raster
 * routines mark their own, and whole-screen fills call AddAll. A keyboard poll takes another path:
 * the platform fills the type-ahead buffer, one key is popped, and the platform is told the poll's
 * number.
 */
#include "services/services.h"

#include "services/raster.h"

namespace vgademo {

void Services::SetScreenMode() {
  if (screen_.graphicsMode) return;  // already selected: changes nothing at all
  screen_.graphicsMode = true;
  screen_.pixels.fill(kBackground);
  screen_.palette = kDefaultPalette;
  screen_.damage.AddAll();
  Done(Request::SetScreenMode, kScreenWidth * kScreenHeight);
}

void Services::ClearScreen() {
  screen_.pixels.fill(kBackground);
  screen_.damage.AddAll();
  Done(Request::ClearScreen, kScreenWidth * kScreenHeight);
}

void Services::LineAt(int x1, int y1, int x2, int y2, int colour) {
  Done(Request::Line, raster::Line(screen_, x1, y1, x2, y2, AttributeOf(colour)));
}

// Each side includes both its ends, so corners count twice: a box from 0,0 to 9,9 reports 40
// pixels for 36 distinct ones.
void Services::BoxAt(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t attribute = AttributeOf(colour);
  std::uint32_t pixels = raster::Line(screen_, x1, y1, x2, y1, attribute);
  pixels += raster::Line(screen_, x2, y1, x2, y2, attribute);
  pixels += raster::Line(screen_, x2, y2, x1, y2, attribute);
  pixels += raster::Line(screen_, x1, y2, x1, y1, attribute);
  Done(Request::Box, pixels);
}

void Services::FillAt(int x1, int y1, int x2, int y2, int colour) {
  Done(Request::FillBox, raster::Fill(screen_, x1, y1, x2, y2, AttributeOf(colour)));
}

void Services::CircleAt(int x, int y, ext radius, int colour) {
  // A negative radius, negative zero included, and colours below -1 are
  // outside the service's domain.
  if (SignBit(radius) || IsNan(radius) || colour < -1) RaiseFault(Fault::IllegalFunctionCall);
  const ext rounded = RoundToWhole(radius);
  // Checked before the cast, since a huge or infinite radius would not fit an int.
  if (rounded > INT16_MAX) RaiseFault(Fault::IllegalFunctionCall);
  const int r = static_cast<int>(rounded);
  Done(Request::Circle, raster::Circle(screen_, x, y, r, AttributeOf(colour)));
}

void Services::PixelAt(int x, int y, int colour) { Done(Request::Pixel, raster::Pixel(screen_, x, y, AttributeOf(colour))); }

void Services::SetPalette(int attribute, std::int32_t colour) {
  if (attribute < 0 || attribute >= kAttributeCount) RaiseFault(Fault::IllegalFunctionCall);
  // Returns without Done, so the platform sees no request, though a bad attribute has already
  // faulted.
  if (colour == -1) return;
  const std::int32_t red = colour & 0xFF;
  const std::int32_t green = (colour >> 8) & 0xFF;
  // Left unmasked so that excess high bits or a negative colour fail the range check: 4194304
  // gives blue 64 and faults.
  const std::int32_t blue = colour >> 16;
  if (red > 63 || green > 63 || blue < 0 || blue > 63) RaiseFault(Fault::IllegalFunctionCall);
  if (Recolour(attribute, {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)})) {
    raster::DamageAttributes(screen_, static_cast<std::uint16_t>(1u << attribute));
  }
  Done(Request::PaletteChange, 0);
}

void Services::ResetPalette() {
  unsigned recoloured = 0;
  // Gathers one bit per changed entry, so the pixels are scanned once for the whole reset.
  for (int a = 0; a < kAttributeCount; ++a) recoloured |= unsigned{Recolour(a, kDefaultPalette[static_cast<std::size_t>(a)])} << a;
  raster::DamageAttributes(screen_, static_cast<std::uint16_t>(recoloured));
  Done(Request::PaletteChange, 0);
}

bool Services::Recolour(int attribute, Rgb6 colour) {
  Rgb6& entry = screen_.palette[static_cast<std::size_t>(attribute)];
  if (entry == colour) return false;
  entry = colour;
  return true;
}

void Services::PauseTurn() { Done(Request::PauseTurn, 0); }

std::string Services::PollKey() {
  platform_.FillTypeAhead(typeAhead_);
  latestPoll_.clear();
  while (auto key = typeAhead_.Pop()) {
    if (key->character != 0) {
      latestPoll_.assign(1, static_cast<char>(key->character));
      break;
    }
    if (key->scan != 0) {
      // Built from a list because a C string would end at the zero; the result has length two.
      latestPoll_.assign({'\0', static_cast<char>(key->scan)});
      break;
    }
    // A key the keyboard layer does not translate is dropped; look at the next.
  }
  // The platform may end the run here by throwing, so latestPoll_ is already set for whoever reads
  // it afterwards.
  platform_.AfterPoll(++pollsMade_);
  return latestPoll_;
}

float Services::Timer() {
  // cs / 100 rounded once to a single: the extended quotient is close enough
  // to the exact one that the second rounding never differs.
  return static_cast<float>(static_cast<ext>(platform_.TimeOfDayHundredths()) / 100);
}

void Services::Terminate() {
  platform_.RestoreStartMode();
  throw RunEnded{EndReason::Escape, kSuccessStatus};
}

}  // namespace vgademo
