/*
 * Decodes GIF and PNG files into packed 0xRRGGBB pixels and lists the default palette in that same
 * form, so decoded pixels can be looked up in it directly. The GIF path replays the frames in
 * order on one canvas; the PNG path leaves the conversion to libpng. The functions share no state,
 * and a file that cannot be opened gives an empty result, not an exception.
 */
#include "support/pictures.h"

#include <gif_lib.h>
#include <png.h>

#include <array>

namespace vgademo::testing {

std::optional<DecodedGif> DecodeGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  // Reads all frames into memory at once; a failure here must still close the handle opened above.
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  DecodedGif decoded;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  Picture canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    // A frame without a control block gets delay 0 and transparent index -1, which no pixel
    // matches, so it is drawn whole.
    DGifSavedExtensionToGCB(gif, i, &control);
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int y = 0; y < image.ImageDesc.Height; ++y) {
      for (int x = 0; x < image.ImageDesc.Width; ++x) {
        const int index = image.RasterBits[y * image.ImageDesc.Width + x];
        if (index == control.TransparentColor) continue;
        const GifColorType& c = map->Colors[index];
        // Frame coordinates are offset onto the canvas: with width 640, Left 10 and Top 2, pixel
        // (3, 1) lands at 3 * 640 + 13 = 1933.
        canvas[static_cast<std::size_t>((image.ImageDesc.Top + y) * gif->SWidth + image.ImageDesc.Left + x)] =
            static_cast<std::uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue);
      }
    }
    if (i == 0) decoded.first = canvas;
    decoded.delays.push_back(control.DelayTime);
  }
  decoded.last = canvas;
  DGifCloseFile(gif, &error);
  return decoded;
}

Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must come before PNG_IMAGE_SIZE, which depends on the format: three bytes a pixel here.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr);
  Picture picture(bytes.size() / 3);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    picture[i] = static_cast<std::uint32_t>(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
  }
  return picture;
}

std::set<std::uint32_t> DefaultColours() {
  constexpr std::array<std::array<int, 3>, 16> kLevels = {{{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}}};
  std::set<std::uint32_t> colours;
  for (const auto& c : kLevels) {
    // Adding 31 rounds to nearest: 21 gives 5386 / 63 = 85, 42 gives 170 and 63 gives 255.
    const auto widen = [](int v) { return static_cast<std::uint32_t>((v * 255 + 31) / 63); };
    colours.insert(widen(c[0]) << 16 | widen(c[1]) << 8 | widen(c[2]));
  }
  return colours;
}

}  // namespace vgademo::testing
