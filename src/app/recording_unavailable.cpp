// Recording where there is no giflib to write the GIF (WebAssembly,
// Windows): every --record is refused when the run starts, as a file that
// cannot be made. The recording platform's fields serve recording.cpp
// alone, which clang would call unused here.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-private-field"
#endif
#include "app/recording.h"
#ifdef __clang__
#pragma clang diagnostic pop
#endif

namespace vgademo {

struct GifBytes {};

std::unique_ptr<Recording> Recording::Create(const std::string& path, const RecordingOptions& options, int,
                                             std::string& error) {
  const RecordingKind kind = RecordingKindOf(path).value_or(RecordingKind::Gif);
  if (kind == RecordingKind::Gif) {
    error = "this build cannot record: it has no GIF encoder";
  } else {
    // A video is refused in the words of the build's video encoder.
    VideoEncoder::Create(kind, options.video, nullptr, options.limitBytes, false, error);
  }
  return nullptr;
}

Recording::~Recording() = default;

// Never reached: no recording is ever made.
bool Recording::Finish(const Screen&, std::string&) { return false; }
std::optional<double> Recording::VideoSpeed() const { return std::nullopt; }
void RecordingPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  ForwardingPlatform::AfterRequest(screen, request, pixels);
}
void RecordingPlatform::AfterPoll(std::uint64_t pollNumber) { ForwardingPlatform::AfterPoll(pollNumber); }

}  // namespace vgademo
