#pragma once
// Videos the program writes, read back by Debian's ffprobe and ffmpeg.
#include <map>
#include <string>

#include "support/pictures.h"

namespace vgademo::testing {

// ffprobe's fields for the video stream and the container (codec_name,
// width, height, r_frame_rate, pix_fmt, the colour tags, duration), and
// nb_read_frames, the frames counted by decoding them all.
std::map<std::string, std::string> ProbeVideo(const std::string& path);

// The last of `frames` frames decoded to 8-bit RGB; empty when it is not
// that size.
Picture LastVideoFrame(const std::string& path, int frames, int width, int height);

// A screenshot as a video of this size shows it: filled at 4:3 by the
// window's sharp scaling, black around it.
Picture ScaledToVideo(const Picture& screen, int width, int height);

}  // namespace vgademo::testing
