// Replays from anywhere: a text either reads as a replay that writes out
// to a text that reads back as the same replay, or is refused with a
// message that names its line or byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto replay = vgademo::ReadReplay(text, VGADEMO_VERSION, error);
  if (!replay) {
    if (error.rfind("line ", 0) != 0 && error.rfind("byte ", 0) != 0) std::abort();
    return 0;
  }
  for (const vgademo::ScriptedKey& key : replay->keys) {
    if (key.poll < 1 || key.poll > replay->end.poll) std::abort();
  }
  for (const vgademo::ClockChange& change : replay->clock) {
    if (change.hundredths < 0 || change.hundredths >= 8'640'000 || change.poll > replay->end.poll) std::abort();
  }
  const auto again = vgademo::ReadReplay(vgademo::FormatReplay(*replay), VGADEMO_VERSION, error);
  if (!again || !(*again == *replay)) std::abort();
  return 0;
}
