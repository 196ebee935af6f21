// The screenshot on Windows, encoded by the system's own imaging component
// (WIC): the same indexed PNG as app/screenshot.h describes, through the
// same output file.
#include "app/screenshot.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdio>

#include "app/output_file.h"

namespace vgademo {
namespace {

// Releases a COM object at the end of its scope.
template <typename T>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (object_ != nullptr) object_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T** out() { return &object_; }
  T* operator->() const { return object_; }
  T* get() const { return object_; }

 private:
  T* object_ = nullptr;
};

// COM for the calling thread, for as long as the encoding takes.
class ComScope {
 public:
  ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (started_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool started_;
};

// The PNG's bytes in `png`; false where a step of the encoder failed.
bool EncodePng(const Screen& screen, std::string& png) {
  const ComScope com;
  Held<IWICImagingFactory> factory;
  Held<IStream> stream;
  Held<IWICBitmapEncoder> encoder;
  Held<IWICBitmapFrameEncode> frame;
  Held<IPropertyBag2> properties;
  Held<IWICPalette> palette;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.out(), properties.out())) || FAILED(frame->Initialize(properties.get())) ||
      FAILED(frame->SetSize(kScreenWidth, kScreenHeight))) {
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppIndexed) return false;
  WICColor colours[kAttributeCount];
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb6& c = screen.palette[static_cast<std::size_t>(a)];
    colours[a] = 0xFF000000u | (WICColor{WidenChannel(c.red)} << 16) | (WICColor{WidenChannel(c.green)} << 8) |
                 WidenChannel(c.blue);
  }
  // The pixels are the screen's own bytes, which the encoder only reads.
  auto* pixels = const_cast<BYTE*>(screen.pixels.data());
  if (FAILED(factory->CreatePalette(palette.out())) || FAILED(palette->InitializeCustom(colours, kAttributeCount)) ||
      FAILED(frame->SetPalette(palette.get())) ||
      FAILED(frame->WritePixels(kScreenHeight, kScreenWidth, kScreenWidth * kScreenHeight, pixels)) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return false;
  }
  ULARGE_INTEGER size{};
  HGLOBAL memory = nullptr;
  if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &size)) || FAILED(GetHGlobalFromStream(stream.get(), &memory))) {
    return false;
  }
  const void* bytes = GlobalLock(memory);
  if (bytes == nullptr) return false;
  png.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size.QuadPart));
  GlobalUnlock(memory);
  return true;
}

}  // namespace

bool WriteScreenshot(const Screen& screen, const std::string& path, std::string& error) {
  const auto file = OutputFile::Create(path, error);
  if (!file) return false;
  std::string png;
  if (!EncodePng(screen, png)) {
    error = "the system's PNG encoder failed";
    return false;
  }
  if (std::fwrite(png.data(), 1, png.size(), file->stream()) != png.size()) {
    error = "a write failed";
    return false;
  }
  return file->Commit(error);
}

}  // namespace vgademo
