#pragma once
// The screen as an indexed PNG: one byte per pixel holding its attribute, and
// the 16 palette entries widened from 6 to 8 bits.
#include <string>

#include "services/screen.h"

namespace vgademo {

// False, with the reason in `error`, when the file cannot be written.
bool WriteScreenshot(const Screen& screen, const std::string& path, std::string& error);

}  // namespace vgademo
