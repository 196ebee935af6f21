#include "support/videos.h"

#include <cstdio>

#include "platform/common/picture.h"

namespace vgademo::testing {
namespace {

// What a command printed on standard output.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

// ffprobe's key=value lines for the video stream and the container, frames
// counted by decoding them.
std::map<std::string, std::string> ProbeVideo(const std::string& path) {
  std::map<std::string, std::string> fields;
  const std::string lines = Output(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,profile,width,height,r_frame_rate,nb_read_frames,pix_fmt,color_range,color_space,"
      "color_primaries,color_transfer:format=duration -of default=noprint_wrappers=1 " +
      Quoted(path));
  std::size_t start = 0;
  for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = lines.substr(start, end - start);
    if (const auto equals = line.find('='); equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

// The last frame decoded to 8-bit RGB, as 0xRRGGBB.
Picture LastVideoFrame(const std::string& path, int frames, int width, int height) {
  const std::string bytes = Output("ffmpeg -v error -i " + Quoted(path) + " -vf 'select=eq(n\\," +
                                   std::to_string(frames - 1) + ")' -vsync 0 -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  Picture picture;
  if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return picture;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
    picture.push_back(byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2));
  }
  return picture;
}

// The screenshot as a video of this size shows it: filled at 4:3 by the
// window's sharp scaling, black around it.
Picture ScaledToVideo(const Picture& screen, int width, int height) {
  Picture frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const PictureRect place = FitPicture(width, height, PictureScale::Fill);
  ScaledPicture scaled(place.width, place.height);
  scaled.Draw(screen.data(), frame.data() + place.y * width + place.x, static_cast<std::size_t>(width));
  for (std::uint32_t& pixel : frame) pixel &= 0xFFFFFF;
  return frame;
}

}  // namespace vgademo::testing
