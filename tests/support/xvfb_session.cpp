/*
 * Runs X servers, the program and small command-line tools as child processes, and turns their
 * exit statuses, output files and pictures into values a test can check. Programs are started
 * through Spawn and their ends collected through WaitFor, except that a demo still running at its
 * destruction is killed and reaped on the spot. A display comes first: its name goes into the
 * environment that the demo, the window manager and the tools are started with. The demo's output
 * goes to temporary files, which can be read during the run and are read whole once Wait has
 * returned. Some window operations skip the tools and open an Xlib connection of their own.
 */
#include "support/xvfb_session.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/run_binary.h"

extern char** environ;

namespace vgademo::testing {
namespace {

// mkstemp replaces the six X's in place and creates the file, so parallel tests get different
// names. The file has to exist already, because Spawn opens its output paths without O_CREAT. The
// caller removes it.
std::string TempPath(const char* tag) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/vgademo_window_" + tag + "_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

// Holds an argv or environment in the form exec wants: char pointers ending in a null one. The
// pointers lead into the strings of `owned`, so that vector must not change once they are taken,
// and the object must outlive the call that uses them.
struct CStrings {
  std::vector<std::string> owned;
  std::vector<char*> pointers;
  explicit CStrings(std::vector<std::string> strings) : owned(std::move(strings)) {
    for (std::string& s : owned) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
};

// Starts a program with stdin from /dev/null and stdout, stderr to files
// (or /dev/null); the search for it goes through PATH.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, const std::string& outPath,
            const std::string& errPath, int extraFd = -1, int extraTarget = -1) {
  CStrings args(argv), env(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_TRUNC, 0);
  // The copy made by dup2 does not inherit close-on-exec, so a descriptor opened with O_CLOEXEC
  // reaches the child under the target number only.
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, extraTarget);
  pid_t pid = -1;
  // posix_spawnp returns an error number rather than setting errno, and pid is not to be relied on
  // after a failure, hence the reset to -1 that callers test for.
  if (posix_spawnp(&pid, args.pointers[0], &actions, nullptr, args.pointers.data(), env.pointers.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137. Neither can
// be mistaken for the -1 that WaitFor returns on a timeout.
int StatusOf(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

// The exit status, or -1 after stopping a child that outlived the timeout.
int WaitFor(pid_t pid, int timeoutSeconds, rusage* usage = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int wstatus = 0;
  // With WNOHANG, wait4 returns 0 as long as the child runs. Polling every 10 ms allows a
  // deadline, which a blocking wait would not.
  while (wait4(pid, &wstatus, WNOHANG, usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child still has to be reaped, or it would stay behind as a zombie; this second
      // wait also fills in `usage`.
      wait4(pid, &wstatus, 0, usage);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return StatusOf(wstatus);
}

std::uint32_t BigEndian(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The position of a mask's lowest set bit: 0xFF0000 gives 16, 0xFF gives 0. An empty mask gives 0
// instead of looping for ever.
int ShiftOf(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Does one thing to the display as a client of its own, done by the server
// when this returns.
template <typename Act>
bool AsAnotherClient(const VirtualDisplay& display, Act act) {
  // The connection lasts for this one act. XSync waits until the server has worked through the
  // requests, so the caller may look at the result at once. True says that the display could be
  // opened, not that the act had an effect.
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) return false;
  act(x);
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

// Starts openbox on the display; true once it manages windows. It claims
// the display, with the property EWMH asks of a window manager on the root
// window, before its start is over, and a window mapped in between is never
// shown: the map request went to openbox, which let it go, and SDL waits for
// the window's map for ever. So it is ready once it has shown a window of the
// test's own, asked again each time it has not.
bool StartWindowManager(const VirtualDisplay& display, std::optional<RunningDemo>& manager) {
  // Its cache and settings in the test's own folder, not the user's.
  manager.emplace(std::vector<std::string>{"--sm-disable"}, With(EnvironmentFor(display.name()), "HOME=" + ScratchDir()),
                  "openbox");
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) return false;
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  bool claimed = false;
  // Up to 200 looks 50 ms apart, about ten seconds, and fewer if openbox dies. The property counts
  // as set as soon as it has any item; its value is not looked at.
  for (int attempt = 0; attempt < 200 && !claimed && manager->Alive(); ++attempt) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type, &format, &items, &left,
                       &data);
    claimed = items != 0;
    if (data != nullptr) XFree(data);
    if (!claimed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const ::Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  // Selected before the first map request, since the server sends MapNotify only to clients that
  // have asked for structure events.
  XSelectInput(x, probe, StructureNotifyMask);
  bool shown = false;
  // Skipped altogether when the property never came. Each round maps the probe again and gives
  // openbox 50 ms to act; the check for the event does not block, so a lost request costs one
  // round and not the whole wait.
  for (int attempt = 0; attempt < 200 && claimed && !shown && manager->Alive(); ++attempt) {
    XMapWindow(x, probe);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XEvent event;
    while (XCheckTypedWindowEvent(x, probe, MapNotify, &event)) shown = true;
  }
  XDestroyWindow(x, probe);
  XCloseDisplay(x);
  return shown;
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& authorityFile) {
  // The 3 after -displayfd must match the target descriptor that Start hands to Spawn. With
  // -noreset the server keeps its state when its last client leaves, which happens here whenever a
  // tool such as xdotool was the only one connected.
  std::vector<std::string> argv{"Xvfb",      "-displayfd", "3",   "-screen", "0",
                                std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                                "-br",       "-nolisten",  "tcp", "-noreset"};
  if (!authorityFile.empty()) argv.insert(argv.end(), {"-auth", authorityFile});
  Start(argv, EnvironmentFor(std::nullopt), "Xvfb could not be started: install the Debian packages xvfb xdotool x11-apps");
}

// The nested server is itself a client of `host`, so it gets the host's DISPLAY, and the host has
// to outlive it. Its own display number comes back through the pipe as Xvfb's does.
VirtualDisplay::VirtualDisplay(const VirtualDisplay& host, const std::vector<std::string>& options) {
  std::vector<std::string> argv{"Xephyr", "-displayfd", "3", "-br", "-nolisten", "tcp", "-noreset"};
  argv.insert(argv.end(), options.begin(), options.end());
  Start(argv, EnvironmentFor(host.name()), "Xephyr could not be started: install the Debian package xserver-xephyr");
}

void VirtualDisplay::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& missing) {
  int fds[2];
  // Close-on-exec keeps both ends out of other programs started meanwhile. A stray copy of the
  // write end would hold off the end of file that the read below relies on.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return;
  }
  pid_ = Spawn(argv, environment, "", "", fds[1], 3);
  // Once the parent's write end is closed, the server holds the last one: if it dies before
  // writing, read returns 0 and the loop ends at once rather than after the poll timeout.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = missing;
    return;
  }
  std::string number;
  // The number is read byte by byte up to the newline, with up to 20 seconds for each byte: "99"
  // and a newline give the name ":99". By then the server accepts connections, so clients need no
  // further wait.
  pollfd ready{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, 20'000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // pid_ stays set here, so the destructor still stops a server that runs but never reported.
  if (number.empty()) {
    error_ = argv[0] + " gave no display number";
    return;
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

// Resetting pid_ makes a second call do nothing, so a test may stop the server early and leave the
// destructor to run as usual.
void VirtualDisplay::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  if (WaitFor(pid_, 10) < 0) std::fprintf(stderr, "the X server had to be killed\n");
  pid_ = -1;
}

// Variables that could lead a child to the developer's own session, or choose its video driver,
// are dropped first; DISPLAY returns only with the value given. LSAN_OPTIONS is dropped because it
// is set anew below, and two entries of one name would leave it open which counts.
std::vector<std::string> EnvironmentFor(const std::optional<std::string>& display) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "SDL_VIDEODRIVER" || name == "XAUTHORITY" ||
        name == "LSAN_OPTIONS") {
      continue;
    }
    environment.push_back(text);
  }
  if (display) environment.push_back("DISPLAY=" + *display);
  // A sanitized build reports what the display libraries keep at exit; their
  // stacks are walked in full so the suppressions can name them.
  environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + VGADEMO_LSAN_SUPPRESSIONS +
                        ":fast_unwind_on_malloc=0:print_suppressions=0");
  return environment;
}

std::vector<std::string> With(std::vector<std::string> environment, const std::string& assignment) {
  // The prefix keeps its "=", so "HOME=/x" replaces "HOME=/root" but leaves "HOMEDIR=/y" alone.
  // The assignment must contain an "=": without one the prefix would be empty and match every
  // entry.
  const std::string prefix = assignment.substr(0, assignment.find('=') + 1);
  std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
  environment.push_back(assignment);
  return environment;
}

ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int timeoutSeconds) {
  // Files rather than pipes: a tool can write any amount, such as a whole screen dump, without
  // blocking on a reader while WaitFor only watches for its end.
  const std::string outPath = TempPath("out"), errPath = TempPath("err");
  // The status stays -1 when the program could not be started, the same value as for a timeout.
  ToolResult result{-1, "", ""};
  const pid_t pid = Spawn(argv, environment, outPath, errPath);
  if (pid >= 0) result.status = WaitFor(pid, timeoutSeconds);
  result.out = ReadAll(outPath);
  result.err = ReadAll(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

RunningDemo::RunningDemo(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                         const std::string& binary)
    : outPath_(TempPath("out")), errPath_(TempPath("err")) {
  static std::atomic<int> runs{0};
  // Process id and counter together, for example "VGADEMO_WINDOW_RUN=4711.3", tell runs apart both
  // within one test process and between tests running in parallel.
  mark_ = "VGADEMO_WINDOW_RUN=" + std::to_string(getpid()) + "." + std::to_string(++runs);
  // Kept without the mark, since the xdotool calls use this copy and Processes would otherwise
  // count them as part of the run.
  environment_ = environment;
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = Spawn(argv, With(environment, mark_), outPath_, errPath_);
}

RunningDemo::~RunningDemo() {
  // Only a demo that Wait has not collected is killed. After Wait pid_ is -1, so a process id the
  // system has since given to another process is not hit.
  if (pid_ >= 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
}

std::optional<unsigned long> RunningDemo::WaitForWindow() {
  // With --sync xdotool itself waits for a matching window, and RunTool's default of 20 seconds
  // bounds that wait. If several match, strtoul takes the first line and stops at its newline.
  const ToolResult found = RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", kWindowTitle}, environment_);
  if (found.status != 0) return std::nullopt;
  const unsigned long window = std::strtoul(found.out.c_str(), nullptr, 10);
  // Press and Hold name no window, so their keys go wherever the focus is; it must be on the demo
  // before any key is sent.
  if (window == 0 || RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}, environment_).status != 0) {
    return std::nullopt;
  }
  return window;
}

void RunningDemo::Press(const std::vector<std::string>& keys) {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "30"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  RunTool(argv, environment_);
}

void RunningDemo::Hold(const std::string& key, int millis) {
  // One xdotool call does all three steps, so that starting further processes does not lengthen
  // the hold: 1500 ms becomes "sleep 1.500000". A hold must stay well under RunTool's 20 seconds,
  // or xdotool is stopped before it sends the keyup.
  RunTool({"xdotool", "keydown", key, "sleep", std::to_string(millis / 1000.0), "keyup", key}, environment_);
}

void RunningDemo::Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunTool(argv, environment_);
}

// Looks without reaping, so the exit status remains for Wait to collect.
bool RunningDemo::Alive() const {
  if (pid_ < 0) return false;
  // The third field of stat is the state; Z once it has ended.
  const std::string stat = ReadAll("/proc/" + std::to_string(pid_) + "/stat");
  // The second field is the program's name in parentheses and may itself hold spaces or a ")", so
  // the search runs from the end. In "1234 (vgademo) S 1" the state stands two characters after
  // the last ")".
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::string RunningDemo::OutSoFar() const { return ReadAll(outPath_); }
std::string RunningDemo::ErrSoFar() const { return ReadAll(errPath_); }

bool RunningDemo::WaitForErr(const std::string& text, int timeoutSeconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // The text is looked for before the clock, so one that is already there counts even with a
  // timeout of 0. The whole file is read again each round, which also finds text that was written
  // in pieces.
  while (ReadAll(errPath_).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<int> RunningDemo::Survivors(std::chrono::milliseconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::vector<int> survivors = Processes();
  while (!survivors.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    survivors = Processes();
  }
  return survivors;
}

std::vector<int> RunningDemo::Processes() const {
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    // atoi gives 0 for entries such as "self" or "meminfo", which leaves only the numbered process
    // folders.
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    // Entries are NUL-separated; a process of another user cannot be read
    // and cannot be ours.
    const std::string environ_text = ReadAll("/proc/" + std::string(entry->d_name) + "/environ");
    for (std::size_t at = 0; at < environ_text.size();) {
      // The last entry may lack its NUL; find then returns npos, and the text's size is taken
      // instead.
      const std::size_t end = std::min(environ_text.find('\0', at), environ_text.size());
      // The whole entry is compared, so the mark of run 4711.1 does not match that of run 4711.10.
      if (environ_text.compare(at, end - at, mark_) == 0) {
        found.push_back(pid);
        break;
      }
      at = end + 1;
    }
  }
  closedir(proc);
  return found;
}

void RunningDemo::Signal(int number) {
  if (pid_ >= 0) kill(pid_, number);
}

// Works once per run: it gives up the pid, and later calls return -1 at once, leaving out() and
// err() as they were. The files are read after the child has ended, so its own output is complete.
int RunningDemo::Wait(int timeoutSeconds, rusage* usage) {
  if (pid_ < 0) return -1;
  const int status = WaitFor(pid_, timeoutSeconds, usage);
  pid_ = -1;
  out_ = ReadAll(outPath_);
  err_ = ReadAll(errPath_);
  return status;
}

// The display member has already started its server when this body runs. Layout and window manager
// are set up before the program, so it meets both from its start. Each failure returns with
// `window` empty, which is what up() tests.
WindowRun::WindowRun(const std::vector<std::string>& args, const RunSetup& setup) {
  if (!display.error().empty()) {
    failure = display.error();
    return;
  }
  if (!setup.layout.empty() && !SetLayout(setup.layout)) {
    failure = "setxkbmap could not set the layout " + setup.layout + ": install the Debian package x11-xkb-utils";
    return;
  }
  std::vector<std::string> environment = EnvironmentFor(display.name());
  // Applied one by one over the display's environment, so a test can override even DISPLAY, and
  // the later of two assignments to one name wins.
  for (const std::string& assignment : setup.assignments) environment = With(environment, assignment);
  if (setup.windowManager && !StartWindowManager(display, manager)) {
    failure = "openbox did not manage the display: install the Debian package openbox";
    return;
  }
  if (setup.addressSpace) {
    // util-linux's prlimit sets the limit and runs the program in its place.
    std::vector<std::string> limited{"--as=" + std::to_string(*setup.addressSpace), setup.binary};
    limited.insert(limited.end(), args.begin(), args.end());
    demo.emplace(limited, environment, "prlimit");
  } else {
    demo.emplace(args, environment, setup.binary);
  }
  window = demo->WaitForWindow();
  if (!window) failure = "the window did not show";
}

bool WindowRun::SetLayout(const std::string& layout) const {
  return RunTool({"setxkbmap", layout}, EnvironmentFor(display.name())).status == 0;
}

std::optional<Image> Screenshot(const VirtualDisplay& display, unsigned long window) {
  const ToolResult shot = RunTool({"xwd", "-id", std::to_string(window), "-silent"}, EnvironmentFor(display.name()));
  const std::string& data = shot.out;
  // The highest header field read below is number 19, which ends at byte 80, so this check keeps
  // the header reads inside the data.
  if (shot.status != 0 || data.size() < 100) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // The header's words are big-endian whatever the machine; the pixels follow the byte order that
  // the header names.
  const auto field = [&](int index) { return BigEndian(bytes + 4 * index); };
  const std::uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
  const std::uint32_t byteOrder = field(7), bytesPerLine = field(12);
  const std::uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
  // The pixels come after the header and a colour table of 12 bytes an entry: a header of 107
  // bytes and 256 colours put them at 107 + 3072 = 3179.
  const std::size_t start = headerSize + 12 * static_cast<std::size_t>(colours);
  // Depth 24 comes as 3 or 4 bytes a pixel, whatever bits_per_pixel says.
  const std::uint32_t stride = width == 0 ? 0 : bytesPerLine / width;
  if (format != 2 || (stride != 3 && stride != 4) ||
      data.size() < start + static_cast<std::size_t>(bytesPerLine) * height) {
    return std::nullopt;
  }
  Image image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = bytes + start + static_cast<std::size_t>(y) * bytesPerLine + stride * x;
      std::uint32_t value = 0;
      for (std::uint32_t i = 0; i < stride; ++i) {
        // Byte order 0 means the lowest byte comes first: 33 22 11 00 becomes 0x00112233.
        // Otherwise the first byte is the highest, and 00 11 22 33 gives the same value.
        value |= std::uint32_t{p[i]} << (8 * (byteOrder == 0 ? i : stride - 1 - i));
      }
      // With a red mask of 0xFF0000, 0x112233 gives 0x110000, shifted by 16 to 0x11. Channels are
      // taken as eight bits wide and are not scaled.
      const std::uint32_t r = (value & redMask) >> ShiftOf(redMask), g = (value & greenMask) >> ShiftOf(greenMask),
                          b = (value & blueMask) >> ShiftOf(blueMask);
      image.pixels[static_cast<std::size_t>(y) * width + x] = r << 16 | g << 8 | b;
    }
  }
  return image;
}

bool CloseWindow(const VirtualDisplay& display, unsigned long window) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // A true result means the message was sent, not that the window closed; the program decides
  // that. XCloseDisplay flushes the request, so no XSync is needed.
  const Status sent = XSendEvent(x, window, False, NoEventMask, &event);
  XCloseDisplay(x);
  return sent != 0;
}

// The window must still exist: Xlib reports a bad id through its error handler, and the default
// one ends the calling process.
bool DestroyWindow(const VirtualDisplay& display, unsigned long window) {
  return AsAnotherClient(display, [&](Display* x) { XDestroyWindow(x, window); });
}

bool KillClient(const VirtualDisplay& display, unsigned long window) {
  return AsAnotherClient(display, [&](Display* x) { XKillClient(x, window); });
}

TestWindow::TestWindow(const VirtualDisplay& display, int width, int height, bool inputOnly) {
  Display* x = XOpenDisplay(display.name().c_str());
  // On failure connection_ stays null and id_ 0. Resize and Destroy use the connection unchecked,
  // so a test must look at id() first.
  if (x == nullptr) return;
  connection_ = x;
  displayName_ = display.name();
  const ::Window root = DefaultRootWindow(x);
  if (inputOnly) {
    XSetWindowAttributes attributes{};
    // An InputOnly window can have neither depth nor border, so both are 0. The value mask is 0 as
    // well, so nothing in `attributes` is read.
    id_ = XCreateWindow(x, root, 0, 0, width, height, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
  } else {
    id_ = XCreateSimpleWindow(x, root, 0, 0, width, height, 0, 0, WhitePixel(x, DefaultScreen(x)));
  }
  XMapWindow(x, id_);
  // The id is meant for other clients, which could otherwise ask for the window before the server
  // has made it.
  XSync(x, False);
}

TestWindow::~TestWindow() {
  // Closing the connection makes the server destroy the windows created through it, so a window
  // still there needs no call of its own.
  if (connection_ != nullptr) XCloseDisplay(static_cast<Display*>(connection_));
}

void TestWindow::Resize(int width, int height) {
  auto* x = static_cast<Display*>(connection_);
  XResizeWindow(x, id_, width, height);
  XSync(x, False);
}

// The connection and id_ are kept, so that Exists can still ask about the window afterwards.
void TestWindow::Destroy() {
  auto* x = static_cast<Display*>(connection_);
  XDestroyWindow(x, id_);
  XSync(x, False);
}

bool TestWindow::Exists() const {
  // Asked by a separate process, so a window that is gone shows as a failed exit status and not as
  // an X error in the test itself.
  return RunTool({"xdotool", "getwindowgeometry", std::to_string(id_)}, EnvironmentFor(displayName_)).status == 0;
}

unsigned long ScreenRoot(const VirtualDisplay& display) {
  unsigned long root = 0;
  AsAnotherClient(display, [&](Display* x) { root = DefaultRootWindow(x); });
  return root;
}

std::vector<int> ProcessesRunning(const std::string& binary) {
  std::vector<int> found;
  std::error_code error;
  // The exe links in /proc hold resolved absolute paths, so a relative path or a symlink has to be
  // resolved before the two can be compared.
  const std::filesystem::path wanted = std::filesystem::canonical(binary, error);
  DIR* proc = opendir("/proc");
  if (proc == nullptr || error) return found;
  while (const dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    // A zombie has no executable left; one that cannot be read is not ours to see.
    const auto exe = std::filesystem::read_symlink("/proc/" + std::string(entry->d_name) + "/exe", error);
    if (!error && exe == wanted) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

}  // namespace vgademo::testing
