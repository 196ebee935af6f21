#include "platform/common/picture.h"

#include <algorithm>
#include <cstring>

#include "platform/common/font_8x16.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VGADEMO_X86_SHUFFLES 1
#endif

namespace vgademo {
namespace {

using Colours = std::array<std::uint32_t, kAttributeCount>;

// Each converts the first `columns` pixels (a multiple of 32) of `rows`
// rows of the screen from `source` on.
void ConvertPortable(const std::uint8_t* source, int rows, std::uint32_t* argb, std::size_t pitch,
                     const Colours& colours, int columns) {
  for (int y = 0; y < rows; ++y, source += kScreenWidth, argb += pitch) {
    for (int x = 0; x < columns; ++x) argb[x] = colours[source[x] & 0x0F];
  }
}

#ifdef VGADEMO_X86_SHUFFLES
// One channel of the 16 colours as a byte table: byte a is that channel of
// attribute a.
__m128i ChannelTable(const Colours& colours, int shift) {
  alignas(16) std::uint8_t table[kAttributeCount];
  for (std::size_t a = 0; a < colours.size(); ++a) table[a] = static_cast<std::uint8_t>(colours[a] >> shift);
  return _mm_load_si128(reinterpret_cast<const __m128i*>(table));
}

// Sixteen attributes at a time: each channel is one shuffle of its table by
// the attributes' low 4 bits, and two rounds of interleaving lay the bytes
// out as blue, green, red, alpha, the little-endian ARGB word.
__attribute__((target("ssse3"))) void ConvertSsse3(const std::uint8_t* source, int rows, std::uint32_t* argb,
                                                   std::size_t pitch, const Colours& colours, int columns) {
  static_assert(kScreenWidth % 16 == 0);
  const __m128i blue = ChannelTable(colours, 0), green = ChannelTable(colours, 8), red = ChannelTable(colours, 16),
                alpha = ChannelTable(colours, 24), low = _mm_set1_epi8(0x0F);
  for (int y = 0; y < rows; ++y, source += kScreenWidth, argb += pitch) {
    for (int x = 0; x < columns; x += 16) {
      const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x)), low);
      const __m128i b = _mm_shuffle_epi8(blue, index), g = _mm_shuffle_epi8(green, index),
                    r = _mm_shuffle_epi8(red, index), a = _mm_shuffle_epi8(alpha, index);
      const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
      const __m128i raLow = _mm_unpacklo_epi8(r, a), raHigh = _mm_unpackhi_epi8(r, a);
      auto* out = reinterpret_cast<__m128i*>(argb + x);
      _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLow, raLow));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, raLow));
      _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
      _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
  }
}

// As above, 32 attributes at a time. The shuffles and interleaves work
// within each 128-bit half, so the attributes are first spread in groups of
// four such that every store takes eight consecutive pixels: dword k of the
// low half holds source group 2k, of the high half group 2k + 1.
__attribute__((target("avx2"))) void ConvertAvx2(const std::uint8_t* source, int rows, std::uint32_t* argb,
                                                 std::size_t pitch, const Colours& colours, int columns) {
  static_assert(kScreenWidth % 32 == 0);
  const __m256i blue = _mm256_broadcastsi128_si256(ChannelTable(colours, 0)),
                green = _mm256_broadcastsi128_si256(ChannelTable(colours, 8)),
                red = _mm256_broadcastsi128_si256(ChannelTable(colours, 16)),
                alpha = _mm256_broadcastsi128_si256(ChannelTable(colours, 24)), low = _mm256_set1_epi8(0x0F),
                spread = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  for (int y = 0; y < rows; ++y, source += kScreenWidth, argb += pitch) {
    for (int x = 0; x < columns; x += 32) {
      const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
      const __m256i index = _mm256_and_si256(_mm256_permutevar8x32_epi32(loaded, spread), low);
      const __m256i b = _mm256_shuffle_epi8(blue, index), g = _mm256_shuffle_epi8(green, index),
                    r = _mm256_shuffle_epi8(red, index), a = _mm256_shuffle_epi8(alpha, index);
      const __m256i bgLow = _mm256_unpacklo_epi8(b, g), bgHigh = _mm256_unpackhi_epi8(b, g);
      const __m256i raLow = _mm256_unpacklo_epi8(r, a), raHigh = _mm256_unpackhi_epi8(r, a);
      auto* out = reinterpret_cast<__m256i*>(argb + x);
      _mm256_storeu_si256(out, _mm256_unpacklo_epi16(bgLow, raLow));
      _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi16(bgLow, raLow));
      _mm256_storeu_si256(out + 2, _mm256_unpacklo_epi16(bgHigh, raHigh));
      _mm256_storeu_si256(out + 3, _mm256_unpackhi_epi16(bgHigh, raHigh));
    }
  }
}
#endif

}  // namespace

std::array<std::uint32_t, kAttributeCount> ArgbColours(const Palette& palette) {
  std::array<std::uint32_t, kAttributeCount> colours{};
  for (std::size_t a = 0; a < colours.size(); ++a) {
    const Rgb6& c = palette[a];
    colours[a] = 0xFF000000u | std::uint32_t{WidenChannel(c.red)} << 16 | std::uint32_t{WidenChannel(c.green)} << 8 |
                 WidenChannel(c.blue);
  }
  return colours;
}

std::vector<Conversion> SupportedConversions() {
  std::vector<Conversion> supported{Conversion::Portable};
#ifdef VGADEMO_X86_SHUFFLES
  if (__builtin_cpu_supports("ssse3")) supported.push_back(Conversion::Ssse3);
  if (__builtin_cpu_supports("avx2")) supported.push_back(Conversion::Avx2);
#endif
  return supported;
}

namespace {

using ConvertRows = void (*)(const std::uint8_t*, int, std::uint32_t*, std::size_t, const Colours&, int);

ConvertRows RowsConversion(Conversion conversion) {
  switch (conversion) {
#ifdef VGADEMO_X86_SHUFFLES
    case Conversion::Ssse3:
      return ConvertSsse3;
    case Conversion::Avx2:
      return ConvertAvx2;
#endif
    default:
      return ConvertPortable;
  }
}

ConvertRows FastestConversion() {
  static const ConvertRows fastest = RowsConversion(SupportedConversions().back());
  return fastest;
}

}  // namespace

void ConvertScreen(const Screen& screen, std::uint32_t* argb, std::size_t pitch) {
  FastestConversion()(screen.pixels.data(), kScreenHeight, argb, pitch, ArgbColours(screen.palette), kScreenWidth);
}

void ConvertScreen(const Screen& screen, std::uint32_t* argb, std::size_t pitch, Conversion conversion) {
  RowsConversion(conversion)(screen.pixels.data(), kScreenHeight, argb, pitch, ArgbColours(screen.palette),
                             kScreenWidth);
}

PictureRect FitPicture(int outputWidth, int outputHeight, PictureScale scale) {
  int width = 0, height = 0;
  if (scale == PictureScale::Integer && outputWidth >= kScreenWidth && outputHeight >= kScreenHeight) {
    const int whole = WholeScale(outputWidth, outputHeight);
    width = kScreenWidth * whole;
    height = kScreenHeight * whole;
  } else if (static_cast<std::int64_t>(outputWidth) * kScreenHeight <= static_cast<std::int64_t>(outputHeight) * kScreenWidth) {
    width = outputWidth;  // narrower than 4:3: the width limits
    height = static_cast<int>(static_cast<std::int64_t>(outputWidth) * kScreenHeight / kScreenWidth);
  } else {
    height = outputHeight;
    width = static_cast<int>(static_cast<std::int64_t>(outputHeight) * kScreenWidth / kScreenHeight);
  }
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int WholeScale(int width, int height) { return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight)); }

int NearestStepScale(int outputSize, int screenSize) { return std::max(1, (outputSize + screenSize - 1) / screenSize); }

std::vector<ScaleTap> ScaleTaps(int outputSize, int screenSize) {
  const std::int64_t step = NearestStepScale(outputSize, screenSize);
  const std::int64_t enlarged = step * screenSize, output = outputSize;
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(outputSize, 0)));
  const auto tap = [](std::int64_t source, std::int64_t weight) {
    return ScaleTap{static_cast<std::uint16_t>(source), static_cast<std::uint16_t>(weight)};
  };
  for (std::int64_t x = 0; x < output; ++x) {
    // Output pixel x's centre in enlarged pixels, less half a pixel (where
    // the linear step centres them), over the denominator.
    const std::int64_t position = (2 * x + 1) * enlarged - output, denominator = 2 * output;
    const std::int64_t pixel = position / denominator, remainder = position % denominator;
    auto& out = taps[static_cast<std::size_t>(x)];
    if (position <= 0) {
      out = tap(0, 0);  // before the first pixel's centre
    } else if (pixel >= enlarged - 1) {
      out = tap(screenSize - 1, 0);  // past the last one's
    } else if (const std::int64_t source = pixel / step; (pixel + 1) / step == source) {
      out = tap(source, 0);  // between two enlarged pixels of the same screen pixel
    } else {
      const std::int64_t weight = (remainder * 256 + output) / denominator;
      out = weight == 256 ? tap(source + 1, 0) : tap(source, weight);
    }
  }
  return taps;
}

namespace {

// BlendColours, two channels at a time in 16-bit lanes, which hold
// 255 * 256 + 128 without carrying into the next.
[[gnu::always_inline]] inline std::uint32_t Mix(std::uint32_t first, std::uint32_t second, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t blueRed =
      (((first & 0x00FF00FFu) * keep + (second & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t greenAlpha =
      (((first >> 8) & 0x00FF00FFu) * keep + ((second >> 8) & 0x00FF00FFu) * weight + 0x00800080u) & 0xFF00FF00u;
  return blueRed | greenAlpha;
}

// out[x] = colours[from[x]] mixed with colours[to[x]] for x in [first, end);
// two rows mixed by one weight.
void WidenPortable(const std::uint32_t* colours, const ScaledPicture::Columns& columns, std::uint32_t* out,
                   std::size_t first, std::size_t end) {
  for (std::size_t x = first; x < end; ++x) {
    out[x] = Mix(colours[columns.from[x]], colours[columns.to[x]], columns.weight[x]);
  }
}
void MixRowsPortable(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t weight, std::uint32_t* out,
                     std::size_t pixels) {
  for (std::size_t x = 0; x < pixels; ++x) out[x] = Mix(first[x], second[x], weight);
}

#ifdef VGADEMO_X86_SHUFFLES
// Mix for eight pixels, each 16-bit lane holding a channel's product: the
// weights and 256 less them in both lanes of each pixel.
__attribute__((target("avx2"))) inline __m256i Mix8(__m256i first, __m256i second, __m256i weight, __m256i keep) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF), half = _mm256_set1_epi16(0x80);
  const __m256i blueRed = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(first, low), keep),
                                        _mm256_mullo_epi16(_mm256_and_si256(second, low), weight)),
                       half),
      8);
  const __m256i greenAlpha = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(first, 8), keep),
                       _mm256_mullo_epi16(_mm256_srli_epi16(second, 8), weight)),
      half);
  return _mm256_or_si256(blueRed, _mm256_andnot_si256(low, greenAlpha));
}

__attribute__((target("avx2"))) inline __m256i Load8(const std::uint32_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Block by block: the eight colours from the block's first screen pixel on,
// arranged by its offsets; a block whose pixels lie further apart gathers
// them one by one. The blocks that hold [begin, end) are widened whole.
__attribute__((target("avx2"))) void WidenAvx2(const std::uint32_t* colours, const ScaledPicture::Columns& columns,
                                               std::uint32_t* out, std::size_t begin, std::size_t end) {
  const __m256i full = _mm256_set1_epi16(256);
  std::size_t x = begin / 8 * 8;
  for (std::size_t block = x / 8; block < columns.blockFirst.size() && x < end; ++block, x += 8) {
    const __m256i w = Load8(&columns.weight[x]);
    const __m256i both = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    __m256i a, b;
    if (const std::uint32_t first = columns.blockFirst[block]; first != ScaledPicture::Columns::kScattered) {
      const __m256i eight = Load8(colours + first);
      a = _mm256_permutevar8x32_epi32(eight, Load8(&columns.fromOffset[x]));
      b = _mm256_permutevar8x32_epi32(eight, Load8(&columns.toOffset[x]));
    } else {
      const auto* table = reinterpret_cast<const int*>(colours);
      a = _mm256_i32gather_epi32(table, Load8(&columns.from[x]), 4);
      b = _mm256_i32gather_epi32(table, Load8(&columns.to[x]), 4);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), Mix8(a, b, both, _mm256_sub_epi16(full, both)));
  }
  WidenPortable(colours, columns, out, x, end);
}

__attribute__((target("avx2"))) void MixRowsAvx2(const std::uint32_t* first, const std::uint32_t* second,
                                                 std::uint32_t weight, std::uint32_t* out, std::size_t pixels) {
  const __m256i both = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(256 - weight));
  std::size_t x = 0;
  for (; x + 8 <= pixels; x += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), Mix8(a, b, both, keep));
  }
  MixRowsPortable(first + x, second + x, weight, out + x, pixels - x);
}
#endif

struct Mixing {
  decltype(&WidenPortable) widen;
  decltype(&MixRowsPortable) mixRows;
};

const Mixing& FastestMixing() {
#ifdef VGADEMO_X86_SHUFFLES
  static const Mixing mixing = __builtin_cpu_supports("avx2") ? Mixing{WidenAvx2, MixRowsAvx2}
                                                              : Mixing{WidenPortable, MixRowsPortable};
#else
  static const Mixing mixing{WidenPortable, MixRowsPortable};
#endif
  return mixing;
}

// A row copied out with stores that bypass the cache: the display reads the
// picture from another core, and the cache lines it last read would each
// have to be fetched back before an ordinary store.
void StreamRow(const std::uint32_t* row, std::uint32_t* out, std::size_t pixels) {
#ifdef VGADEMO_X86_SHUFFLES
  std::size_t x = 0;
  for (; x < pixels && reinterpret_cast<std::uintptr_t>(out + x) % 16 != 0; ++x) out[x] = row[x];
  for (; x + 4 <= pixels; x += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
  }
  for (; x < pixels; ++x) out[x] = row[x];
#else
  std::memcpy(out, row, pixels * sizeof *row);
#endif
}

// Each pixel [first, end) of a screen row `scale` times over, from out[first * scale].
void Replicate(const std::uint32_t* row, int scale, std::uint32_t* out, int first, int end) {
  if (scale == 2) {
    for (int x = first; x < end; ++x) out[2 * x] = out[2 * x + 1] = row[x];
    return;
  }
  for (int x = first; x < end; ++x) std::fill_n(out + x * scale, scale, row[x]);
}

// Columns [first, end) rounded out to whole blocks of the conversion.
constexpr int kConversionBlock = 32;
std::pair<int, int> ConversionColumns(int first, int end) {
  return {first / kConversionBlock * kConversionBlock,
          std::min(kScreenWidth, (end + kConversionBlock - 1) / kConversionBlock * kConversionBlock)};
}

}  // namespace

ScaledPicture::ScaledPicture(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      wholeScale_(width_ % kScreenWidth == 0 && height_ * kScreenWidth == width_ * kScreenHeight ? width_ / kScreenWidth
                                                                                                : 0),
      rows_(ScaleTaps(height_, kScreenHeight)),
      converted_(kScreenWidth + 8),
      mixed_(static_cast<std::size_t>(width_)),
      widened_{std::vector<std::uint32_t>(static_cast<std::size_t>(width_)),
               std::vector<std::uint32_t>(static_cast<std::size_t>(width_))} {
  for (const ScaleTap& tap : ScaleTaps(width_, kScreenWidth)) {
    columns_.from.push_back(tap.source);
    columns_.to.push_back(tap.weight == 0 ? tap.source : tap.source + 1u);
    columns_.weight.push_back(tap.weight);
  }
  for (std::size_t x = 0; x + 8 <= columns_.from.size(); x += 8) {
    const std::uint32_t first = columns_.from[x];
    const bool near = *std::max_element(&columns_.to[x], &columns_.to[x] + 8) - first < 8;
    columns_.blockFirst.push_back(near ? first : Columns::kScattered);
    for (std::size_t i = x; i < x + 8; ++i) {
      columns_.fromOffset.push_back(near ? columns_.from[i] - first : 0);
      columns_.toOffset.push_back(near ? columns_.to[i] - first : 0);
    }
  }
}

namespace {

// Screen rows `rows` of the screen through its palette, columns [first, end)
// rounded out to the conversion's blocks.
struct ScreenRows {
  const Screen& screen;
  Colours colours = ArgbColours(screen.palette);
  ConvertRows convert = FastestConversion();
  void operator()(int row, std::uint32_t* into, int first, int end) const {
    const auto [from, to] = ConversionColumns(first, end);
    convert(&screen.pixels[static_cast<std::size_t>(row * kScreenWidth + from)], 1, into + from, kScreenWidth, colours,
            to - from);
  }
};

}  // namespace

void ScaledPicture::Draw(const Screen& screen, std::uint32_t* argb, std::size_t pitch) {
  DrawRows(ScreenRows{screen}, argb, pitch, {0, 0, width_, height_});
}

void ScaledPicture::Draw(const Screen& screen, const Colours& colours, std::uint32_t* argb, std::size_t pitch) {
  DrawRows(ScreenRows{screen, colours}, argb, pitch, {0, 0, width_, height_});
}

void ScaledPicture::Draw(const std::uint32_t* picture, std::uint32_t* argb, std::size_t pitch) {
  DrawRows([&](int row, std::uint32_t* into, int first, int end) {
    std::copy(picture + row * kScreenWidth + first, picture + row * kScreenWidth + end, into + first);
  }, argb, pitch, {0, 0, width_, height_});
}

std::vector<PictureRect> ScaledPicture::Draw(const Screen& screen, const Damage& damage, std::uint32_t* argb,
                                             std::size_t pitch) {
  std::vector<PictureRect> areas;
  const ScreenRows rows{screen};
  for (const PixelRect& changed : damage.Rects()) {
    const PictureRect area = AreaOf(changed);
    if (area.width <= 0 || area.height <= 0) continue;
    DrawRows(rows, argb, pitch, area);
    areas.push_back(area);
  }
  return areas;
}

PictureRect ScaledPicture::AreaOf(const PixelRect& changed) const {
  if (wholeScale_ > 0) {
    return {changed.x * wholeScale_, changed.y * wholeScale_, changed.width * wholeScale_, changed.height * wholeScale_};
  }
  // The output pixels whose taps reach into the rectangle: the first whose
  // second tap is at or past its start, up to the last whose first tap is
  // at or before its end. Both taps only grow along the output.
  const int right = changed.x + changed.width - 1, bottom = changed.y + changed.height - 1;
  const auto left = std::lower_bound(columns_.to.begin(), columns_.to.end(), static_cast<std::uint32_t>(changed.x));
  const auto end = std::upper_bound(columns_.from.begin(), columns_.from.end(), static_cast<std::uint32_t>(right));
  const auto secondRow = [](const ScaleTap& tap) { return tap.source + (tap.weight != 0 ? 1 : 0); };
  const auto top = std::partition_point(rows_.begin(), rows_.end(), [&](const ScaleTap& tap) { return secondRow(tap) < changed.y; });
  const auto below = std::partition_point(rows_.begin(), rows_.end(), [&](const ScaleTap& tap) { return tap.source <= bottom; });
  const int x = static_cast<int>(left - columns_.to.begin()), y = static_cast<int>(top - rows_.begin());
  return {x, y, static_cast<int>(end - columns_.from.begin()) - x, static_cast<int>(below - rows_.begin()) - y};
}

template <typename RowOf>
void ScaledPicture::DrawRows(const RowOf& rowOf, std::uint32_t* argb, std::size_t pitch, const PictureRect& area) {
  const std::size_t first = static_cast<std::size_t>(area.x), width = static_cast<std::size_t>(area.width);
  if (wholeScale_ > 0) {
    // Each screen row widened once, then streamed into each of its rows.
    const int firstColumn = area.x / wholeScale_, endColumn = (area.x + area.width + wholeScale_ - 1) / wholeScale_;
    for (int y = area.y; y < area.y + area.height;) {
      const int row = y / wholeScale_;
      rowOf(row, converted_.data(), firstColumn, endColumn);
      const std::uint32_t* widened = converted_.data();
      if (wholeScale_ > 1) {
        Replicate(converted_.data(), wholeScale_, mixed_.data(), firstColumn, endColumn);
        widened = mixed_.data();
      }
      for (const int end = std::min((row + 1) * wholeScale_, area.y + area.height); y < end; ++y) {
        StreamRow(widened + first, argb + static_cast<std::size_t>(y) * pitch + first, width);
      }
    }
  } else {
    // The screen columns the area's taps read.
    widenFirst_ = first;
    widenEnd_ = first + width;
    sourceFirst_ = static_cast<int>(columns_.from[first]);
    sourceEnd_ = static_cast<int>(columns_.to[first + width - 1]) + 1;
    widenedRow_[0] = widenedRow_[1] = -1;  // a new area
    for (int y = area.y; y < area.y + area.height; ++y) {
      const ScaleTap tap = rows_[static_cast<std::size_t>(y)];
      const std::uint32_t* row = Widened(rowOf, tap.source);
      if (tap.weight != 0) {
        FastestMixing().mixRows(row + first, Widened(rowOf, tap.source + 1) + first, tap.weight, mixed_.data() + first,
                                width);
        row = mixed_.data();
      }
      StreamRow(row + first, argb + static_cast<std::size_t>(y) * pitch + first, width);
    }
  }
#ifdef VGADEMO_X86_SHUFFLES
  _mm_sfence();  // the streamed rows are written before the display is told of them
#endif
}

template <typename RowOf>
const std::uint32_t* ScaledPicture::Widened(const RowOf& rowOf, int row) {
  for (int slot = 0; slot < 2; ++slot) {
    if (widenedRow_[slot] == row) return widened_[slot].data();
  }
  // Rows are asked for in order: the slot of the earlier row is free.
  const int slot = widenedRow_[0] < widenedRow_[1] ? 0 : 1;
  widenedRow_[slot] = row;
  rowOf(row, converted_.data(), sourceFirst_, sourceEnd_);
  std::uint32_t* out = widened_[slot].data();
  FastestMixing().widen(converted_.data(), columns_, out, widenFirst_, widenEnd_);
  return out;
}

std::vector<std::string> GridLines(const std::vector<std::string_view>& paragraphs) {
  std::vector<std::string> rows;
  for (std::string_view text : paragraphs) {
    do {
      rows.emplace_back(text.substr(0, kTextColumns));
      text.remove_prefix(std::min<std::size_t>(text.size(), kTextColumns));
    } while (!text.empty());
  }
  return rows;
}

void DrawTextRows(const std::vector<std::string>& rows, std::uint32_t* argb, std::size_t pitch) {
  constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
  for (std::size_t row = 0; row < rows.size() && row < kTextRows; ++row) {
    for (std::size_t column = 0; column < rows[row].size() && column < kTextColumns; ++column) {
      const auto& glyph = Glyph(rows[row][column]);
      std::uint32_t* cell = argb + row * kCellHeight * pitch + column * kCellWidth;
      for (int line = 0; line < kCellHeight; ++line, cell += pitch) {
        for (int bit = 0; bit < kCellWidth; ++bit) cell[bit] = (glyph[line] & (0x80 >> bit)) ? kWhite : kBlack;
      }
    }
  }
}

}  // namespace vgademo
