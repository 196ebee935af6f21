// VideoEncoder::Create in the program: the encoder comes from the video
// module, loaded at the first video.
#include "app/module_loader.h"
#include "app/video_encoder.h"

namespace vgademo {

std::unique_ptr<VideoEncoder> VideoEncoder::Create(RecordingKind kind, const VideoOptions& options, std::FILE* stream,
                                                   std::uint64_t limitBytes, bool sayWhenBehind, std::string& error) {
  const auto create =
      reinterpret_cast<CreateVideoEncoderFunction>(ModuleEntry(VGADEMO_VIDEO_MODULE, kCreateVideoEncoderEntry, error));
  if (create == nullptr) {
    error = "cannot load the video module: " + error;
    return nullptr;
  }
  return std::unique_ptr<VideoEncoder>(create(kind, options, stream, limitBytes, sayWhenBehind, error));
}

}  // namespace vgademo
