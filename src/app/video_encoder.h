#pragma once
// A video of the run: H.264 in MP4 or VP9 in WebM, at a steady frame rate of
// classic time, each frame the screen at its time, scaled to the frame by
// the window's sharp fill with black borders. The recording's clock says
// when each screen stands; the encoding runs on a thread of its own behind a
// bounded queue of screens, so the run only waits for it when the queue is
// full. Its threads and settings are fixed: the same run gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/screen.h"

namespace vgademo {

// What a recording's file holds, by its name's extension.
enum class RecordingKind : std::uint8_t { Gif, Mp4, Webm };

struct RecordingExtension {
  std::string_view extension;
  RecordingKind kind;
};
inline constexpr RecordingExtension kRecordingExtensions[] = {
    {".gif", RecordingKind::Gif}, {".mp4", RecordingKind::Mp4}, {".webm", RecordingKind::Webm}};

// The kind a path's extension names, in any case; nullopt for none of them.
constexpr std::optional<RecordingKind> RecordingKindOf(std::string_view path) {
  for (const RecordingExtension& known : kRecordingExtensions) {
    const std::string_view extension = known.extension;
    if (path.size() <= extension.size()) continue;
    const std::string_view end = path.substr(path.size() - extension.size());
    bool same = true;
    for (std::size_t i = 0; i < end.size(); ++i) {
      const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
      same = same && c == extension[i];
    }
    if (same) return known.kind;
  }
  return std::nullopt;
}

struct VideoOptions {
  static constexpr int kLargestWidth = 7680;
  static constexpr int kLargestHeight = 4320;
  static constexpr int kRates[] = {30, 50, 60};

  int width = 1920;
  int height = 1080;
  int fps = 60;  // frames per second of classic time
  // Every pixel as the scaled picture has it (4:4:4 RGB), instead of the
  // 4:2:0 BT.709 that players and sharing sites take.
  bool lossless = false;
};

// The encoder's side lives in a module of its own (app/video_module.cpp),
// loaded only when a video is recorded: any other run maps none of FFmpeg's
// libraries, which take more address space than the whole program.
class VideoEncoder {
 public:
  // An encoder writing to `stream` (a seekable file), its container's header
  // written; nullptr with the reason when the module cannot be loaded, the
  // installed FFmpeg lacks the encoder (named) or refuses the settings. The
  // file never grows past `limitBytes`. With `sayWhenBehind`, a run that has
  // to wait for the encoder says so, once.
  static std::unique_ptr<VideoEncoder> Create(RecordingKind kind, const VideoOptions& options, std::FILE* stream,
                                              std::uint64_t limitBytes, bool sayWhenBehind, std::string& error);
  virtual ~VideoEncoder() = default;

  // The screen stands from classic time `time` (quarter microseconds) on: it
  // shows from the first frame at or after that time.
  virtual void Show(const Screen& screen, std::uint64_t time) = 0;
  // True once the encoder has failed, or once the file has come so near its
  // limit that only the room to close it is left: the video should finish.
  virtual bool Halted() const = 0;
  // The video ends at classic time `end` with the screen `last` in its last
  // frame (nullptr: the screen shown last); the frames are as many as the
  // end's time holds, rounded, and at least one. Every frame is encoded and
  // the container closed; false with the reason when any of it could not be
  // written.
  virtual bool Finish(const Screen* last, std::uint64_t end, std::string& error) = 0;
  // Seconds of classic time recorded per second of the wall clock, from the
  // encoder's start to its finish.
  virtual double SpeedOverRealTime() const = 0;
};

// The video module's one entry, as VideoEncoder::Create's arguments.
using CreateVideoEncoderFunction = VideoEncoder* (*)(RecordingKind kind, const VideoOptions& options, std::FILE* stream,
                                                     std::uint64_t limitBytes, bool sayWhenBehind, std::string& error);
inline constexpr const char* kCreateVideoEncoderEntry = "vgademo_create_video_encoder";

}  // namespace vgademo
