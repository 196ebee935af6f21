#pragma once
// A recording of the run as the window shows it at classic speed: an
// animated GIF, or a video (app/video_encoder.h). Each request and poll is
// charged its classic time; the screen is taken at each frame time (for a
// GIF every other refresh of a 60 Hz display, or the window's own; for a
// video each of its frames), and a GIF's frame stores only the rectangle
// whose colours changed, palette changes included. The time is classic,
// never the wall clock's, so the same headless command always gives the
// same bytes.
#include <array>
#include <cstdint>
#include <functional>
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

struct GifBytes;

// The times at which a recording takes the screen: for a GIF every
// `refreshes` of a display of `hertz`, chosen so that a frame stands at least
// the shortest delay viewers honour; for a video each of its frames. Times
// are classic quarter microseconds since the start; each frame time is
// strictly later than the one before.
class FrameClock {
 public:
  static constexpr std::uint64_t kShortestFrameMicros = 20'000;

  explicit FrameClock(int refreshHertz);
  static FrameClock AtRate(int framesPerSecond);

  // Classic time passes; true when it crossed a frame time, whose time
  // `Taken()` then gives (the latest crossed, when one step spans several).
  bool Advance(std::uint64_t quarterMicros);
  std::uint64_t Taken() const { return TimeOf(framesTaken_); }
  std::uint64_t now() const { return now_; }

 private:
  FrameClock(std::uint64_t periodNumerator, int hertz);
  std::uint64_t TimeOf(std::uint64_t frame) const { return periodNumerator_ * frame / hertz_; }

  std::uint64_t hertz_;
  std::uint64_t periodNumerator_;  // a frame period is this / hertz_, in quarter microseconds
  std::uint64_t now_ = 0;
  std::uint64_t framesTaken_ = 0;
};

struct RecordingOptions {
  static constexpr std::uint64_t kDefaultLimitBytes = 1'000'000'000;

  int scale = 1;       // a GIF's enlargement
  VideoOptions video;  // a video's frame, rate and quality
  // The file never grows past this: the recording stops at the last frame
  // that fits.
  std::uint64_t limitBytes = kDefaultLimitBytes;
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

  // Told once, at the moment the recording stops before the run's end (its
  // limit reached, or a write failed), with what to tell the user.
  void OnStop(std::function<void(const std::string&)> told) { onStop_ = std::move(told); }

  // Classic time passes; the screen is taken at every frame time it crosses.
  void Charge(const Screen& screen, std::uint64_t quarterMicros);
  // The run ended with this screen: the last frame, and the file in place.
  // False when any of it could not be written, with the reason in `error`,
  // or an empty `error` where OnStop already told it.
  bool Finish(const Screen& screen, std::string& error);
  // A video's seconds of classic time per second of the wall clock, once
  // finished and written; nullopt for a GIF.
  std::optional<double> VideoSpeed() const;

 private:
  struct Frame {
    Screen screen;           // what it shows
    std::uint64_t time = 0;  // quarter microseconds of classic time
  };
  Recording(std::unique_ptr<OutputFile> file, std::string path, int scale, FrameClock clock, std::uint64_t limitBytes);
  const Screen* Latest() const;  // what the latest frame shows; nullptr before the first
  void Take(const Screen& screen, std::uint64_t time);
  void WriteOldest(std::uint64_t until);
  bool WriteFrame(const Frame& frame, std::uint64_t until);
  int Encode(const Frame& frame, std::uint64_t until);  // giflib's error, 0 for none
  bool Send(std::string& why);
  bool Close(std::string& why);
  void StopAtLimit();
  void StopVideo(std::uint64_t end);
  void Fail(const std::string& why);

  std::unique_ptr<OutputFile> file_;
  std::string path_;  // as the user named it, for messages
  std::unique_ptr<GifBytes> bytes_;
  GifFileType* gif_ = nullptr;
  int scale_;
  FrameClock clock_;
  // Frames taken and not yet written, oldest first: a frame's delay is known
  // once the next one is taken, and the last two may still merge at the end.
  std::array<std::unique_ptr<Frame>, 2> pending_;
  int pendingCount_ = 0;
  bool started_ = false;
  bool anyWritten_ = false;
  Screen written_;  // what the frames written show
  Palette firstPalette_{};
  bool stopped_ = false;    // nothing more is written
  bool finishing_ = false;  // the run has ended
  std::string error_;       // a write that failed
  bool told_ = false;       // error_ went to onStop_ when it happened
  std::function<void(const std::string&)> onStop_;
  std::vector<std::uint8_t> pixels_;  // one frame's rectangle, giflib's pixel type
  std::vector<std::uint8_t> line_;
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
