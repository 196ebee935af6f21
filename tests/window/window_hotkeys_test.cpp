// The window's own keys, which the effects never see: Alt+Enter toggles full
// screen and window, PrintScreen saves the screen into the pictures folder;
// the title, which names the effect that runs; and a window that fits the
// work area with its title bar.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/pictures.h"
#include "support/run_binary.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Waits until what `read` reads of the run is `expected`; what it last read.
template <typename Read>
std::string WaitFor(Read read, const std::string& expected) {
  std::string said;
  // Up to 50 reads with a 100 ms sleep after each miss, so a change that never comes is given up
  // after five seconds plus the time the reads take.
  for (int attempt = 0; attempt < 50; ++attempt) {
    said = read();
    if (said == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // On a timeout this is the last mismatch, so the caller's EXPECT_EQ prints what the window
  // really showed instead of a bare failure.
  return said;
}

// The text is the tool's raw output, line end included, so expected titles must end in a newline.
// The window is dereferenced unchecked: call this only once run.up() has been asserted.
std::string Title(const WindowRun& run) {
  return RunTool({"xdotool", "getwindowname", std::to_string(*run.window)}, EnvironmentFor(run.display.name())).out;
}

// "1280x960": the window's size, wherever it was put.
std::string Size(const WindowRun& run) {
  const std::string shell = RunTool({"xdotool", "getwindowgeometry", "--shell", std::to_string(*run.window)},
                                    EnvironmentFor(run.display.name()))
                                .out;
  // Cuts one value out of the NAME=value lines. With "WIDTH=1280" at offset 0 its newline is at
  // 10, so the length is 10 - 0 - 5 - 1 = 4, giving "1280". A missing name gives "?", which equals
  // no expected size, so WaitFor reads again.
  const auto value = [&](const std::string& name) {
    const std::size_t at = shell.find(name + "=");
    return at == std::string::npos ? "?" : shell.substr(at + name.size() + 1, shell.find('\n', at) - at - name.size() - 1);
  };
  return value("WIDTH") + "x" + value("HEIGHT");
}

TEST(WindowHotkeys, TheTitleNamesTheEffect) {
  WindowRun run({"--window", "--speed", "max"});  // unpaced: each key is taken at once
  ASSERT_TRUE(run.up()) << run.why();
  const auto title = [&] { return Title(run); };
  EXPECT_EQ(WaitFor(title, "vgademo: 1 Bouncing shapes\n"), "vgademo: 1 Bouncing shapes\n");
  // Each letter moves the run on by one effect: from 1, three of them lead to 4.
  run.demo->Press({"a", "a", "a"});
  EXPECT_EQ(WaitFor(title, "vgademo: 4 Specks and wanderer\n"), "vgademo: 4 Specks and wanderer\n");
  run.demo->Press({"Escape"});
  EXPECT_EQ(run.demo->Wait(), 0) << run.demo->err();
}

TEST(WindowHotkeys, AltEnterTogglesFullScreenAndEntersNothing) {
  // Only the height tells the two states apart, as the window is already as wide as the screen.
  const std::string window = "1280x960", fullScreen = "1280x1024";
  for (const bool startFull : {false, true}) {
    SCOPED_TRACE(startFull ? "from full screen" : "from a window");
    std::vector<std::string> args{"--report"};
    if (!startFull) args.push_back("--window");
    RunSetup setup;
    setup.windowManager = true;
    WindowRun run(args, setup);
    ASSERT_TRUE(run.up()) << run.why();
    const std::string& first = startFull ? fullScreen : window;
    const std::string& second = startFull ? window : fullScreen;
    const auto size = [&] { return Size(run); };
    EXPECT_EQ(WaitFor(size, first), first);
    // Two toggles, one with each Enter key, go there and back, so either starting state tests both
    // directions.
    run.demo->Press({"alt+Return"});
    EXPECT_EQ(WaitFor(size, second), second);
    run.demo->Press({"alt+KP_Enter"});
    EXPECT_EQ(WaitFor(size, first), first);
    run.demo->Press({"Escape"});
    ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
    // An Enter passed on to the effects would have moved the run on as a letter does, and the
    // report would name a later effect than 1.
    EXPECT_EQ(ReportNumber(run.demo->out(), "effect"), 1) << "a host key moved the run on";
  }
}

// A desktop whose panel leaves a work area of 1280x960 (openbox's margin
// stands for it): a window at 2x would fill it and push its own bottom off
// the screen under its title bar, so it opens at 1x, as it does when Alt+Enter
// takes it out of full screen.
TEST(WindowHotkeys, AWindowFitsTheWorkAreaWithItsTitleBar) {
  // openbox reads its settings from $HOME/.config, which the test's own
  // folder is for the window manager it starts.
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::create_directories(ScratchDir() + ".config/openbox");
  std::ofstream(ScratchDir() + ".config/openbox/rc.xml")
      << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
         "<margins><top>0</top><bottom>64</bottom><left>0</left><right>0</right></margins>\n</openbox_config>\n";
  for (const bool startFull : {false, true}) {
    SCOPED_TRACE(startFull ? "from full screen" : "from a window");
    RunSetup setup;
    setup.windowManager = true;
    WindowRun run(startFull ? std::vector<std::string>{} : std::vector<std::string>{"--window"}, setup);
    ASSERT_TRUE(run.up()) << run.why();
    const auto size = [&] { return Size(run); };
    if (startFull) run.demo->Press({"alt+Return"});
    EXPECT_EQ(WaitFor(size, "640x480"), "640x480");
    run.demo->Press({"Escape"});
    ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  }
}

// PrintScreen's picture goes to XDG_PICTURES_DIR, or --screenshot-dir; a
// folder that cannot take it is reported and the run goes on.
TEST(WindowHotkeys, PrintScreenSavesTheScreenAndTheRunGoesOn) {
  const std::string home = ScratchDir() + "hotkey_home";
  std::filesystem::create_directories(home + "/.config");
  // $HOME is written literally here; the program has to expand it for the picture to land in the
  // first case's folder.
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  const std::string shots = ScratchDir() + "hotkey_shots";
  // An empty folder marks a case that must fail: it selects the wait on standard error and skips
  // the checks of the file.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string home;
    std::string folder;  // where the picture goes; empty when it cannot
    std::string says;    // on standard error
  } cases[] = {
      {"the user's pictures folder", {}, home, home + "/Bilder", ""},
      {"--screenshot-dir", {"--screenshot-dir", shots}, home, shots, ""},
      {"a folder that is not there", {"--screenshot-dir", shots + "/none"}, home, "",
       "vgademo: cannot write screenshot " + shots + "/none/vgademo_"},
      {"a home that is not there", {}, "/nonexistent/home", "",
       "vgademo: cannot make the pictures folder /nonexistent/home/Pictures: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.folder.empty()) {
      // A picture left by an earlier run would break the count of exactly one file below.
      std::filesystem::remove_all(c.folder);
      if (c.folder == shots) std::filesystem::create_directories(shots);  // --screenshot-dir makes none
    }
    std::vector<std::string> args{"--window", "--speed", "max", "--start", "3", "--report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::error_code ignored;
    RunSetup setup;
    // Both are set so that the tester's own settings cannot lead the program away from the case's
    // home.
    setup.assignments = {"HOME=" + c.home, "XDG_CONFIG_HOME="};
    WindowRun run(args, setup);
    ASSERT_TRUE(run.up()) << run.why();
    run.demo->Press({"Print"});
    if (c.folder.empty()) {
      // The text need only appear within the output, so the case can stop at "vgademo_", before
      // the part of the file name that varies.
      EXPECT_TRUE(run.demo->WaitForErr(c.says)) << run.demo->ErrSoFar();
    } else {
      for (int wait = 0; wait < 100 && std::filesystem::is_empty(c.folder, ignored); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(run.demo->Alive()) << run.demo->ErrSoFar();
    run.demo->Press({"Escape"});
    ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
    EXPECT_EQ(ReportNumber(run.demo->out(), "effect"), 3) << "PrintScreen moved the run on";
    if (c.folder.empty()) continue;
    EXPECT_EQ(run.demo->err(), "");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(c.folder)) files.push_back(entry.path());
    // One key press, one file: a second picture or a leftover partial file fails here.
    ASSERT_EQ(files.size(), 1u);
    const std::string file = files[0].filename();
    EXPECT_EQ(file.rfind("vgademo_", 0), 0u) << file;
    EXPECT_TRUE(Has(file, "_effect03.png")) << file;
    // The picture has the program's own 640x480 pixels, not the 1280x960 of the window it was
    // shown in.
    EXPECT_EQ(ReadPng(files[0]).size(), 640u * 480u) << file;
  }
}

}  // namespace
}  // namespace vgademo::testing
