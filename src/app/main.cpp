// vgademo: the command line, the platform it selects, and the end of the run.
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/output_file.h"
#include "app/print_screen.h"
#include "app/recording.h"
#include "app/replay.h"
#include "app/replay_keys.h"
#include "app/report.h"
#include "app/run.h"
#include "app/screenshot.h"
#include "platform/headless/headless_platform.h"
#include "services/numbers.h"
#include "services/shown_text.h"
#if VGADEMO_WINDOW
#include "app/window_loader.h"
#endif
#include "sequencer/sequencer.h"
#include "services/exit_status.h"

namespace {

// Standard output was closed when the program started. Its descriptor then
// holds /dev/null, so that no file the program opens takes its place and
// receives the report.
bool gOutputClosed = false;

#ifdef __EMSCRIPTEN__
// Node fills a closed standard output with /dev/null, opened for reading and
// writing (a shell's > opens for writing only), before the program can look.
EM_JS(int, NodeOutputClosed, (), {
  try {
    const fs = require('fs');
    const info = fs.readFileSync('/proc/self/fdinfo/1', 'latin1');
    const flags = parseInt(info.slice(info.indexOf('flags:') + 6).trim(), 8);
    return fs.readlinkSync('/proc/self/fd/1') === '/dev/null' && (flags & 3) === 2;
  } catch (error) {
    return 0;
  }
});
#endif

#ifdef _WIN32
// A Windows program started without a standard output has no handle behind
// its descriptor 1, and nothing it opens can take that place. The streams
// carry bytes as they are, so that the report ends its lines as on Linux.
void HoldStandardStreams() {
  const intptr_t handle = _get_osfhandle(1);
  gOutputClosed = handle == -1 || handle == -2;
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}
#else
void HoldStandardStreams() {
#ifdef __EMSCRIPTEN__
  gOutputClosed = NodeOutputClosed() != 0;
#endif
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) != descriptor) continue;
    if (descriptor == STDOUT_FILENO) gOutputClosed = true;
  }
}
#endif

// A message on standard error, what came from outside shown safely.
void Say(const std::string& message) { std::fprintf(stderr, "vgademo: %s\n", vgademo::Shown(message).c_str()); }

#ifdef __EMSCRIPTEN__
// Emscripten's file system starts with a umask of 0777, which would give the
// program's files no permissions at all: the Node process's own, as a native
// process inherits its shell's.
EM_JS(int, NodeUmask, (), { return process.umask(); });
#endif

// Writes `text` to standard output; false, with a message, when it did not
// all get there (closed, full, or a reader that went away).
bool WriteOutput(const std::string& text, const char* what) {
  errno = 0;
  const bool written = !gOutputClosed && std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (!written) {
    // A descriptor with nothing behind it (where the host gives one all the
    // same, as wine does) is a closed output too.
    const bool closed = gOutputClosed || errno == EBADF;
    const char* reason = closed ? "standard output is closed" : std::strerror(errno ? errno : EIO);
    Say(std::string("cannot write ") + what + ": " + reason);
  }
  return written;
}

// An output file that could not be written, and why.
void CannotWrite(const char* what, const std::string& path, const std::string& error) {
  Say(std::string("cannot write ") + what + " " + path + ": " + error);
}

// Writes what the command line asked for at the end of a run; the exit
// status, which an output that failed turns to 4 only where the run itself
// ended well.
int Finish(const vgademo::CommandLine& line, const vgademo::Run& run, const vgademo::RunOutcome& outcome,
           std::unique_ptr<vgademo::OutputFile>& replayFile) {
  const vgademo::Screen& screen = run.program->stage.services.screen();
  std::string error;
  bool written = true;
  if (line.screenshotPath && !vgademo::WriteScreenshot(screen, *line.screenshotPath, error)) {
    CannotWrite("screenshot", *line.screenshotPath, error);
    written = false;
  }
  if (run.recording != nullptr && !run.recording->Finish(screen, error)) {
    if (!error.empty()) CannotWrite("recording", *line.recordPath, error);  // else told when it stopped
    written = false;
  }
  if (replayFile) {
    const std::string text = vgademo::FormatReplay(run.saver->Ended(outcome.reason, outcome.status));
    std::fwrite(text.data(), 1, text.size(), replayFile->stream());
    if (!replayFile->Commit(error)) {
      CannotWrite("replay", *line.saveRunPath, error);
      written = false;
    }
    replayFile.reset();
  }
  if (line.report && !WriteOutput(vgademo::FormatReport(*run.program, outcome) + "\n", "the report")) written = false;
  return outcome.status == 0 && !written ? vgademo::kOutputStatus : outcome.status;
}

// Each output file takes one output, and none the standard output that the
// report goes to: two writers of one file would lose one of them.
bool OutputsApart(const vgademo::CommandLine& line, std::string& error) {
  const struct {
    const char* option;
    const std::optional<std::string>& path;
  } outputs[] = {{"--screenshot", line.screenshotPath}, {"--record", line.recordPath},
                 {"--save-run", line.saveRunPath}};
  for (auto one = std::begin(outputs); one != std::end(outputs); ++one) {
    if (!one->path) continue;
    if (line.report && vgademo::IsStandardOutput(*one->path)) {
      error = std::string("option ") + one->option + " names standard output, where --report writes";
      return false;
    }
    for (auto other = one + 1; other != std::end(outputs); ++other) {
      if (other->path && vgademo::SameFile(*one->path, *other->path)) {
        error = std::string("options ") + one->option + " and " + other->option + " name the same file " + *other->path;
        return false;
      }
    }
  }
  return true;
}

// --play's replay, read whole before anything is drawn; false, with the
// message, when it cannot be read or is refused.
bool LoadReplay(const vgademo::CommandLine& line, std::optional<vgademo::Replay>& replay) {
  if (!line.playPath) return true;
  // Far more than a day's run; a file without end (a device) stops here.
  constexpr std::size_t kLargestReplay = std::size_t{256} << 20;
  const std::string& path = *line.playPath;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text, error;
  if (file != nullptr) {
    char buffer[65536];
    for (std::size_t n; text.size() <= kLargestReplay && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      text.append(buffer, n);
    }
    if (std::ferror(file)) error = std::strerror(errno);
    std::fclose(file);
  } else {
    error = std::strerror(errno);
  }
  if (error.empty() && text.size() > kLargestReplay) error = "too large for a replay";
  if (error.empty()) {
    if (auto read = vgademo::ReadReplay(text, VGADEMO_VERSION, error)) replay = std::move(*read);
  }
  if (!replay) {
    Say("replay " + path + ": " + error);
    return false;
  }
  const auto& maxPolls = line.headlessOptions.maxPolls;
  if (maxPolls && *maxPolls > replay->end.poll) {
    Say("option --max-polls " + std::to_string(*maxPolls) + " goes past the end of replay " + path + " at poll " +
        std::to_string(replay->end.poll));
    return false;
  }
  return true;
}

// The file --save-run writes, made before the run so that a path it cannot
// write stops the program at once; false when it cannot.
bool StartSaving(const vgademo::CommandLine& line, std::unique_ptr<vgademo::OutputFile>& file) {
  if (!line.saveRunPath) return true;
  std::string error;
  file = vgademo::OutputFile::Create(*line.saveRunPath, error);
  if (!file) CannotWrite("replay", *line.saveRunPath, error);
  return file != nullptr;
}

// The recording the command line asks for, made before the run so that a
// path it cannot write stops the program at once; false when it cannot.
bool StartRecording(const vgademo::CommandLine& line, int refreshHertz, std::unique_ptr<vgademo::Recording>& recording) {
  if (!line.recordPath) return true;
  std::string error;
  // A window run keeps the clock's pace, and says when an encoder holds it up.
  vgademo::RecordingOptions options;
  options.scale = line.recordScale;
  options.video = line.video;
  options.limitBytes = line.recordLimitBytes;
  options.sayWhenBehind = !line.headless;
  recording = vgademo::Recording::Create(*line.recordPath, options, refreshHertz, error);
  if (!recording) {
    CannotWrite("recording", *line.recordPath, error);
    return false;
  }
  // A recording that stops early says so when it happens: the run may go on for long.
  recording->OnStop(Say);
  return true;
}

#if VGADEMO_WINDOW
// The window's title for each effect number: "vgademo: 4 Specks and
// wanderer", and the program's name alone, at 0, before the first effect.
std::vector<std::string> WindowTitles() {
  std::vector<std::string> titles{"vgademo"};
  for (int effect = 1; effect <= vgademo::kEffectCount; ++effect) {
    titles.push_back("vgademo: " + std::to_string(effect) + " " +
                     std::string(vgademo::EffectName(static_cast<vgademo::Effect>(effect))));
  }
  return titles;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace vgademo;
  HoldStandardStreams();
  // The one thread that computes, at the precision its numbers need.
  UseExtendedPrecision();
#ifdef __EMSCRIPTEN__
  umask(static_cast<mode_t>(NodeUmask()));
#endif
  // A reader that goes away makes writing fail with EPIPE, reported like any
  // other failed write, instead of ending the program in silence.
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif

  std::string error;
  const auto line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error, std::getenv(kScreensaverWindowVariable));
  if (!line) {
    Say(error);
    return kUsageStatus;
  }
  if (line->help) return WriteOutput(UsageText(), "the help") ? 0 : kOutputStatus;
  if (line->version) return WriteOutput("vgademo " VGADEMO_VERSION "\n", "the version") ? 0 : kOutputStatus;
  if (!OutputsApart(*line, error)) {
    Say(error);
    return kUsageStatus;
  }

  std::optional<Replay> replay;
  if (!LoadReplay(*line, replay)) return kUsageStatus;
  if (line->printKeys) {
    const auto args = HeadlessArgumentsOf(*replay, error);
    if (!args) {
      Say("replay " + *line->playPath + ": no key script makes this run: " + error);
      return kUsageStatus;
    }
    std::string text;
    for (const std::string& arg : *args) text += arg + "\n";
    return WriteOutput(text, "the key script") ? 0 : kOutputStatus;
  }
  std::unique_ptr<OutputFile> replayFile;
  std::unique_ptr<Recording> recording;
  if (line->headless) {
    if (!StartSaving(*line, replayFile)) return kOutputStatus;
    if (!StartRecording(*line, Recording::kHeadlessRefreshHertz, recording)) return kOutputStatus;
    HeadlessPlatform platform(line->headlessOptions);
    const auto run = std::make_unique<Run>(platform, *line, std::move(recording), replay ? &*replay : nullptr);
    const int status = Finish(*line, *run, run->Go(), replayFile);
    // A headless video takes as long as its encoding: how long, said once.
    if (const auto speed = run->recording ? run->recording->VideoSpeed() : std::nullopt; speed) {
      std::fprintf(stderr, "vgademo: video recorded at %.2fx real time\n", *speed);
    }
    return status;
  }

#if !VGADEMO_WINDOW
  Say("this build has no window; run it with --headless");
  return kNoWindowStatus;
#else
  int status = 0;
  // A playback keeps the recorded pace itself, --speed times it.
  WindowOptions windowOptions = line->windowOptions;
  if (replay) windowOptions.speed.reset();
  const auto window = OpenWindow(windowOptions, error, status);
  if (!window) {
    Say(error);
    return status;
  }
  if (!StartSaving(*line, replayFile)) return kOutputStatus;
  if (!StartRecording(*line, window->refreshHertz(), recording)) return kOutputStatus;
  const auto run = std::make_unique<Run>(*window, *line, std::move(recording), replay ? &*replay : nullptr);
  window->OnDisplayLost([&](const RunEnded& ended) {
    return Finish(*line, *run, {ended.reason, ended.status, std::nullopt}, replayFile);
  });
  if (run->player) {
    run->player->Watch({line->windowOptions.speed, [&](std::int64_t deadline) { window->HoldUntil(deadline); },
                        [&] { window->PaceAt(line->windowOptions.speed); }});
  }
  const auto effect = [&] { return static_cast<int>(run->program->effectNumber); };
  const std::vector<std::string> titles = WindowTitles();
  window->FollowTitle([&]() -> std::string_view {
    const int number = effect();
    return titles[number >= 1 && number <= kEffectCount ? number : 0];
  });
  window->OnPrintScreen([&] {
    if (!SaveScreenshot(run->program->stage.services.screen(), effect(), line->screenshotDir, error)) {
      Say(error);
    }
  });
  return Finish(*line, *run, run->Go(), replayFile);
#endif
}
