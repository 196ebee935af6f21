// The user's pictures folder on Linux and the other POSIX systems: the
// XDG user directory, as the desktop names it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

#include "app/print_screen.h"

namespace vgademo {
namespace {

// A value of user-dirs.dirs: "$HOME/rest" or "/absolute", shell-quoted; empty
// for any other form, which the file's format does not allow.
std::string FolderOf(std::string_view quoted, const std::string& home) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return "";
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string path;
  if (quoted.rfind("$HOME", 0) == 0 && (quoted.size() == 5 || quoted[5] == '/')) {
    path = home;
    quoted.remove_prefix(5);
  } else if (quoted.empty() || quoted.front() != '/') {
    return "";
  }
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    path += quoted[i];
  }
  return path;
}

// The text of a regular file; empty for anything else (opened without
// waiting, so a FIFO there cannot block the window) or a file that cannot be read.
std::string RegularFileText(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return "";
  std::string text;
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    char buffer[4096];
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return text;
}

}  // namespace

std::string PicturesFolder(const std::string& home, const std::string& configHome) {
  if (home.empty()) return "";
  std::string folder = home + "/Pictures";
  std::istringstream dirs(RegularFileText((configHome.empty() ? home + "/.config" : configHome) + "/user-dirs.dirs"));
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(dirs, line);) {
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.rfind(kKey, 0) != 0) continue;
    // As the shell reads the file: the last assignment counts.
    if (std::string named = FolderOf(text.substr(kKey.size()), home); !named.empty()) folder = named;
  }
  return folder;
}

std::optional<std::string> UserPicturesFolder(std::string& error) {
  const char* home = std::getenv("HOME");
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string directory = PicturesFolder(home != nullptr ? home : "", configHome != nullptr ? configHome : "");
  if (directory.empty()) {
    error = "HOME is not set, so there is no pictures folder; name one with --screenshot-dir";
    return std::nullopt;
  }
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make the pictures folder " + directory + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return directory;
}

}  // namespace vgademo
