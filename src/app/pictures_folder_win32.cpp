// The user's pictures folder on Windows: the Pictures known folder, made
// when it is missing, in the narrow code page the program's paths use.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "app/print_screen.h"

namespace vgademo {

std::optional<std::string> UserPicturesFolder(std::string& error) {
  PWSTR wide = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &wide);
  std::string folder;
  if (SUCCEEDED(found)) {
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
      folder.resize(static_cast<std::size_t>(size));
      WideCharToMultiByte(CP_ACP, 0, wide, -1, folder.data(), size, nullptr, nullptr);
      folder.pop_back();
    }
  }
  CoTaskMemFree(wide);
  if (folder.empty()) {
    error = "Windows names no pictures folder for this user; name one with --screenshot-dir";
    return std::nullopt;
  }
  return folder;
}

}  // namespace vgademo
