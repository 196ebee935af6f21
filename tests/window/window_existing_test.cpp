// Drawing into an existing X window: one the test makes itself, named by
// --window-id, and the real screensaver's, which Debian's xscreensaver
// starts the program in. The picture sits at the largest whole scale with a
// black border and follows the window's size; no key is read; SIGTERM ends
// it quietly and the window going away ends it with the display's status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/pictures.h"
#include "support/run_binary.h"
#include "support/xvfb_session.h"
#include "window/placed_picture.h"

namespace vgademo::testing {
namespace {

using Clock = std::chrono::steady_clock;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

TEST(ExistingWindow, DrawsIntoTheWindowFollowingItsSizeAndReadsNoKey) {
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  TestWindow window(display, 800, 700);
  ASSERT_NE(window.id(), 0u);
  // Effect 4 scatters specks of fifteen colours over a screen it never clears.
  RunningDemo demo({"--window-id", Hex(window.id()), "--start", "4", "--report"}, EnvironmentFor(display.name()));
  EXPECT_EQ(WaitForPicture(display, window.id(), PlaceIn(800, 700)), "");
  window.Resize(1300, 1000);
  EXPECT_EQ(WaitForPicture(display, window.id(), PlaceIn(1300, 1000)), "");
  window.Resize(300, 200);  // smaller than the picture: scaled down, 4:3, no whole blocks to check
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // Keys typed with the window focused reach no poll: Escape does not end
  // the run and letters do not move it on.
  const std::vector<std::string> environment = EnvironmentFor(display.name());
  RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window.id())}, environment);
  RunTool({"xdotool", "key", "--delay", "30", "a", "b", "Escape"}, environment);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(demo.Alive()) << demo.ErrSoFar();

  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 128 + SIGTERM);
  EXPECT_EQ(demo.err(), "") << "SIGTERM is not quiet";
  EXPECT_TRUE(Has(demo.out(), "\"end\": \"signal\"")) << demo.out();
  EXPECT_EQ(ReportNumber(demo.out(), "effect"), 4) << demo.out();
  EXPECT_TRUE(window.Exists()) << "the window is the test's: the program must leave it";
  EXPECT_TRUE(demo.Survivors().empty());
}

// With no screensaver's window named, --root draws on the screen itself.
TEST(ExistingWindow, RootDrawsIntoTheScreensRootWindow) {
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  const unsigned long root = ScreenRoot(display);
  ASSERT_NE(root, 0u);
  RunningDemo demo({"--root", "--start", "4"}, EnvironmentFor(display.name()));
  EXPECT_EQ(WaitForPicture(display, root, PlaceIn(VirtualDisplay::kWidth, VirtualDisplay::kHeight)), "");
  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 128 + SIGTERM);
  EXPECT_EQ(demo.err(), "");
}

// In the screensaver's window the first effect is chosen from the time of
// day: activations a moment apart start on different effects (tried until
// two differ; each pair agrees by chance one time in twelve). The saved run
// tells which each chose, however far it got.
TEST(ExistingWindow, EachActivationOfTheScreensaverStartsAnywhere) {
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  TestWindow window(display, 640, 480);
  const auto environment = With(EnvironmentFor(display.name()), "XSCREENSAVER_WINDOW=" + Hex(window.id()));
  const std::string saved = ScratchDir() + "activation.replay";
  std::set<std::string> starts;
  for (int activation = 0; activation < 6 && starts.size() < 2; ++activation) {
    RunningDemo demo({"--save-run", saved}, environment);
    ASSERT_EQ(WaitForPicture(display, window.id(), PlaceIn(640, 480), 1), "") << demo.ErrSoFar();
    demo.Signal(SIGTERM);
    ASSERT_EQ(demo.Wait(), 128 + SIGTERM) << demo.err();
    std::ifstream replay(saved);
    std::string line;
    while (std::getline(replay, line) && line.rfind("start ", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("start ", 0), 0u) << "no start in the saved run";
    starts.insert(line);
  }
  EXPECT_EQ(starts.size(), 2u);
}

TEST(ExistingWindow, TheWindowGoingAwayEndsTheRunWithTheDisplaysStatus) {
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  TestWindow window(display, 640, 480);
  const std::string picture = ScratchDir() + "existing_window_lost.png";
  RunningDemo demo({"--window-id", std::to_string(window.id()), "--speed", "max", "--report", "--screenshot", picture},
                   EnvironmentFor(display.name()));
  ASSERT_EQ(WaitForPicture(display, window.id(), PlaceIn(640, 480), 2), "");
  const auto start = Clock::now();
  window.Destroy();
  EXPECT_EQ(demo.Wait(), 3) << demo.err();
  std::printf("  ended %.0f ms after the window went\n",
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  EXPECT_EQ(demo.err(), "vgademo: the display destroyed the window\n");
  EXPECT_TRUE(Has(demo.out(), "\"end\": \"display-lost\"")) << demo.out();
  EXPECT_FALSE(ReadPng(picture).empty()) << "no screenshot";
  EXPECT_TRUE(demo.Survivors().empty());
}

TEST(ExistingWindow, AWindowThatIsNotThereIsABadCommandLine) {
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  TestWindow inputOnly(display, 100, 100, true);
  TestWindow gone(display, 100, 100);
  const unsigned long goneId = gone.id();
  gone.Destroy();
  const struct {
    std::vector<std::string> args;
    std::string variable;  // XSCREENSAVER_WINDOW
    std::string says;
  } cases[] = {
      {{"--window-id", Hex(goneId)}, "", "vgademo: no window " + Hex(goneId) + " on the X display " + display.name()},
      {{"--window-id", "0x1fffffff"}, "", "vgademo: no window 0x1fffffff on the X display"},
      {{"--root"}, Hex(goneId), "vgademo: no window " + Hex(goneId)},
      {{}, std::to_string(goneId), "vgademo: no window " + Hex(goneId)},
      {{"--window-id", Hex(inputOnly.id())}, "", "is input-only: nothing can be drawn in it"},
      {{"--window-id", "0x12g"}, "", "vgademo: option --window-id needs a window's X id"},
      {{}, "0xnothing", "vgademo: XSCREENSAVER_WINDOW=0xnothing is not a window's X id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> environment = EnvironmentFor(display.name());
    if (!c.variable.empty()) environment = With(environment, "XSCREENSAVER_WINDOW=" + c.variable);
    std::vector<std::string> argv{VGADEMO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ToolResult result = RunTool(argv, environment);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(Has(result.err, c.says)) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

// A copy of the program, with its window module beside it, where the user
// a screensaver runs as may run it, and a private HOME whose .xscreensaver
// lists it; under /tmp, not the test's own scratch folder, which only its
// user may enter. Removed with the object.
class SaverCopy {
 public:
  // `program` is the entry of the programs list that names it.
  SaverCopy(uid_t user, const std::string& program = "") {
    char pattern[] = "/tmp/vgademo_screensaver_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    home_ = folder_ + "/home";
    binary_ = folder_ + "/vgademo";
    std::filesystem::copy_file(VGADEMO_BINARY, binary_);
    const std::filesystem::path module = VGADEMO_WINDOW_MODULE_FILE;
    std::filesystem::copy_file(module, folder_ + "/" + module.filename().string());
    std::filesystem::create_directory(home_);
    std::ofstream(home_ + "/.xscreensaver") << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\n"
                                               "fade: False\nunfade: False\nsplash: False\n"
                                               "programs: " << (program.empty() ? binary_ + " --root" : program) << " \\n\n";
    ready_ = chmod(folder_.c_str(), 0755) == 0 && chmod(binary_.c_str(), 0755) == 0;
    if (user != geteuid()) {
      ready_ = ready_ && chown(home_.c_str(), user, user) == 0 &&
               chown((home_ + "/.xscreensaver").c_str(), user, user) == 0;
    }
  }
  ~SaverCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SaverCopy(const SaverCopy&) = delete;
  SaverCopy& operator=(const SaverCopy&) = delete;

  bool ready() const { return ready_; }
  const std::string& folder() const { return folder_; }
  const std::string& home() const { return home_; }
  const std::string& binary() const { return binary_; }

 private:
  bool ready_ = false;
  std::string folder_, home_, binary_;
};

// Debian's xscreensaver, in a private HOME whose .xscreensaver names the
// program. It refuses to start programs as root, so as root (as on CI) it
// runs as nobody, on a copy of the program nobody may run.
class Screensaver {
 public:
  static constexpr uid_t kNobody = 65534;

  explicit Screensaver(const VirtualDisplay& display) : copy_(geteuid() == 0 ? kNobody : geteuid()) {
    environment_ = With(EnvironmentFor(display.name()), "HOME=" + copy_.home());
    std::vector<std::string> argv = AsUser({"xscreensaver", "-no-splash", "-verbose"});
    const std::string program = argv.front();
    argv.erase(argv.begin());
    daemon_.emplace(argv, environment_, program);
  }
  ~Screensaver() {
    if (daemon_) Command("-exit");
    daemon_.reset();
  }
  Screensaver(const Screensaver&) = delete;
  Screensaver& operator=(const Screensaver&) = delete;

  // The private HOME and the program's copy were made.
  bool ready() const { return copy_.ready(); }
  const std::string& binary() const { return copy_.binary(); }
  // xscreensaver-command with this argument; its exit status.
  int Command(const std::string& argument) {
    std::vector<std::string> argv = AsUser({"xscreensaver-command", argument});
    return RunTool(argv, environment_).status;
  }
  // What the daemon has said so far.
  std::string Log() const { return daemon_->ErrSoFar() + daemon_->OutSoFar(); }

 private:
  // The command as the daemon's user runs it: setpriv, from util-linux,
  // drops root.
  static std::vector<std::string> AsUser(const std::vector<std::string>& argv) {
    if (geteuid() != 0) return argv;
    std::vector<std::string> dropped{"setpriv", "--reuid=" + std::to_string(kNobody),
                                     "--regid=" + std::to_string(kNobody), "--clear-groups"};
    dropped.insert(dropped.end(), argv.begin(), argv.end());
    return dropped;
  }

  SaverCopy copy_;
  std::vector<std::string> environment_;
  std::optional<RunningDemo> daemon_;
};

// The processes running this executable once there are any, waiting up to
// 10 s for them to start.
std::vector<int> StartedRunning(const std::string& binary) {
  std::vector<int> running;
  for (int wait = 0; wait < 200 && running.empty(); ++wait) {
    running = ProcessesRunning(binary);
    if (running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return running;
}

// The X window named in a process's XSCREENSAVER_WINDOW; 0 for none.
unsigned long ScreensaverWindowOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  for (std::string entry; std::getline(file, entry, '\0');) {
    if (entry.rfind("XSCREENSAVER_WINDOW=", 0) == 0) return std::strtoul(entry.c_str() + 20, nullptr, 0);
  }
  return 0;
}

TEST(ExistingWindow, TheScreensaverStartsItDrawingAndEndsItAtOnce) {
  if (RunTool({"sh", "-c", "command -v xscreensaver xscreensaver-command"}, EnvironmentFor(std::nullopt)).status != 0) {
    FAIL() << "install the Debian package xscreensaver";
  }
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  Screensaver saver(display);
  ASSERT_TRUE(saver.ready()) << "no private HOME for the screensaver";
  // The daemon answers once it is up.
  bool up = false;
  for (int attempt = 0; attempt < 100 && !up; ++attempt) {
    up = saver.Command("-version") == 0;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(up) << saver.Log();
  ASSERT_EQ(saver.Command("-activate"), 0) << saver.Log();

  const std::vector<int> running = StartedRunning(saver.binary());
  ASSERT_EQ(running.size(), 1u) << "xscreensaver did not start the program\n" << saver.Log();
  const unsigned long window = ScreensaverWindowOf(running[0]);
  ASSERT_NE(window, 0u) << "the program was not given the screensaver's window";
  // It covers the 1280x1024 screen: twice the size, black above and below.
  EXPECT_EQ(WaitForPicture(display, window, PlaceIn(VirtualDisplay::kWidth, VirtualDisplay::kHeight), 3), "")
      << saver.Log();

  // xscreensaver's own hand-over comes first and takes what it takes (seconds
  // where no system bus answers it); the program's part starts when its
  // graphics process says it is sending the program its signal.
  const auto asked = Clock::now();
  ASSERT_EQ(saver.Command("-deactivate"), 0) << saver.Log();
  const std::string told = "killing pid " + std::to_string(running[0]) + " ";
  while (!Has(saver.Log(), told) && Clock::now() - asked < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto start = Clock::now();
  ASSERT_TRUE(Has(saver.Log(), told)) << "xscreensaver did not end the program\n" << saver.Log();
  while (!ProcessesRunning(saver.binary()).empty() && Clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("  xscreensaver told the program to end %.0f ms after -deactivate; it ended %.0f ms later\n",
              std::chrono::duration<double, std::milli>(start - asked).count(), millis);
  EXPECT_LT(millis, 1000) << saver.Log();
  EXPECT_TRUE(ProcessesRunning(saver.binary()).empty()) << "a process is left";
  const std::string log = "\n" + saver.Log();
  EXPECT_FALSE(Has(log, "\nvgademo: ")) << "the program said something:" << log;
}

// Debian's xsecurelock locks the screen with its xscreensaver module,
// which runs the program from the same .xscreensaver list, one in each
// monitor's window (XSCREENSAVER_WINDOW), and ends it when the lock ends:
// at once, with nothing of the locker's left.
TEST(ExistingWindow, TheScreenLockerStartsItOnTheMonitorAndEndsItAtOnce) {
  if (RunTool({"sh", "-c", "command -v xsecurelock"}, EnvironmentFor(std::nullopt)).status != 0) {
    FAIL() << "install the Debian package xsecurelock";
  }
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  // The module finds the entry by its name in the folder it is told; effect
  // 4 shows its colours at once.
  SaverCopy copy(geteuid(), "vgademo --root --start 4");
  ASSERT_TRUE(copy.ready());
  std::vector<std::string> environment = With(EnvironmentFor(display.name()), "HOME=" + copy.home());
  environment = With(environment, "XSECURELOCK_SAVER=saver_xscreensaver");
  environment = With(environment, "XSECURELOCK_XSCREENSAVER_PATH=" + copy.folder());
  RunningDemo locker({}, environment, "xsecurelock");

  const std::vector<int> running = StartedRunning(copy.binary());
  ASSERT_EQ(running.size(), 1u) << "xsecurelock did not start the program\n" << locker.ErrSoFar();
  const unsigned long window = ScreensaverWindowOf(running[0]);
  ASSERT_NE(window, 0u) << "the program was not given the monitor's window";
  EXPECT_EQ(WaitForPicture(display, window, PlaceIn(VirtualDisplay::kWidth, VirtualDisplay::kHeight), 3), "")
      << locker.ErrSoFar();

  // SIGTERM ends the lock as an unlock does: the locker ends its savers.
  const auto start = Clock::now();
  locker.Signal(SIGTERM);
  while (!ProcessesRunning(copy.binary()).empty() && Clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("  the program ended %.0f ms after the lock\n", millis);
  EXPECT_LT(millis, 1000) << locker.ErrSoFar();
  locker.Wait();
  EXPECT_TRUE(locker.Survivors().empty()) << "a process of the lock is left";
  EXPECT_FALSE(Has("\n" + locker.err(), "\nvgademo: ")) << "the program said something:\n" << locker.err();
}

}  // namespace
}  // namespace vgademo::testing
