#pragma once
// The fault screen of a platform with a user before it: the fault's message
// and the return prompt on standard error and on the top lines of the picture.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vgademo {

// The message and the prompt, a line each, on standard error.
void WriteFaultPrompt(std::string_view message);

// The message and the prompt from the top row of the text grid, white on
// black, over a 640x480 picture whose rows are `pitch` pixels apart (white
// and black are the same bytes in ARGB and in RGBA order). The number of the
// picture's rows the text covers.
int DrawFaultText(std::string_view message, std::uint32_t* picture, std::size_t pitch);

}  // namespace vgademo
