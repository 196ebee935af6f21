// The screenshot on WebAssembly under Node.js, where there is no libpng: the
// same indexed PNG (8-bit pixels, the 16-entry palette), compressed by
// Node's own zlib, and written through the program's one output routine, so
// that failures read as they do natively.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/output_file.h"
#include "app/screenshot.h"

namespace {

// The PNG file's bytes, in a buffer from malloc that the caller frees.
EM_JS(int, EncodeIndexedPng, (const std::uint8_t* pixels, int width, int height, const std::uint8_t* palette,
                              int entries, std::uint8_t** encoded), {
  const zlib = require('zlib');
  // zlib's CRC-32, from the trailer of a stored gzip member (Node.js 18's zlib has no crc32 of its own).
  const crc32 = (data) => { const member = zlib.gzipSync(data, { level: 0 }); return member.readUInt32LE(member.length - 8); };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const framed = Buffer.alloc(body.length + 8);
    framed.writeUInt32BE(data.length, 0);
    body.copy(framed, 4);
    framed.writeUInt32BE(crc32(body), body.length + 4);
    return framed;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 3, 0, 0, 0], 8);  // 8 bits, indexed colour, deflate, no filtering method change, no interlace
  const rows = Buffer.alloc((width + 1) * height);  // each row led by filter type 0
  for (let y = 0; y < height; ++y) rows.set(HEAPU8.subarray(pixels + y * width, pixels + (y + 1) * width), y * (width + 1) + 1);
  const png = Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('PLTE', Buffer.from(HEAPU8.subarray(palette, palette + 3 * entries))), chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0))
  ]);
  const buffer = _malloc(png.length);
  HEAPU8.set(png, buffer);
  HEAPU32[encoded >> 2] = buffer;
  return png.length;
});

}  // namespace

namespace vgademo {

bool WriteScreenshot(const Screen& screen, const std::string& path, std::string& error) {
  std::uint8_t palette[3 * kAttributeCount];
  for (std::size_t a = 0; a < kAttributeCount; ++a) {
    palette[3 * a] = WidenChannel(screen.palette[a].red);
    palette[3 * a + 1] = WidenChannel(screen.palette[a].green);
    palette[3 * a + 2] = WidenChannel(screen.palette[a].blue);
  }
  std::uint8_t* encoded = nullptr;
  const auto size = static_cast<std::size_t>(
      EncodeIndexedPng(screen.pixels.data(), kScreenWidth, kScreenHeight, palette, kAttributeCount, &encoded));

  const auto file = OutputFile::Create(path, error);
  bool written = file != nullptr;
  if (written && std::fwrite(encoded, 1, size, file->stream()) != size) {
    error = std::strerror(errno);
    written = false;
  }
  std::free(encoded);
  return written && file->Commit(error);
}

}  // namespace vgademo
