#pragma once
// The program's modules, each loaded only for the runs that need it: beside
// the program in the build tree, or where the install puts them.
#include <string>

namespace vgademo {

// The entry `entry` of module `module` (a file name), loaded for the rest of
// the process; nullptr with the reason when it cannot be loaded.
void* ModuleEntry(const char* module, const char* entry, std::string& error);

}  // namespace vgademo
