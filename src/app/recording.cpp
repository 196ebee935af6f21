#include "app/recording.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "services/classic_time.h"

namespace vgademo {
namespace {

// Frames stand at least this long: a GIF's delays count hundredths, and
// viewers show a delay under two hundredths as a slow default instead.
constexpr std::uint64_t kShortestFrameMicros = 20'000;
constexpr std::uint64_t kQuarterMicrosPerHundredth = 40'000;

// Hundredths since the start, rounded: the delays between frames then add up
// to the whole time recorded, to within a hundredth.
std::uint64_t Hundredths(std::uint64_t quarterMicros) {
  return (quarterMicros + kQuarterMicrosPerHundredth / 2) / kQuarterMicrosPerHundredth;
}


struct Writer {
  std::FILE* stream;
  int savedErrno = 0;
};

int WriteGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* writer = static_cast<Writer*>(gif->UserData);
  const auto written = std::fwrite(bytes, 1, static_cast<std::size_t>(length), writer->stream);
  if (written != static_cast<std::size_t>(length) && writer->savedErrno == 0) writer->savedErrno = errno;
  return static_cast<int>(written);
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

}  // namespace

std::unique_ptr<Recording> Recording::Create(const std::string& path, const RecordingOptions& options, int refreshHertz,
                                             std::string& error) {
  auto file = OutputFile::Create(path, error);
  if (!file) return nullptr;
  if (const RecordingKind kind = RecordingKindOf(path).value_or(RecordingKind::Gif); kind != RecordingKind::Gif) {
    auto video = VideoEncoder::Create(kind, options.video, file->stream(), options.sayWhenBehind, error);
    if (!video) return nullptr;
    // A frame at each of the video's frame times.
    auto recording = std::unique_ptr<Recording>(
        new Recording(std::move(file), 1, kQuarterMicrosPerSecond, options.video.fps));
    recording->video_ = std::move(video);
    return recording;
  }
  const int scale = options.scale;
  // The fewest refreshes that make a frame stand long enough.
  const std::uint64_t hertz = static_cast<std::uint64_t>(std::max(refreshHertz, 1));
  const std::uint64_t refreshes = std::max<std::uint64_t>(1, (kShortestFrameMicros * hertz + 999'999) / 1'000'000);
  return std::unique_ptr<Recording>(
      new Recording(std::move(file), scale, refreshes * kQuarterMicrosPerSecond, refreshHertz));
}

Recording::Recording(std::unique_ptr<OutputFile> file, int scale, std::uint64_t framePeriodNumerator,
                     int refreshHertz)
    : file_(std::move(file)),
      scale_(scale),
      framePeriodNumerator_(framePeriodNumerator),
      refreshHertz_(std::max(refreshHertz, 1)),
      line_(static_cast<std::size_t>(kScreenWidth * scale)) {}

Recording::~Recording() {
  if (gif_ != nullptr) {
    int ignored = 0;
    delete static_cast<Writer*>(gif_->UserData);
    EGifCloseFile(gif_, &ignored);
  }
}

bool Recording::Failed(int gifError) {
  if (error_.empty()) {
    const int saved = gif_ != nullptr ? static_cast<Writer*>(gif_->UserData)->savedErrno : 0;
    error_ = saved != 0 ? std::strerror(saved) : GifErrorString(gifError);
  }
  return false;
}

void Recording::Charge(const Screen& screen, std::uint64_t quarterMicros) {
  if (!started_) Take(screen, 0);
  now_ += quarterMicros;
  const std::uint64_t due = framePeriodNumerator_ * (framesTaken_ + 1) / static_cast<std::uint64_t>(refreshHertz_);
  if (now_ < due) return;
  // A long request may span several frame times: the screen after it stands
  // from the latest of them.
  framesTaken_ = now_ * static_cast<std::uint64_t>(refreshHertz_) / framePeriodNumerator_;
  Take(screen, framePeriodNumerator_ * framesTaken_ / static_cast<std::uint64_t>(refreshHertz_));
}

void Recording::Take(const Screen& screen, std::uint64_t time) {
  if (!error_.empty()) return;
  if (video_) {
    video_->Show(screen, time);
    started_ = true;
    return;
  }
  // The colours each attribute changed to since the frames shown: a pixel
  // changes where its attribute does, or where its attribute's colour does.
  bool recoloured[kAttributeCount];
  bool anyRecoloured = false;
  for (int a = 0; a < kAttributeCount; ++a) {
    const auto i = static_cast<std::size_t>(a);
    recoloured[a] = !started_ || screen.palette[i] != shown_.palette[i];
    anyRecoloured = anyRecoloured || recoloured[a];
  }
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    const std::uint8_t* now = screen.pixels.data() + row;
    const std::uint8_t* before = shown_.pixels.data() + row;
    int first = 0, last = kScreenWidth - 1;
    if (anyRecoloured) {
      const auto changed = [&](int x) { return now[x] != before[x] || recoloured[now[x] & 15]; };
      while (first < kScreenWidth && !changed(first)) ++first;
      if (first == kScreenWidth) continue;
      while (!changed(last)) --last;
    } else {
      if (std::memcmp(now, before, kScreenWidth) == 0) continue;
      while (now[first] == before[first]) ++first;
      while (now[last] == before[last]) --last;
    }
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (!started_) {
    top = left = 0;
    bottom = kScreenHeight - 1;
    right = kScreenWidth - 1;
    firstPalette_ = screen.palette;
  }
  if (bottom < 0) return;  // nothing looks different

  if (hasPending_) Write(pending_, time);
  pending_.left = left;
  pending_.top = top;
  pending_.width = right - left + 1;
  pending_.height = bottom - top + 1;
  pending_.pixels.resize(static_cast<std::size_t>(pending_.width) * static_cast<std::size_t>(pending_.height));
  auto to = pending_.pixels.begin();
  for (int y = top; y <= bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = left; x <= right; ++x) {
      const std::uint8_t now = screen.pixels[row + static_cast<std::size_t>(x)] & 15;
      const bool changed = !started_ || now != shown_.pixels[row + static_cast<std::size_t>(x)] || recoloured[now];
      *to++ = changed ? now : kUnchanged;
    }
  }
  pending_.palette = screen.palette;
  pending_.time = time;
  hasPending_ = true;
  shown_.pixels = screen.pixels;
  shown_.palette = screen.palette;
  started_ = true;
}

void Recording::Write(Frame& frame, std::uint64_t until) {
  if (!error_.empty()) return;
  int gifError = 0;
  if (gif_ == nullptr) {
    auto* writer = new Writer{file_->stream()};
    gif_ = EGifOpen(writer, WriteGifBytes, &gifError);
    if (gif_ == nullptr) {
      delete writer;
      Failed(gifError);
      return;
    }
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = MapOf(firstPalette_);
    const int described = EGifPutScreenDesc(gif_, kScreenWidth * scale_, kScreenHeight * scale_, 5, 0, map);
    GifFreeMapObject(map);
    // Played over and over, as a clip is shared.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (described == GIF_ERROR || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
      Failed(gif_->Error);
      return;
    }
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.TransparentColor = kUnchanged;
  control.DelayTime = static_cast<int>(Hundredths(until) - Hundredths(frame.time));
  GifByteType extension[4];
  const auto length = EGifGCBToExtension(&control, extension);
  ColorMapObject* map = frame.palette == firstPalette_ ? nullptr : MapOf(frame.palette);
  const int placed = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR &&
                     EGifPutImageDesc(gif_, frame.left * scale_, frame.top * scale_, frame.width * scale_,
                                      frame.height * scale_, false, map) != GIF_ERROR;
  if (map != nullptr) GifFreeMapObject(map);
  // giflib keeps its own copy of a frame's map and, at the next frame without
  // one, drops the pointer without freeing it; the map is written by now.
  if (gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (!placed) {
    Failed(gif_->Error);
    return;
  }
  const int width = frame.width * scale_;
  for (int y = 0; y < frame.height; ++y) {
    GifPixelType* row = frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
    if (scale_ > 1) {
      for (int x = 0; x < frame.width; ++x) std::fill_n(line_.begin() + x * scale_, scale_, row[x]);
      row = line_.data();
    }
    for (int copy = 0; copy < scale_; ++copy) {
      if (EGifPutLine(gif_, row, width) == GIF_ERROR) {
        Failed(gif_->Error);
        return;
      }
    }
  }
}

bool Recording::Finish(const Screen& screen, std::string& error) {
  if (video_) return video_->Finish(screen, now_, error) && file_->Commit(error);
  Take(screen, now_);
  if (hasPending_) Write(pending_, now_);
  hasPending_ = false;
  if (gif_ != nullptr) {
    auto* writer = static_cast<Writer*>(gif_->UserData);
    int gifError = 0;
    const int closed = EGifCloseFile(gif_, &gifError);
    gif_ = nullptr;
    if (closed == GIF_ERROR && error_.empty()) error_ = writer->savedErrno ? std::strerror(writer->savedErrno) : GifErrorString(gifError);
    delete writer;
  }
  if (!error_.empty()) {
    error = error_;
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
