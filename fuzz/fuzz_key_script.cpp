// Key scripts from anywhere: a script either parses into keys for polls from
// 1 on, or is refused with a message that names an item.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto keys = vgademo::ParseKeyScript(script, error);
  if (!keys) {
    if (error.find('\'') == std::string::npos) std::abort();  // the bad item is quoted
    return 0;
  }
  for (const vgademo::ScriptedKey& key : *keys) {
    if (key.poll < 1) std::abort();
    if (key.key.character == 0 && key.key.scan == 0) std::abort();
  }
  vgademo::PollTakingEscape(*keys);
  return 0;
}
