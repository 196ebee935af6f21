/*
 * Takes the resource use of other processes from the kernel's own accounting. One way runs a
 * command to its end through a shell, adopts it as an orphan and reads its rusage while reaping
 * it. The other samples a process that is still running from /proc and keeps nothing between
 * calls, so two samples can be subtracted.
 */
#include "support/process_usage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vgademo::testing {

std::optional<double> PeakMegabytesOfRun(const std::vector<std::string>& command) {
  int fds[2];
  // Close-on-exec keeps the pipe out of the measured command. The dup2 below gives the shell a
  // copy as fd 1 without that flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  // Orphans of the shell come to this process, which can then wait for the
  // command and read its own rusage.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // The word after the script becomes $0 and the rest "$@", so arguments need no quoting: {"ls",
  // "-l"} runs ls with -l. The command's own output is sent away, so the pipe carries the pid from
  // echo and closes when the shell ends.
  std::vector<std::string> args{"sh", "-c", "\"$0\" \"$@\" >/dev/null </dev/null & echo $!"};
  args.insert(args.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  pid_t shell = -1;
  const bool spawned = posix_spawn(&shell, "/bin/sh", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // Without this the read loop would wait for ever, as this process would still hold a write end.
  close(fds[1]);
  std::string printed;
  char c = 0;
  while (spawned && read(fds[0], &c, 1) == 1) printed += c;
  close(fds[0]);
  std::optional<double> peak;
  if (spawned) {
    // The shell goes first: once it has ended, the command is a child of this process and wait4
    // can take it.
    waitpid(shell, nullptr, 0);
    const auto pid = static_cast<pid_t>(std::atoi(printed.c_str()));
    int status = 0;
    rusage usage{};
    // A missing number gives 0, which wait4 would read as any child in the process group.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // Linux counts ru_maxrss in kilobytes: 51200 gives 50.
      peak = static_cast<double>(usage.ru_maxrss) / 1024;
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  return peak;
}

namespace {

// The number after `field` in a /proc status file.
std::optional<double> StatusField(const std::string& path, const std::string& field) {
  std::ifstream status(path);
  std::string word;
  while (status >> word) {
    double value = 0;
    if (word == field && status >> value) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<UsageSoFar> UsageOf(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  // Fields 14 and 15 of stat, after the parenthesised name: user and system
  // time of all threads, in clock ticks.
  std::ifstream statFile(process + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // The name may itself hold spaces or parentheses, so the last ')' marks its end. Two characters
  // on begins field 3; the loop drops fields 3 to 13 and leaves 14 next.
  const auto nameEnd = stat.rfind(')');
  const auto peakKilobytes = StatusField(process + "/status", "VmHWM:");
  if (nameEnd == std::string::npos || !peakKilobytes) return std::nullopt;
  std::istringstream fields(stat.substr(nameEnd + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  double userTicks = 0, systemTicks = 0;
  if (!(fields >> userTicks >> systemTicks)) return std::nullopt;
  // At 100 ticks a second, 250 ticks make 2.5 seconds.
  UsageSoFar usage{(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK)), 0, *peakKilobytes / 1024};
  std::error_code error;
  // A task folder that cannot be opened sets the error instead of throwing, and a thread that ends
  // before its status is read adds 0.
  for (const auto& task : std::filesystem::directory_iterator(process + "/task", error)) {
    usage.wakeups += static_cast<std::uint64_t>(StatusField(task.path() / "status", "voluntary_ctxt_switches:").value_or(0));
  }
  return usage;
}

}  // namespace vgademo::testing
