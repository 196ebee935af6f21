/*
 * Settles the folder first, then builds a name from the local time and the effect, numbers it
 * until it is free, and hands that path to WriteScreenshot; a failure at either end returns
 * nullopt with the reason.
 */
#include "app/print_screen.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/screenshot.h"

namespace vgademo {
namespace {

// The link itself is looked at, not its target, so a dangling link also counts as a taken name.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::string ScreenshotStem(const std::tm& localTime, int effect) {
  char stem[64];
  // tm counts years from 1900 and months from 0: 126 and 11 give 2026-12.
  std::snprintf(stem, sizeof stem, "vgademo_%04d-%02d-%02d_%02d-%02d-%02d_effect%02d", localTime.tm_year + 1900,
                localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec, effect);
  return stem;
}

std::optional<std::string> SaveScreenshot(const Screen& screen, int effect, const std::optional<std::string>& folder,
                                          std::string& error) {
  std::string directory = folder.value_or("");
  if (!folder) {
    const auto pictures = UserPicturesFolder(error);
    if (!pictures) return std::nullopt;
    directory = *pictures;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // Two in one second keep both.
  const std::string stem = directory + "/" + ScreenshotStem(local, effect);
  std::string path = stem + ".png";
  // The first copy has no number; the next ones end in -2, -3 and so on.
  for (int copy = 2; Exists(path); ++copy) path = stem + "-" + std::to_string(copy) + ".png";
  std::string why;
  if (!WriteScreenshot(screen, path, why)) {
    error = "cannot write screenshot " + path + ": " + why;
    return std::nullopt;
  }
  return path;
}

}  // namespace vgademo
