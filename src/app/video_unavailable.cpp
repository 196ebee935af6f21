// Video where the build has no FFmpeg libraries to encode it (WebAssembly,
// or a machine without them): a video recording is refused when the run
// starts, as a file that cannot be made.
#include "app/video_encoder.h"

namespace vgademo {

std::unique_ptr<VideoEncoder> VideoEncoder::Create(RecordingKind, const VideoOptions&, std::FILE*, std::uint64_t, bool,
                                                   std::string& error) {
  error = "this build cannot record video: it was built without FFmpeg's libraries";
  return nullptr;
}

}  // namespace vgademo
