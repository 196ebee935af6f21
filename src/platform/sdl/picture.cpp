/*
 * Turns the 16-colour attribute screen into ARGB pixels, places the picture within an output and
 * draws text over it. ConvertScreen builds the colour table from the palette at each call and
 * hands it to one of up to three converters that give the same pixels at different speeds.
 * FitPicture chooses between whole enlargement and shrinking, with WholeScale giving the factor.
 * GridLines cuts text into rows that DrawTextRows then paints into an ARGB buffer. Every pitch
 * here counts pixels, not bytes.
 */
#include "platform/sdl/picture.h"

#include <algorithm>

#include "platform/sdl/font_8x16.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Compiles the x86 converters in; SupportedConversions still asks the processor before offering
// them.
#define VGADEMO_X86_SHUFFLES 1
#endif

namespace vgademo {
namespace {

using Colours = std::array<std::uint32_t, kAttributeCount>;

// The mask keeps the lookup within the 16 colours whatever the upper four bits of a source byte
// hold. Source rows lie close together, while destination rows may have a gap after them, hence
// the two different steps.
void ConvertPortable(const std::uint8_t* source, std::uint32_t* argb, std::size_t pitch, const Colours& colours) {
  for (int y = 0; y < kScreenHeight; ++y, source += kScreenWidth, argb += pitch) {
    for (int x = 0; x < kScreenWidth; ++x) argb[x] = colours[source[x] & 0x0F];
  }
}

#ifdef VGADEMO_X86_SHUFFLES
// One channel of the 16 colours as a byte table: byte a is that channel of
// attribute a.
__m128i ChannelTable(const Colours& colours, int shift) {
  // The aligned load below faults on an address that is not a multiple of 16, so the alignment is
  // required.
  alignas(16) std::uint8_t table[kAttributeCount];
  for (std::size_t a = 0; a < colours.size(); ++a) table[a] = static_cast<std::uint8_t>(colours[a] >> shift);
  return _mm_load_si128(reinterpret_cast<const __m128i*>(table));
}

// Sixteen attributes at a time: each channel is one shuffle of its table by
// the attributes' low 4 bits, and two rounds of interleaving lay the bytes
// out as blue, green, red, alpha, the little-endian ARGB word.
__attribute__((target("ssse3"))) void ConvertSsse3(const std::uint8_t* source, std::uint32_t* argb, std::size_t pitch,
                                                   const Colours& colours) {
  // The row loop has no tail for leftover pixels, so the width must divide evenly.
  static_assert(kScreenWidth % 16 == 0);
  const __m128i blue = ChannelTable(colours, 0), green = ChannelTable(colours, 8), red = ChannelTable(colours, 16),
                alpha = ChannelTable(colours, 24), low = _mm_set1_epi8(0x0F);
  for (int y = 0; y < kScreenHeight; ++y, source += kScreenWidth, argb += pitch) {
    for (int x = 0; x < kScreenWidth; x += 16) {
      // The mask is needed for more than range: a byte shuffle writes 0 wherever the index byte
      // has its top bit set.
      const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x)), low);
      const __m128i b = _mm_shuffle_epi8(blue, index), g = _mm_shuffle_epi8(green, index),
                    r = _mm_shuffle_epi8(red, index), a = _mm_shuffle_epi8(alpha, index);
      // Pairs up the channels: bgLow holds b0 g0 b1 g1 and so on for pixels 0 to 7, bgHigh the
      // same for pixels 8 to 15.
      const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
      const __m128i raLow = _mm_unpacklo_epi8(r, a), raHigh = _mm_unpackhi_epi8(r, a);
      auto* out = reinterpret_cast<__m128i*>(argb + x);
      // Joining 16-bit pairs gives b0 g0 r0 a0, b1 g1 r1 a1 and so on, four pixels a store. The
      // stores are unaligned because nothing here requires argb or the pitch to be aligned.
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
__attribute__((target("avx2"))) void ConvertAvx2(const std::uint8_t* source, std::uint32_t* argb, std::size_t pitch,
                                                 const Colours& colours) {
  static_assert(kScreenWidth % 32 == 0);
  // Each 128-bit half shuffles from its own table, so both halves get the same copy.
  const __m256i blue = _mm256_broadcastsi128_si256(ChannelTable(colours, 0)),
                green = _mm256_broadcastsi128_si256(ChannelTable(colours, 8)),
                red = _mm256_broadcastsi128_si256(ChannelTable(colours, 16)),
                alpha = _mm256_broadcastsi128_si256(ChannelTable(colours, 24)), low = _mm256_set1_epi8(0x0F),
                spread = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  for (int y = 0; y < kScreenHeight; ++y, source += kScreenWidth, argb += pitch) {
    for (int x = 0; x < kScreenWidth; x += 32) {
      const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
      // After the spread the low half holds groups 0, 2, 4, 6 and the high half 1, 3, 5, 7. The
      // first store thus takes groups 0 and 1, pixels 0 to 7, and the second groups 2 and 3,
      // pixels 8 to 15. Without it, pixels 4 to 7 would land in the wrong store.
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
    // The alpha byte is set in full, so every colour is opaque.
    colours[a] = 0xFF000000u | std::uint32_t{WidenChannel(c.red)} << 16 | std::uint32_t{WidenChannel(c.green)} << 8 |
                 WidenChannel(c.blue);
  }
  return colours;
}

std::vector<Conversion> SupportedConversions() {
  std::vector<Conversion> supported{Conversion::Portable};
#ifdef VGADEMO_X86_SHUFFLES
  // The order of these pushes matters: ConvertScreen takes the last entry as the fastest.
  if (__builtin_cpu_supports("ssse3")) supported.push_back(Conversion::Ssse3);
  if (__builtin_cpu_supports("avx2")) supported.push_back(Conversion::Avx2);
#endif
  return supported;
}

void ConvertScreen(const Screen& screen, std::uint32_t* argb, std::size_t pitch) {
  // The processor is asked once, at the first call, and the answer kept.
  static const Conversion fastest = SupportedConversions().back();
  ConvertScreen(screen, argb, pitch, fastest);
}

// The conversion named should be one from SupportedConversions, as the processor is not asked
// again here. The default branch serves Portable, and also any other value in a build without the
// x86 converters.
void ConvertScreen(const Screen& screen, std::uint32_t* argb, std::size_t pitch, Conversion conversion) {
  const Colours colours = ArgbColours(screen.palette);
  switch (conversion) {
#ifdef VGADEMO_X86_SHUFFLES
    case Conversion::Ssse3:
      return ConvertSsse3(screen.pixels.data(), argb, pitch, colours);
    case Conversion::Avx2:
      return ConvertAvx2(screen.pixels.data(), argb, pitch, colours);
#endif
    default:
      return ConvertPortable(screen.pixels.data(), argb, pitch, colours);
  }
}

PictureRect FitPicture(int outputWidth, int outputHeight) {
  int width = 0, height = 0;
  // Whole scales need both sides to fit: 1280x1024 gives scale 2, a 1280x960 picture with 32 rows
  // free above and below.
  if (outputWidth >= kScreenWidth && outputHeight >= kScreenHeight) {
    const int scale = WholeScale(outputWidth, outputHeight);
    width = kScreenWidth * scale;
    height = kScreenHeight * scale;
  } else if (outputWidth * kScreenHeight <= outputHeight * kScreenWidth) {
    // Cross-multiplied to compare the shapes without fractions: 320x480 gives 153600 against
    // 307200, so the width limits and the picture is 320x240. An output of width 0 gives an empty
    // picture.
    width = outputWidth;  // narrower than 4:3: the width limits
    height = outputWidth * kScreenHeight / kScreenWidth;
  } else {
    height = outputHeight;
    width = outputHeight * kScreenWidth / kScreenHeight;
  }
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// The lower bound means an area smaller than the picture also gets 1, although it does not fit;
// FitPicture therefore tests the size first.
int WholeScale(int width, int height) { return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight)); }

std::vector<std::string> GridLines(const std::vector<std::string_view>& paragraphs) {
  std::vector<std::string> rows;
  for (std::string_view text : paragraphs) {
    // The test comes last so that an empty paragraph still makes one blank row. A paragraph of 170
    // characters gives rows of 80, 80 and 10, cut without regard to words; one of exactly 80 gives
    // a single row.
    do {
      rows.emplace_back(text.substr(0, kTextColumns));
      text.remove_prefix(std::min<std::size_t>(text.size(), kTextColumns));
    } while (!text.empty());
  }
  return rows;
}

void DrawTextRows(const std::vector<std::string>& rows, std::uint32_t* argb, std::size_t pitch) {
  constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
  // Clipping both ways keeps the writes within 80 * 8 by 30 * 16 pixels, the size of the screen.
  // Cells past the end of a short row are not touched, so the picture shows through there.
  for (std::size_t row = 0; row < rows.size() && row < kTextRows; ++row) {
    for (std::size_t column = 0; column < rows[row].size() && column < kTextColumns; ++column) {
      const auto& glyph = Glyph(rows[row][column]);
      std::uint32_t* cell = argb + row * kCellHeight * pitch + column * kCellWidth;
      for (int line = 0; line < kCellHeight; ++line, cell += pitch) {
        // The top bit of a glyph byte is its leftmost pixel.
        for (int bit = 0; bit < kCellWidth; ++bit) cell[bit] = (glyph[line] & (0x80 >> bit)) ? kWhite : kBlack;
      }
    }
  }
}

}  // namespace vgademo
