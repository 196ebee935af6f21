// Loaded before FFmpeg into the program under test, it stands for an FFmpeg
// built without any encoder: every lookup by name finds none.
struct AVCodec;

extern "C" const AVCodec* avcodec_find_encoder_by_name(const char*) { return nullptr; }
