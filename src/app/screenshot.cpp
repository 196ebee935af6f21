/*
 * Encodes the screen with libpng into an output file and commits the file only once the whole
 * picture is written. A libpng error stores its message in the caller's string and jumps back into
 * WritePng, which frees the libpng structures and returns false.
 */
#include "app/screenshot.h"

#include <png.h>

#include "app/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vgademo {
namespace {

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng requires that an error handler never return; this lands at the setjmp in WritePng.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's own writer reports a failed write as a bare "Write Error"; this
// one keeps the system's reason.
void WriteData(png_structp png, png_bytep data, std::size_t length) {
  if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length) {
    png_error(png, std::strerror(errno));
  }
}

void FlushData(png_structp) {}

// Kept apart from WriteScreenshot so that no object with a destructor lives in
// the frame that setjmp returns to.
bool WritePng(std::FILE* file, const Screen& screen, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp is reached only when `info` exists, and returns nonzero after an error in the calls
  // below. `png` and `info` are not changed after it, so both still hold their values for the
  // cleanup.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // A failed png_create_info_struct may leave no message; one from OnPngError is kept.
    if (error.empty()) error = "out of memory";
    return false;
  }
  png_set_write_fn(png, file, WriteData, FlushData);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kAttributeCount];
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb6& c = screen.palette[static_cast<std::size_t>(a)];
    palette[a] = {WidenChannel(c.red), WidenChannel(c.green), WidenChannel(c.blue)};
  }
  png_set_PLTE(png, info, palette, kAttributeCount);
  // The header and palette must be set before this call writes them, and the rows come after it.
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, screen.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteScreenshot(const Screen& screen, const std::string& path, std::string& error) {
  const auto file = OutputFile::Create(path, error);
  // Each step runs only if the one before succeeded, so a half-written picture is never committed.
  return file && WritePng(file->stream(), screen, error) && file->Commit(error);
}

}  // namespace vgademo
