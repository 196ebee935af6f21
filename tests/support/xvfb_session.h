#pragma once
// Drives the real window: a private X server (Xvfb), the program running in
// it, keys sent by xdotool, screenshots by xwd and a window close as a window
// manager sends it.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vgademo::testing {

// Xvfb on a display number it chooses itself, so tests can run side by side;
// 1280x1024 at 24 bits, black root window. With an authority file it admits
// only the clients that show one of its cookies.
class VirtualDisplay {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  explicit VirtualDisplay(const std::string& authorityFile = "");
  // Debian's Xephyr shown on `host`, with these options (its screens, say).
  VirtualDisplay(const VirtualDisplay& host, const std::vector<std::string>& options);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the server started; else what went wrong.
  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }  // ":N"
  pid_t pid() const { return pid_; }                 // the server's process
  // Shuts the server down, as when a session ends under a running client.
  void Stop();

 private:
  // Starts the server, which writes the display number it took to fd 3.
  void Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& missing);

  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

// The program's window by its title, as xdotool's --name matches it: the
// program's name, then the effect's.
inline constexpr const char* kWindowTitle = "^vgademo(: .+)?$";

// This process's environment without any display, then with DISPLAY=display
// when one is given.
std::vector<std::string> EnvironmentFor(const std::optional<std::string>& display);
// The environment with NAME=value in place of any NAME it had.
std::vector<std::string> With(std::vector<std::string> environment, const std::string& assignment);

struct ToolResult {
  int status;  // exit status, 128 + signal, or -1 when it had to be stopped
  std::string out;
  std::string err;
};

// Runs a program to its end, stopping it after the timeout.
ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   int timeoutSeconds = 20);

// The vgademo binary (or another build of the program) running on a display.
class RunningDemo {
 public:
  RunningDemo(const std::vector<std::string>& args, const std::vector<std::string>& environment,
              const std::string& binary = VGADEMO_BINARY);
  ~RunningDemo();
  RunningDemo(const RunningDemo&) = delete;
  RunningDemo& operator=(const RunningDemo&) = delete;

  // Waits until the window is shown and has the keyboard; its X id, or
  // nullopt when none showed.
  std::optional<unsigned long> WaitForWindow();
  // Key names as xdotool knows them, pressed one after another.
  void Press(const std::vector<std::string>& keys);
  void Hold(const std::string& key, int millis);
  // Any xdotool command line, such as {"keydown", "a", "sleep", "1", "keyup", "a"}.
  void Xdotool(const std::vector<std::string>& args);
  void Signal(int number);
  // Still running: started, not ended and not waited for.
  bool Alive() const;
  // What the program has written to standard output and error so far.
  std::string OutSoFar() const;
  std::string ErrSoFar() const;
  // Waits until standard error holds `text`; false when it did not come.
  bool WaitForErr(const std::string& text, int timeoutSeconds = 20) const;
  // The run's processes alive now: itself and any it spawned, found by a mark
  // in the environment that only the run's processes inherit (not the tools
  // that drive it).
  std::vector<int> Processes() const;
  // The run's processes still alive once those ending have had up to the
  // bound to go: a sanitizer's symbolizer finishes a moment after the
  // program, a process left behind does not.
  std::vector<int> Survivors(std::chrono::milliseconds bound = std::chrono::seconds(5)) const;
  // The exit status (128 + signal), or -1 when it did not end in time and
  // was stopped; then out(), err() and the CPU time it used in usage.
  int Wait(int timeoutSeconds = 20, rusage* usage = nullptr);
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  pid_t pid() const { return pid_; }

 private:
  std::string mark_;
  std::vector<std::string> environment_;
  pid_t pid_ = -1;
  std::string outPath_, errPath_, out_, err_;
};

// What a WindowRun starts: which build of the program, under which keyboard
// layout, with which additions to its environment.
struct RunSetup {
  std::string binary = VGADEMO_BINARY;
  std::string layout;                    // setxkbmap's layout name; "" keeps the server's (us)
  std::vector<std::string> assignments;  // NAME=value
  std::optional<std::uint64_t> addressSpace;  // bytes, the limit (RLIMIT_AS) it runs under
  // A window manager (Debian openbox) on the display first, for what only
  // one does: full screen asked for by a window already shown.
  bool windowManager = false;
};

// A run of the program in its own X server, its window up and focused.
struct WindowRun {
  VirtualDisplay display;
  std::optional<RunningDemo> manager;
  std::optional<RunningDemo> demo;
  std::optional<unsigned long> window;
  std::string failure;

  explicit WindowRun(const std::vector<std::string>& args, const RunSetup& setup = {});
  bool up() const { return window.has_value(); }
  const std::string& why() const { return failure; }
  // Switches the server's keyboard layout; true when setxkbmap took it.
  bool SetLayout(const std::string& layout) const;
};

// A window of the test's own on the display, mapped, for the program to draw
// into; destroyed with the object if not before.
class TestWindow {
 public:
  TestWindow(const VirtualDisplay& display, int width, int height, bool inputOnly = false);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // 0 when it could not be made.
  unsigned long id() const { return id_; }
  void Resize(int width, int height);
  void Destroy();
  // Whether the server still has it.
  bool Exists() const;

 private:
  void* connection_ = nullptr;  // the Display of Xlib
  std::string displayName_;
  unsigned long id_ = 0;
};

// The screen's root window; 0 when the display does not answer.
unsigned long ScreenRoot(const VirtualDisplay& display);

// The processes, of any user, that run this executable.
std::vector<int> ProcessesRunning(const std::string& binary);

// A window's contents as 0xRRGGBB pixels.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The window as it shows, read through xwd; nullopt when xwd failed. (Xvfb
// leaves a window of SDL's DirectColor visual black in a shot of the root.)
std::optional<Image> Screenshot(const VirtualDisplay& display, unsigned long window);

// Asks the window to close, as a window manager's close button does.
bool CloseWindow(const VirtualDisplay& display, unsigned long window);
// Destroys the window from another client, without asking.
bool DestroyWindow(const VirtualDisplay& display, unsigned long window);
// Has the server drop the connection of the client that made the window, as
// xkill does.
bool KillClient(const VirtualDisplay& display, unsigned long window);

}  // namespace vgademo::testing
