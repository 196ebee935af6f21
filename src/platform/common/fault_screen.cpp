/*
 * Pairs a fault's message with the return prompt for two outlets, standard error and the picture;
 * neither function waits for a key.
 */
#include "platform/common/fault_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/picture.h"
#include "services/fault.h"

namespace vgademo {

void WriteFaultPrompt(std::string_view message) {
  std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(kReturnPrompt.size()), kReturnPrompt.data());
}

int DrawFaultText(std::string_view message, std::uint32_t* picture, std::size_t pitch) {
  const std::vector<std::string> rows = GridLines({message, kReturnPrompt});
  DrawTextRows(rows, picture, pitch);
  // DrawTextRows leaves out rows past kTextRows, so the covered height stops there too.
  return std::min(static_cast<int>(rows.size()), kTextRows) * kCellHeight;
}

}  // namespace vgademo
