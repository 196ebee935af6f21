#pragma once
// A recording of the run as the window shows it at classic speed: an
// animated GIF, or a video (app/video_encoder.h). Each request and poll is
// charged its classic time; the screen is taken at each frame time (for a
// GIF every other refresh of a 60 Hz display, or the window's own; for a
// video each of its frames), and a GIF's frame stores only the rectangle
// whose colours changed, palette changes included. The time is classic,
// never the wall clock's, so the same headless command always gives the
// same bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "app/video_encoder.h"
#include "services/forwarding_platform.h"
#include "services/screen.h"

struct GifFileType;  // giflib's, met only in recording.cpp

namespace vgademo {

struct RecordingOptions {
  int scale = 1;       // a GIF's enlargement
  VideoOptions video;  // a video's frame, rate and quality
  // A run paced by the clock says so when a video's encoder holds it up.
  bool sayWhenBehind = false;
};

class Recording {
 public:
  static constexpr int kLargestScale = 8;
  // The display a headless recording stands for.
  static constexpr int kHeadlessRefreshHertz = 60;

  // A GIF, or the video the path's extension names; nullptr with the reason
  // when the file or its encoder cannot be made.
  static std::unique_ptr<Recording> Create(const std::string& path, const RecordingOptions& options, int refreshHertz,
                                           std::string& error);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // Classic time passes; the screen is taken at every frame time it crosses.
  void Charge(const Screen& screen, std::uint64_t quarterMicros);
  // The run ended with this screen: the last frame, and the file in place.
  // False with the reason when any of it could not be written.
  bool Finish(const Screen& screen, std::string& error);
  // A video's seconds of classic time per second of the wall clock, once
  // finished and written; nullopt for a GIF.
  std::optional<double> VideoSpeed() const;

 private:
  struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // the rectangle's attributes
    Palette palette{};
    std::uint64_t time = 0;  // quarter microseconds of classic time
  };

  Recording(std::unique_ptr<OutputFile> file, int scale, std::uint64_t framePeriodTimes4e6, int refreshHertz);
  void Take(const Screen& screen, std::uint64_t time);
  void Write(Frame& frame, std::uint64_t until);
  bool Failed(int gifError);

  std::unique_ptr<OutputFile> file_;
  GifFileType* gif_ = nullptr;
  int scale_;
  std::uint64_t framePeriodNumerator_;  // a frame period is this / refresh hertz, in quarter microseconds
  int refreshHertz_;
  std::uint64_t now_ = 0;
  std::uint64_t framesTaken_ = 0;
  bool started_ = false;
  Screen shown_;  // what the frames written and pending show
  Palette firstPalette_{};
  Frame pending_;  // written once the next frame's time, and so its delay, is known
  bool hasPending_ = false;
  std::string error_;  // the first failure; nothing more is written after it
  std::vector<std::uint8_t> line_;  // giflib's pixel type
  std::unique_ptr<VideoEncoder> video_;  // takes the frames instead, for a video
};

// Passes every call on, charging each request and poll to the recording
// once the lead-in polls of --start are past: the recording begins with the
// effect the run was started at.
class RecordingPlatform final : public ForwardingPlatform {
 public:
  RecordingPlatform(Platform& inner, Recording& recording, std::uint64_t leadInPolls)
      : ForwardingPlatform(inner), recording_(recording), leadInPolls_(leadInPolls) {}

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void AfterPoll(std::uint64_t pollNumber) override;

 private:
  Recording& recording_;
  std::uint64_t leadInPolls_;
  std::uint64_t pollsMade_ = 0;
  const Screen* screen_ = nullptr;
};

}  // namespace vgademo
