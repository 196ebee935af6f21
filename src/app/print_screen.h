#pragma once
// PrintScreen in the window: the screen as --screenshot writes it, into the
// user's pictures folder or the folder --screenshot-dir names, under a name
// that carries the date, the time and the effect. A folder that cannot take
// it is reported and the run goes on.
#include <ctime>
#include <optional>
#include <string>

#include "services/screen.h"

namespace vgademo {

// The user's pictures folder: XDG_PICTURES_DIR of user-dirs.dirs in
// configHome (home/.config when configHome is empty), else home/Pictures.
// Empty when home is.
std::string PicturesFolder(const std::string& home, const std::string& configHome);

// The user's pictures folder, made when it is missing: PicturesFolder of
// HOME and XDG_CONFIG_HOME on Linux, the Pictures known folder on Windows.
// nullopt with the reason when there is none.
std::optional<std::string> UserPicturesFolder(std::string& error);

// The file's name without ".png": "vgademo_2026-12-24_07-30-15_effect04".
std::string ScreenshotStem(const std::tm& localTime, int effect);

// Writes the screen into `folder`, or the user's pictures folder (made when
// it is missing) when there is none, under a name no file has yet. Its path,
// or nullopt with the reason in `error`.
std::optional<std::string> SaveScreenshot(const Screen& screen, int effect, const std::optional<std::string>& folder,
                                          std::string& error);

}  // namespace vgademo
