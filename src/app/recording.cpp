#include "app/recording.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "services/classic_time.h"

namespace vgademo {
namespace {

constexpr std::uint64_t kQuarterMicrosPerHundredth = 40'000;
// A GIF's delays count hundredths, and viewers show a delay under two
// hundredths as a slow default instead.
constexpr std::uint64_t kShortestDelay = FrameClock::kShortestFrameMicros / 10'000;

// Hundredths since the start, rounded: the delays between frames then add up
// to the whole time recorded, to within a hundredth.
std::uint64_t Hundredths(std::uint64_t quarterMicros) {
  return (quarterMicros + kQuarterMicrosPerHundredth / 2) / kQuarterMicrosPerHundredth;
}

// Within a frame's rectangle, a pixel that looks as before is left
// transparent: long runs of it cost the compression next to nothing.
constexpr std::uint8_t kUnchanged = kAttributeCount;
constexpr int kMapSize = 2 * kAttributeCount;  // the attributes and kUnchanged, a power of two

ColorMapObject* MapOf(const Palette& palette) {
  GifColorType colours[kMapSize]{};
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb6& c = palette[static_cast<std::size_t>(a)];
    colours[a] = {WidenChannel(c.red), WidenChannel(c.green), WidenChannel(c.blue)};
  }
  return GifMakeMapObject(kMapSize, colours);
}

// Which attributes show another colour on `now` than on `before`.
std::array<bool, kAttributeCount> Recoloured(const Screen& before, const Screen& now) {
  std::array<bool, kAttributeCount> recoloured{};
  for (std::size_t a = 0; a < kAttributeCount; ++a) recoloured[a] = now.palette[a] != before.palette[a];
  return recoloured;
}

struct Rectangle {
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
  bool empty() const { return bottom < 0; }
};

// Where `now` looks different from `before`: a pixel changes where its
// attribute does, or where its attribute's colour does.
Rectangle ChangedRectangle(const Screen& before, const Screen& now) {
  const auto recoloured = Recoloured(before, now);
  const bool anyRecoloured = std::find(recoloured.begin(), recoloured.end(), true) != recoloured.end();
  Rectangle changed;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* to = now.pixels.data() + row;
    const std::uint8_t* from = before.pixels.data() + row;
    int first = 0, last = kScreenWidth - 1;
    if (anyRecoloured) {
      const auto differs = [&](int x) { return to[x] != from[x] || recoloured[to[x] & 15]; };
      while (first < kScreenWidth && !differs(first)) ++first;
      if (first == kScreenWidth) continue;
      while (!differs(last)) --last;
    } else {
      if (std::memcmp(to, from, kScreenWidth) == 0) continue;
      while (to[first] == from[first]) ++first;
      while (to[last] == from[last]) --last;
    }
    changed.left = std::min(changed.left, first);
    changed.right = std::max(changed.right, last);
    changed.top = std::min(changed.top, y);
    changed.bottom = y;
  }
  return changed;
}

}  // namespace

// giflib's output: each frame's bytes gather here, and go to the file whole
// once it is known that they fit under the limit.
struct GifBytes {
  std::uint64_t limit;
  std::uint64_t inFile = 0;
  std::vector<std::uint8_t> gathered;
};

namespace {

int GatherGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto& gathered = static_cast<GifBytes*>(gif->UserData)->gathered;
  gathered.insert(gathered.end(), bytes, bytes + length);
  return length;
}

}  // namespace

FrameClock::FrameClock(int refreshHertz) : hertz_(static_cast<std::uint64_t>(std::max(refreshHertz, 1))) {
  // The fewest refreshes that make a frame stand long enough.
  const std::uint64_t refreshes = std::max<std::uint64_t>(1, (kShortestFrameMicros * hertz_ + 999'999) / 1'000'000);
  periodNumerator_ = refreshes * kQuarterMicrosPerSecond;
}

FrameClock::FrameClock(std::uint64_t periodNumerator, int hertz)
    : hertz_(static_cast<std::uint64_t>(std::max(hertz, 1))), periodNumerator_(periodNumerator) {}

FrameClock FrameClock::AtRate(int framesPerSecond) { return FrameClock(kQuarterMicrosPerSecond, framesPerSecond); }

bool FrameClock::Advance(std::uint64_t quarterMicros) {
  now_ += quarterMicros;
  if (now_ < TimeOf(framesTaken_ + 1)) return false;
  // A long request may span several frame times: the screen after it stands
  // from the latest of them. The quotient may fall one short of a frame time
  // that is already due, since frame times are rounded down.
  std::uint64_t frame = std::max(framesTaken_ + 1, now_ * hertz_ / periodNumerator_);
  while (TimeOf(frame + 1) <= now_) ++frame;
  framesTaken_ = frame;
  return true;
}

std::unique_ptr<Recording> Recording::Create(const std::string& path, const RecordingOptions& options, int refreshHertz,
                                             std::string& error) {
  auto file = OutputFile::Create(path, error);
  if (!file) return nullptr;
  const RecordingKind kind = RecordingKindOf(path).value_or(RecordingKind::Gif);
  if (kind == RecordingKind::Gif) {
    return std::unique_ptr<Recording>(
        new Recording(std::move(file), path, options.scale, FrameClock(refreshHertz), options.limitBytes));
  }
  auto video =
      VideoEncoder::Create(kind, options.video, file->stream(), options.limitBytes, options.sayWhenBehind, error);
  if (!video) return nullptr;
  auto recording = std::unique_ptr<Recording>(
      new Recording(std::move(file), path, 1, FrameClock::AtRate(options.video.fps), options.limitBytes));
  recording->video_ = std::move(video);
  return recording;
}

Recording::Recording(std::unique_ptr<OutputFile> file, std::string path, int scale, FrameClock clock,
                     std::uint64_t limitBytes)
    : file_(std::move(file)),
      path_(std::move(path)),
      bytes_(std::make_unique<GifBytes>(GifBytes{limitBytes, 0, {}})),
      scale_(scale),
      clock_(clock),
      line_(static_cast<std::size_t>(kScreenWidth * scale)) {
  for (auto& frame : pending_) frame = std::make_unique<Frame>();
}

Recording::~Recording() {
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
  }
}

void Recording::Charge(const Screen& screen, std::uint64_t quarterMicros) {
  if (stopped_) return;
  if (!started_) Take(screen, 0);
  if (clock_.Advance(quarterMicros)) Take(screen, clock_.Taken());
}

const Screen* Recording::Latest() const {
  return pendingCount_ > 0 ? &pending_[static_cast<std::size_t>(pendingCount_ - 1)]->screen
                           : started_ ? &written_ : nullptr;
}

void Recording::Take(const Screen& screen, std::uint64_t time) {
  if (stopped_) return;
  if (video_) {
    if (video_->Halted()) return StopVideo(time);
    video_->Show(screen, time);
    started_ = true;
    return;
  }
  const Screen* latest = Latest();
  if (latest != nullptr && ChangedRectangle(*latest, screen).empty()) return;
  if (pendingCount_ == 2) WriteOldest(pending_[1]->time);
  if (stopped_) return;
  Frame& frame = *pending_[static_cast<std::size_t>(pendingCount_++)];
  frame.screen.pixels = screen.pixels;
  frame.screen.palette = screen.palette;
  frame.time = time;
  started_ = true;
}

void Recording::WriteOldest(std::uint64_t until) {
  if (!WriteFrame(*pending_[0], until)) return;
  std::swap(pending_[0], pending_[1]);
  --pendingCount_;
}

bool Recording::WriteFrame(const Frame& frame, std::uint64_t until) {
  if (stopped_) return false;
  if (const int failed = Encode(frame, until); failed != 0) {
    Fail(GifErrorString(failed));
    return false;
  }
  // Room is kept for the trailer, so that a recording stopped at its limit
  // still ends as a whole file within it.
  if (bytes_->inFile + bytes_->gathered.size() + 1 > bytes_->limit) {
    if (bytes_->inFile == 0) {
      Fail("its limit of " + std::to_string(bytes_->limit) + " bytes (--record-limit) cannot hold the first frame");
    } else {
      StopAtLimit();
    }
    return false;
  }
  if (std::string why; !Send(why)) {
    Fail(why);
    return false;
  }
  written_.pixels = frame.screen.pixels;
  written_.palette = frame.screen.palette;
  anyWritten_ = true;
  return true;
}

bool Recording::Send(std::string& why) {
  std::FILE* stream = file_->stream();
  auto& gathered = bytes_->gathered;
  // Flushed at once: a full disk stops the recording when it happens.
  errno = 0;
  if (std::fwrite(gathered.data(), 1, gathered.size(), stream) != gathered.size() || std::fflush(stream) != 0) {
    why = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  bytes_->inFile += gathered.size();
  gathered.clear();
  return true;
}

int Recording::Encode(const Frame& frame, std::uint64_t until) {
  if (gif_ == nullptr) {
    int gifError = 0;
    gif_ = EGifOpen(bytes_.get(), GatherGifBytes, &gifError);
    if (gif_ == nullptr) return gifError;
    EGifSetGifVersion(gif_, true);
    firstPalette_ = frame.screen.palette;
    ColorMapObject* map = MapOf(firstPalette_);
    const int described = EGifPutScreenDesc(gif_, kScreenWidth * scale_, kScreenHeight * scale_, 5, 0, map);
    GifFreeMapObject(map);
    // Played over and over, as a clip is shared.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (described == GIF_ERROR || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
      return gif_->Error;
    }
  }
  Rectangle area{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  std::array<bool, kAttributeCount> recoloured{};
  if (anyWritten_) {
    area = ChangedRectangle(written_, frame.screen);
    recoloured = Recoloured(written_, frame.screen);
    // A frame merged at the end may look as the one before: one pixel left
    // unchanged carries its delay.
    if (area.empty()) area = {0, 0, 0, 0};
  }
  const int width = area.right - area.left + 1, height = area.bottom - area.top + 1;
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  auto to = pixels_.begin();
  for (int y = area.top; y <= area.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = area.left; x <= area.right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint8_t now = frame.screen.pixels[at] & 15;
      const bool changed = !anyWritten_ || now != written_.pixels[at] || recoloured[now];
      *to++ = changed ? now : kUnchanged;
    }
  }

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.TransparentColor = kUnchanged;
  control.DelayTime = static_cast<int>(Hundredths(until) - Hundredths(frame.time));
  GifByteType extension[4];
  const auto length = EGifGCBToExtension(&control, extension);
  ColorMapObject* map = frame.screen.palette == firstPalette_ ? nullptr : MapOf(frame.screen.palette);
  const int placed = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR &&
                     EGifPutImageDesc(gif_, area.left * scale_, area.top * scale_, width * scale_, height * scale_,
                                      false, map) != GIF_ERROR;
  if (map != nullptr) GifFreeMapObject(map);
  // giflib keeps its own copy of a frame's map and, at the next frame without
  // one, drops the pointer without freeing it; the map is written by now.
  if (gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (!placed) return gif_->Error;
  for (int y = 0; y < height; ++y) {
    GifPixelType* row = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (scale_ > 1) {
      for (int x = 0; x < width; ++x) std::fill_n(line_.begin() + x * scale_, scale_, row[x]);
      row = line_.data();
    }
    for (int copy = 0; copy < scale_; ++copy) {
      if (EGifPutLine(gif_, row, width * scale_) == GIF_ERROR) return gif_->Error;
    }
  }
  return 0;
}

// Ends the GIF after the frames written: its trailer, and the file closed.
bool Recording::Close(std::string& why) {
  bytes_->gathered.clear();  // a frame that did not fit
  int gifError = 0;
  const int closed = EGifCloseFile(gif_, &gifError);
  gif_ = nullptr;
  if (closed == GIF_ERROR) {
    why = GifErrorString(gifError);
    return false;
  }
  return Send(why);
}

void Recording::StopAtLimit() {
  stopped_ = true;
  if (std::string why; !Close(why)) {
    Fail(why);
    return;
  }
  if (onStop_) {
    onStop_("recording " + path_ + " stopped at its limit of " + std::to_string(bytes_->limit) +
            " bytes (--record-limit); the run goes on");
  }
}

// A video whose encoder failed, or whose file nears its limit, ends on what
// it showed.
void Recording::StopVideo(std::uint64_t end) {
  stopped_ = true;
  if (std::string why; !video_->Finish(nullptr, end, why)) return Fail(why);
  if (onStop_) {
    onStop_("recording " + path_ + " stopped near its limit of " + std::to_string(bytes_->limit) +
            " bytes (--record-limit); the run goes on");
  }
}

void Recording::Fail(const std::string& why) {
  stopped_ = true;
  error_ = why;
  video_.reset();  // its thread stops before the file goes
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
  }
  file_.reset();  // the partial file goes at once, and its space with it
  // At the end of the run the failure is the end's to report.
  if (!finishing_ && onStop_) {
    told_ = true;
    onStop_("cannot write recording " + path_ + ": " + why + "; the recording stops, the run goes on");
  }
}

bool Recording::Finish(const Screen& screen, std::string& error) {
  finishing_ = true;
  if (!stopped_ && video_) {
    if (std::string why; !video_->Finish(&screen, clock_.now(), why)) Fail(why);
  } else if (!stopped_) {
    const std::uint64_t end = clock_.now();
    const std::uint64_t endHundredths = Hundredths(end);
    // The screen at the end, unless a frame shows it already; too close to
    // the latest frame, it takes that frame's place.
    const Screen* latest = Latest();
    if (latest == nullptr || !ChangedRectangle(*latest, screen).empty()) {
      Frame* last = pendingCount_ > 0 ? pending_[static_cast<std::size_t>(pendingCount_ - 1)].get() : nullptr;
      if (last != nullptr && endHundredths < Hundredths(last->time) + kShortestDelay) {
        last->screen.pixels = screen.pixels;
        last->screen.palette = screen.palette;
      } else {
        Take(screen, end);
      }
    }
    // The last frame stands until the end. One that would stand too short
    // starts earlier, or where there is no room for that, joins the one before.
    if (pendingCount_ == 2) {
      Frame& before = *pending_[0];
      Frame& last = *pending_[1];
      if (endHundredths < Hundredths(last.time) + kShortestDelay) {
        if (endHundredths >= Hundredths(before.time) + 2 * kShortestDelay) {
          last.time = (endHundredths - kShortestDelay) * kQuarterMicrosPerHundredth;
        } else {
          before.screen.pixels = last.screen.pixels;
          before.screen.palette = last.screen.palette;
          pendingCount_ = 1;
        }
      }
      if (pendingCount_ == 2) WriteOldest(last.time);
    }
    if (pendingCount_ == 1 && WriteFrame(*pending_[0], end)) pendingCount_ = 0;
    if (std::string why; !stopped_ && !Close(why)) Fail(why);
  }
  if (!error_.empty()) {
    error = told_ ? "" : error_;
    return false;
  }
  return file_->Commit(error);
}

std::optional<double> Recording::VideoSpeed() const {
  if (!video_ || video_->SpeedOverRealTime() <= 0) return std::nullopt;
  return video_->SpeedOverRealTime();
}

void RecordingPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  if (pollsMade_ >= leadInPolls_) {
    recording_.Charge(screen, ClassicQuarters(request, pixels));
  }
  ForwardingPlatform::AfterRequest(screen, request, pixels);
}

void RecordingPlatform::AfterPoll(std::uint64_t pollNumber) {
  // The lead-in's last poll already counts: the effect started at draws after it.
  if (screen_ != nullptr && pollNumber > leadInPolls_) recording_.Charge(*screen_, kClassicPollQuarters);
  pollsMade_ = pollNumber;
  ForwardingPlatform::AfterPoll(pollNumber);
}

}  // namespace vgademo
