// The video module: FFmpeg's encoders behind VideoEncoder, loaded by the
// program only when it records a video.
#include "app/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/common/picture.h"
#include "services/classic_time.h"

namespace vgademo {
namespace {

// The encoders' own threads: fixed, because their output depends on how
// many there are, and the same run must give the same bytes on any machine.
constexpr int kEncoderThreads = 4;
// Screens waiting for the encoder: two seconds of frames that all differ at
// 60 a second, about 37 MB, which carry a window run on two busy cores
// through the heaviest stretches of drawing.
constexpr std::size_t kQueuedScreens = 120;
// A keyframe at least this often, for seeking.
constexpr int kKeyframeSeconds = 4;
// Frames an encoder may hold before it gives out their packets.
constexpr std::uint64_t kEncoderDelayFrames = 40;

struct Format {
  RecordingKind kind;
  const char* container;  // FFmpeg's name for the muxer
  const char* what;
  const char* encoder;
  // The scaled picture's own RGB as it is, for MP4 only: libvpx's lossless
  // VP9 corrupts its memory when its threads share the work.
  const char* losslessEncoder;
};

constexpr Format kFormats[] = {
    {RecordingKind::Mp4, "mp4", "H.264 video", "libx264", "libx264rgb"},
    {RecordingKind::Webm, "webm", "VP9 video", "libvpx-vp9", nullptr},
};

// The settings of each encoder, chosen for flat 16-colour pictures with
// sharp edges: lossy at a quality where the palette's colours come back
// within a few levels, and as fast as each encoder goes, for 1080p at 60
// frames a second of real time on two cores.
struct Setting {
  const char* name;
  const char* value;
};
std::vector<Setting> SettingsOf(RecordingKind kind, bool lossless) {
  if (kind == RecordingKind::Mp4) {
    if (lossless) return {{"preset", "superfast"}, {"qp", "0"}};
    // The fastest preset: at 1080p it takes about half the time of the next
    // (superfast) and a third of veryfast's, which keeps the window's pace
    // on two cores, for files about twice as large.
    return {{"preset", "ultrafast"}, {"crf", "18"}};
  }
  return {{"deadline", "realtime"}, {"cpu-used", "8"}, {"tune-content", "screen"}, {"row-mt", "1"},
          {"tile-columns", "2"},      {"lag-in-frames", "0"}, {"crf", "24"},           {"b", "0"}};
}

// BT.709 at limited range, in 16.16 fixed point from the standard's luma
// weights, so that every compiler rounds it alike.
constexpr double kRedWeight = 0.2126, kBlueWeight = 0.0722, kGreenWeight = 1 - kRedWeight - kBlueWeight;
constexpr std::int64_t Fixed(double value) { return static_cast<std::int64_t>(value * 65536 + (value < 0 ? -0.5 : 0.5)); }
constexpr double kLumaSpan = 219.0 / 255, kChromaSpan = 224.0 / 255;
constexpr std::int64_t kYr = Fixed(kRedWeight * kLumaSpan), kYg = Fixed(kGreenWeight * kLumaSpan),
                       kYb = Fixed(kBlueWeight * kLumaSpan);
constexpr std::int64_t kUr = Fixed(-kRedWeight / (2 * (1 - kBlueWeight)) * kChromaSpan),
                       kUg = Fixed(-kGreenWeight / (2 * (1 - kBlueWeight)) * kChromaSpan), kUb = Fixed(0.5 * kChromaSpan);
constexpr std::int64_t kVr = Fixed(0.5 * kChromaSpan), kVg = Fixed(-kGreenWeight / (2 * (1 - kRedWeight)) * kChromaSpan),
                       kVb = Fixed(-kBlueWeight / (2 * (1 - kRedWeight)) * kChromaSpan);

std::uint32_t Channel(std::int64_t offset, std::int64_t sum) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(offset + ((sum + 32768) >> 16), 0, 255));
}

// Each attribute's colour as Y, U and V in the bytes where red, green and
// blue stand in an ARGB word: the sharp fill blends them as it blends those,
// and a blend of the converted colours is the conversion of the blend.
constexpr std::uint32_t kBlackYuv = 16u << 16 | 128u << 8 | 128u;
std::array<std::uint32_t, kAttributeCount> YuvColours(const Palette& palette) {
  std::array<std::uint32_t, kAttributeCount> colours{};
  for (std::size_t a = 0; a < colours.size(); ++a) {
    const std::int64_t r = WidenChannel(palette[a].red), g = WidenChannel(palette[a].green),
                       b = WidenChannel(palette[a].blue);
    colours[a] = Channel(16, kYr * r + kYg * g + kYb * b) << 16 | Channel(128, kUr * r + kUg * g + kUb * b) << 8 |
                 Channel(128, kVr * r + kVg * g + kVb * b);
  }
  return colours;
}

// FFmpeg's messages kept, not printed: the last error goes into the
// program's own message when an encoder refuses.
std::mutex gLogMutex;
std::string gLastLogError;

void KeepLog(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int prefix = 0;
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  const std::lock_guard lock(gLogMutex);
  gLastLogError = text;
}

std::string LastLogError() {
  const std::lock_guard lock(gLogMutex);
  return gLastLogError;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The encoder's side: FFmpeg's contexts, the queue and the thread that
// empties it.
struct Work {
  struct Job {
    std::unique_ptr<Screen> screen;
    std::uint64_t frames;  // how many frames in a row show it
  };

  ~Work() {
    {
      const std::lock_guard lock(mutex);
      abandoned = closing = true;
    }
    ready.notify_one();
    if (thread.joinable()) thread.join();
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_free_context(container);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  void Push(const Screen& screen, std::uint64_t frames) {
    std::unique_ptr<Screen> copy;
    {
      const std::lock_guard lock(mutex);
      if (!spare.empty()) {
        copy = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (!copy) copy = std::make_unique<Screen>();
    copy->pixels = screen.pixels;
    copy->palette = screen.palette;
    std::unique_lock lock(mutex);
    if (queue.size() >= kQueuedScreens) {
      if (sayWhenBehind && !saidBehind) {
        std::fputs("vgademo: the video encoder cannot keep up; the run waits for it\n", stderr);
        saidBehind = true;
      }
      space.wait(lock, [&] { return queue.size() < kQueuedScreens; });
    }
    queue.push_back({std::move(copy), frames});
    lock.unlock();
    ready.notify_one();
  }

  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !queue.empty() || closing; });
        if (queue.empty() || abandoned) break;
        job = std::move(queue.front());
        queue.pop_front();
      }
      space.notify_one();
      if (!error.empty()) continue;  // emptied without work, so the run never waits on a failed encoder
      Draw(*job.screen);
      {
        const std::lock_guard lock(mutex);
        spare.push_back(std::move(job.screen));
      }
      for (std::uint64_t i = 0; i < job.frames && error.empty(); ++i) {
        frame->pts = nextPts++;
        ++framesSent;
        Encode(frame);
      }
    }
    if (abandoned) return;
    if (error.empty()) Encode(nullptr);
    if (error.empty() && av_write_trailer(container) < 0) Fail(AVERROR(EIO));
    if (error.empty()) avio_flush(io);
    if (error.empty() && io->error < 0) Fail(io->error);
  }

  // The screen scaled into the frame's picture, converted as the encoder
  // takes it.
  void Draw(const Screen& screen) {
    const std::size_t width = static_cast<std::size_t>(codec->width);
    std::uint32_t* at = canvas.data() + static_cast<std::size_t>(place.y) * width + static_cast<std::size_t>(place.x);
    if (lossless) {
      scaled.Draw(screen, at, width);
    } else {
      scaled.Draw(screen, YuvColours(screen.palette), at, width);
    }
    if (const int made = av_frame_make_writable(frame); made < 0) return Fail(made);
    const int height = codec->height;
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = canvas.data() + static_cast<std::size_t>(y) * width;
      if (frame->format == AV_PIX_FMT_BGR0) {
        std::memcpy(frame->data[0] + y * frame->linesize[0], row, width * sizeof *row);
      } else {
        std::uint8_t* luma = frame->data[0] + y * frame->linesize[0];
        for (std::size_t x = 0; x < width; ++x) luma[x] = static_cast<std::uint8_t>(row[x] >> 16);
        if (y % 2 != 0) continue;
        // Each chroma sample the rounded mean of its two by two pixels.
        const std::uint32_t* below = row + width;
        std::uint8_t* u = frame->data[1] + (y / 2) * frame->linesize[1];
        std::uint8_t* v = frame->data[2] + (y / 2) * frame->linesize[2];
        for (std::size_t x = 0; x < width; x += 2) {
          const std::uint32_t sumU = ((row[x] >> 8) & 0xFF) + ((row[x + 1] >> 8) & 0xFF) + ((below[x] >> 8) & 0xFF) +
                                     ((below[x + 1] >> 8) & 0xFF);
          const std::uint32_t sumV = (row[x] & 0xFF) + (row[x + 1] & 0xFF) + (below[x] & 0xFF) + (below[x + 1] & 0xFF);
          u[x / 2] = static_cast<std::uint8_t>((sumU + 2) / 4);
          v[x / 2] = static_cast<std::uint8_t>((sumV + 2) / 4);
        }
      }
    }
  }

  // One frame into the encoder (nullptr: the end), and every packet it has
  // ready into the container.
  void Encode(AVFrame* input) {
    int result = avcodec_send_frame(codec, input);
    while (result >= 0) {
      result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) break;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      result = av_interleaved_write_frame(container, packet);
      ++packets;
    }
    Fail(result);
  }

  // The first failure, in the system's words where a write failed.
  void Fail(int code) {
    failed = true;
    if (!error.empty()) return;
    if (savedErrno == EFBIG) {
      error = "its limit of " + std::to_string(limit) + " bytes (--record-limit) cannot hold the video";
    } else if (savedErrno != 0) {
      error = std::strerror(savedErrno);
    } else {
      const std::string logged = LastLogError();
      error = std::string(encoderName) + ": " + (logged.empty() ? AvError(code) : logged);
    }
  }

  static int WriteBytes(void* opaque, std::uint8_t* bytes, int size) {
    auto* work = static_cast<Work*>(opaque);
    const off_t at = ftello(work->file);
    if (at >= 0 && static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(size) > work->limit) {
      if (work->savedErrno == 0) work->savedErrno = EFBIG;
      return AVERROR(EFBIG);
    }
    errno = 0;
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(size), work->file) != static_cast<std::size_t>(size) ||
        std::fflush(work->file) != 0) {
      // Flushed at once: a full disk stops the recording when it happens.
      if (work->savedErrno == 0) work->savedErrno = errno != 0 ? errno : EIO;
      work->failed = true;
      return AVERROR(work->savedErrno);
    }
    work->fileBytes = std::max<std::uint64_t>(work->fileBytes, static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(size));
    return size;
  }

  static std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence) {
    std::FILE* stream = static_cast<Work*>(opaque)->file;
    if (whence == AVSEEK_SIZE) {
      struct stat status {};
      return std::fflush(stream) == 0 && fstat(fileno(stream), &status) == 0 ? status.st_size : AVERROR(errno);
    }
    if (fseeko(stream, offset, whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
    return ftello(stream);
  }

  std::FILE* file = nullptr;
  std::uint64_t limit = 0;
  std::atomic<std::uint64_t> fileBytes{0};  // the file's size so far
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> packets{0}, framesSent{0};
  const char* encoderName = "";
  bool lossless = false;
  bool sayWhenBehind = false;
  AVFormatContext* container = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t nextPts = 0;
  int savedErrno = 0;
  std::string error;  // the encoder thread's, read once it has ended

  PictureRect place{};
  ScaledPicture scaled{0, 0};
  std::vector<std::uint32_t> canvas;

  std::mutex mutex;
  std::condition_variable ready, space;
  std::deque<Job> queue;
  std::vector<std::unique_ptr<Screen>> spare;  // screens drawn, to be filled again
  bool closing = false, abandoned = false, saidBehind = false;
  std::thread thread;
  std::chrono::steady_clock::time_point started;
};

bool LooksAlike(const Screen& a, const Screen& b) { return a.pixels == b.pixels && a.palette == b.palette; }

// Keeps the screen shown last until the next one's first frame is known,
// and hands each to the encoder with the frames it stands.
class FfmpegVideo final : public VideoEncoder {
 public:
  FfmpegVideo(std::unique_ptr<Work> work, int fps) : work_(std::move(work)), fps_(fps) {}
  void Show(const Screen& screen, std::uint64_t time) override;
  bool Halted() const override;
  bool Finish(const Screen* last, std::uint64_t end, std::string& error) override;
  double SpeedOverRealTime() const override { return speed_; }

 private:
  std::uint64_t FrameAt(std::uint64_t time) const;

  std::unique_ptr<Work> work_;
  int fps_;
  Screen pending_;                  // the latest screen shown, not yet queued
  std::uint64_t pendingFrame_ = 0;  // the first frame that shows it
  bool hasPending_ = false;
  double speed_ = 0;
};

VideoEncoder* Create(RecordingKind kind, const VideoOptions& options, std::FILE* stream, std::uint64_t limitBytes,
                     bool sayWhenBehind, std::string& error) {
  const Format* format = std::find_if(std::begin(kFormats), std::end(kFormats), [&](const Format& f) { return f.kind == kind; });
  if (format == std::end(kFormats)) {
    error = "not a video file";
    return nullptr;
  }
  const char* encoderName = options.lossless ? format->losslessEncoder : format->encoder;
  if (encoderName == nullptr) {
    error = std::string(format->what) + " is not written without loss";
    return nullptr;
  }
  const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
  if (encoder == nullptr) {
    error = std::string("the installed FFmpeg libraries have no ") + encoderName + " encoder, which " + format->what +
            (options.lossless ? " without loss" : "") + " needs";
    return nullptr;
  }
  av_log_set_callback(KeepLog);

  auto work = std::make_unique<Work>();
  work->file = stream;
  work->limit = limitBytes;
  work->encoderName = encoderName;
  work->lossless = options.lossless;
  work->sayWhenBehind = sayWhenBehind;
  const auto fail = [&](int code) {
    work->Fail(code);
    error = work->error;
    return nullptr;
  };
  if (const int made = avformat_alloc_output_context2(&work->container, nullptr, format->container, nullptr); made < 0) {
    return fail(made);
  }
  // No library versions and no random ids in the file: the same run, the same bytes.
  work->container->flags |= AVFMT_FLAG_BITEXACT;
  constexpr int kBufferBytes = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  work->io = avio_alloc_context(buffer, kBufferBytes, 1, work.get(), nullptr, Work::WriteBytes, Work::SeekBytes);
  if (work->io == nullptr) {
    av_free(buffer);
    return fail(AVERROR(ENOMEM));
  }
  work->container->pb = work->io;
  work->container->flags |= AVFMT_FLAG_CUSTOM_IO;

  AVCodecContext* codec = work->codec = avcodec_alloc_context3(encoder);
  work->frame = av_frame_alloc();
  work->packet = av_packet_alloc();
  if (codec == nullptr || work->frame == nullptr || work->packet == nullptr) return fail(AVERROR(ENOMEM));
  codec->width = options.width;
  codec->height = options.height;
  codec->sample_aspect_ratio = {1, 1};
  codec->time_base = {1, options.fps};
  codec->framerate = {options.fps, 1};
  codec->gop_size = options.fps * kKeyframeSeconds;
  codec->thread_count = kEncoderThreads;
  codec->pix_fmt = options.lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  codec->color_primaries = AVCOL_PRI_BT709;
  if (options.lossless) {
    codec->colorspace = AVCOL_SPC_RGB;
    codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    codec->color_range = AVCOL_RANGE_JPEG;
  } else {
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    codec->color_range = AVCOL_RANGE_MPEG;
  }
  codec->flags |= AV_CODEC_FLAG_BITEXACT;
  if (work->container->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  for (const Setting& setting : SettingsOf(kind, options.lossless)) av_dict_set(&settings, setting.name, setting.value, 0);
  const int opened = avcodec_open2(codec, encoder, &settings);
  av_dict_free(&settings);
  if (opened < 0) return fail(opened);

  AVStream* out = work->stream = avformat_new_stream(work->container, nullptr);
  if (out == nullptr) return fail(AVERROR(ENOMEM));
  if (const int copied = avcodec_parameters_from_context(out->codecpar, codec); copied < 0) return fail(copied);
  out->time_base = codec->time_base;
  out->avg_frame_rate = out->r_frame_rate = codec->framerate;
  if (const int written = avformat_write_header(work->container, nullptr); written < 0) return fail(written);

  work->frame->format = codec->pix_fmt;
  work->frame->width = codec->width;
  work->frame->height = codec->height;
  if (const int got = av_frame_get_buffer(work->frame, 0); got < 0) return fail(got);
  work->place = FitPicture(options.width, options.height, PictureScale::Fill);
  work->scaled = ScaledPicture(work->place.width, work->place.height);
  work->canvas.assign(static_cast<std::size_t>(options.width) * static_cast<std::size_t>(options.height),
                      options.lossless ? 0xFF000000u : kBlackYuv);
  work->started = std::chrono::steady_clock::now();
  Work* running = work.get();
  work->thread = std::thread([running] { running->Run(); });
  return new FfmpegVideo(std::move(work), options.fps);
}

std::uint64_t FfmpegVideo::FrameAt(std::uint64_t time) const {
  const auto fps = static_cast<std::uint64_t>(fps_);
  return (time * fps + kQuarterMicrosPerSecond - 1) / kQuarterMicrosPerSecond;
}

void FfmpegVideo::Show(const Screen& screen, std::uint64_t time) {
  const std::uint64_t frame = hasPending_ ? FrameAt(time) : 0;
  if (hasPending_ && frame > pendingFrame_) {
    if (LooksAlike(screen, pending_)) return;  // it goes on standing
    work_->Push(pending_, frame - pendingFrame_);
  }
  pending_.pixels = screen.pixels;
  pending_.palette = screen.palette;
  pendingFrame_ = frame;
  hasPending_ = true;
}

bool FfmpegVideo::Halted() const {
  // Room to close the file: twice the packets still to come at their size
  // so far (the queue's screens and those the encoder holds), the index's
  // entries, and a megabyte besides.
  const std::uint64_t bytes = work_->fileBytes, packets = std::max<std::uint64_t>(work_->packets, 1);
  const std::uint64_t room = 1'000'000 + (kQueuedScreens + kEncoderDelayFrames) * 2 * (bytes / packets) +
                             32 * work_->framesSent;
  return work_->failed || bytes + room >= work_->limit;
}

bool FfmpegVideo::Finish(const Screen* last, std::uint64_t end, std::string& error) {
  const Screen& screen = last != nullptr ? *last : pending_;
  const auto fps = static_cast<std::uint64_t>(fps_);
  const std::uint64_t frames = std::max<std::uint64_t>(1, (end * fps + kQuarterMicrosPerSecond / 2) / kQuarterMicrosPerSecond);
  if (hasPending_ && pendingFrame_ + 1 < frames && !LooksAlike(screen, pending_)) {
    work_->Push(pending_, frames - 1 - pendingFrame_);
    pendingFrame_ = frames - 1;
  }
  if (!hasPending_) pendingFrame_ = 0;
  work_->Push(screen, std::max(frames, pendingFrame_ + 1) - pendingFrame_);
  hasPending_ = false;
  {
    const std::lock_guard lock(work_->mutex);
    work_->closing = true;
  }
  work_->ready.notify_one();
  work_->thread.join();
  if (!work_->error.empty()) {
    error = work_->error;
    return false;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - work_->started).count();
  speed_ = static_cast<double>(end) / kQuarterMicrosPerSecond / std::max(wall, 1e-9);
  return true;
}

}  // namespace
}  // namespace vgademo

extern "C" __attribute__((visibility("default"))) vgademo::VideoEncoder* vgademo_create_video_encoder(
    vgademo::RecordingKind kind, const vgademo::VideoOptions& options, std::FILE* stream, std::uint64_t limitBytes,
    bool sayWhenBehind, std::string& error) {
  return vgademo::Create(kind, options, stream, limitBytes, sayWhenBehind, error);
}
