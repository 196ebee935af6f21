#pragma once
// The screen as an indexed PNG: one byte per pixel holding its attribute, and
// the 16 palette entries widened from 6 to 8 bits.
#include <string>

#include "services/screen.h"

namespace vgademo {

// 6-bit channel to 8 bits, rounded: 0, 21, 42, 63 become 0, 85, 170, 255.
constexpr int WidenChannel(int v) { return (v * 255 + 31) / 63; }

// False, with the reason in `error`, when the file cannot be written.
bool WriteScreenshot(const Screen& screen, const std::string& path, std::string& error);

}  // namespace vgademo
