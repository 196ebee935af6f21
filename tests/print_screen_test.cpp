// PrintScreen's pictures: the folder they go to, as the user's XDG settings
// name it, and names that never overwrite an earlier picture.
#include "app/print_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "support/pictures.h"
#include "support/run_binary.h"

namespace vgademo {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

TEST(PrintScreen, ThePicturesFolderIsTheOneUserDirsNames) {
  const std::string home = testing::ScratchDir() + "home";
  const struct {
    const char* name;
    const char* dirs;  // user-dirs.dirs in home/.config; nullptr for none
    std::string folder;
  } cases[] = {
      {"no file", nullptr, home + "/Pictures"},
      {"under home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder"},
      {"home itself", "XDG_PICTURES_DIR=\"$HOME\"\n", home},
      {"absolute", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pictures\"\n", "/srv/pictures"},
      {"quoted characters", "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\" \\$1\"\n", home + "/My \"Shots\" $1"},
      {"the last one counts", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", home + "/B"},
      {"a comment", "# XDG_PICTURES_DIR=\"$HOME/Old\"\n", home + "/Pictures"},
      {"relative, which the format lacks", "XDG_PICTURES_DIR=\"Pictures2\"\n", home + "/Pictures"},
      {"another variable", "XDG_PICTURES_DIR=\"$HOMEDIR/x\"\n", home + "/Pictures"},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/x\n", home + "/Pictures"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(home);
    if (c.dirs) WriteFile(home + "/.config/user-dirs.dirs", c.dirs);
    EXPECT_EQ(PicturesFolder(home, ""), c.folder) << c.name;
  }
  // XDG_CONFIG_HOME, when set, holds the file.
  WriteFile(home + "/elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Elsewhere\"\n");
  EXPECT_EQ(PicturesFolder(home, home + "/elsewhere"), home + "/Elsewhere");
  EXPECT_EQ(PicturesFolder("", ""), "");

  // What is no regular file there is read as no file, and never blocks: a
  // FIFO without a writer would hang the window until its close.
  for (const auto make : {+[](const std::string& at) { return mkfifo(at.c_str(), 0600); },
                          +[](const std::string& at) { return mkdir(at.c_str(), 0700); }}) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home + "/.config");
    ASSERT_EQ(make(home + "/.config/user-dirs.dirs"), 0);
    EXPECT_EQ(PicturesFolder(home, ""), home + "/Pictures");
  }
}

TEST(PrintScreen, NamesCarryTheDateTimeAndEffect) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 4;
  time.tm_hour = 7;
  time.tm_min = 5;
  time.tm_sec = 9;
  EXPECT_EQ(ScreenshotStem(time, 4), "vgademo_2026-12-04_07-05-09_effect04");
  EXPECT_EQ(ScreenshotStem(time, 12), "vgademo_2026-12-04_07-05-09_effect12");
}

// The default folder is made when missing; pictures in one second keep
// apart; a folder that is not there is reported, not made.
TEST(PrintScreen, ScreenshotsGoToTheFolderWithoutOverwriting) {
  const std::string home = testing::ScratchDir() + "shooter";
  std::filesystem::remove_all(home);
  WriteFile(home + "/config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  auto screen = std::make_unique<Screen>();
  screen->pixels[0] = 9;
  std::string error;
  std::vector<std::string> paths;
  for (int shot = 0; shot < 3; ++shot) {
    const auto path = SaveScreenshot(*screen, 7, std::nullopt, error);
    ASSERT_TRUE(path) << error;
    paths.push_back(*path);
  }
  EXPECT_EQ(paths[0].rfind(home + "/Shots/vgademo_", 0), 0u) << paths[0];
  EXPECT_NE(paths[0].find("_effect07"), std::string::npos) << paths[0];
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end()) << "a picture was overwritten";
  for (const std::string& path : paths) {
    const testing::Picture picture = testing::ReadPng(path);
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(kScreenWidth) * kScreenHeight) << path;
    EXPECT_EQ(picture[0], 0x5555FFu);  // attribute 9, light blue
  }

  const std::string missing = home + "/not-there";
  EXPECT_FALSE(SaveScreenshot(*screen, 7, missing, error));
  EXPECT_NE(error.find("cannot write screenshot " + missing + "/vgademo_"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(missing));
  unsetenv("HOME");
  EXPECT_FALSE(SaveScreenshot(*screen, 7, std::nullopt, error));
  EXPECT_NE(error.find("HOME is not set"), std::string::npos) << error;
}

}  // namespace
}  // namespace vgademo
