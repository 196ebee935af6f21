// The program's output files on Windows, as app/output_file.h describes
// them: the data goes to a new file of the program's own beside the target,
// which takes the target's place whole once all of it is on disk. An
// existing target is replaced by ReplaceFile, which keeps its attributes and
// access list; a new one by a rename.
#include "app/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace vgademo {
namespace {

// The directory part of a path, ending in its separator, or "" for the working one.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The system's reason for the last failed call, in the C library's words
// where it has them, as on Linux.
std::string LastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::strerror(ENOSPC);
    default: break;
  }
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      GetLastError(), 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason.empty() ? "error " + std::to_string(GetLastError()) : reason;
}

// The full path, with "." and ".." taken out; the path itself where it has none.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length == 0 || length >= sizeof full ? path : std::string(full, length);
}

}  // namespace

struct OutputFile::Plan {
  std::string target;
  std::string temporary;  // the new file's name, until it takes the target's place
  bool targetExisted = false;

  ~Plan() {
    if (!temporary.empty()) DeleteFileA(temporary.c_str());
  }

  // Puts the new file at the target's name; false with the reason. The
  // replacement is named by full paths: wine's ReplaceFile fails on others
  // ("Directory name invalid").
  bool LinkIn(std::string& error) {
    const bool moved = targetExisted ? ReplaceFileA(FullPath(target).c_str(), FullPath(temporary).c_str(), nullptr, 0,
                                                    nullptr, nullptr)
                                     : MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!moved) {
      error = LastError();
      return false;
    }
    temporary.clear();
    return true;
  }
};

OutputFile::OutputFile(std::unique_ptr<Plan> plan) : plan_(std::move(plan)), stream_(nullptr) {}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, std::string& error) {
  auto plan = std::make_unique<Plan>();
  plan->target = path;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  plan->targetExisted = attributes != INVALID_FILE_ATTRIBUTES;
  if (plan->targetExisted && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "is a directory";
    return nullptr;
  }
  if (plan->targetExisted && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = std::string("the file is not writable: ") + std::strerror(EACCES);
    return nullptr;
  }
  const std::string directory = DirectoryOf(path);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    std::string name = directory + ".vgademo-";
    for (int i = 0; i < 8; ++i) name += kLetters[entropy() % (sizeof kLetters - 1)];
    descriptor = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor >= 0) plan->temporary = name;
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    const int why = errno;
    error = why == ENOENT ? std::strerror(why)
                          : "its directory " + (directory.empty() ? std::string("./") : directory) +
                                " takes no new file: " + std::strerror(why);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "wb");
  if (stream == nullptr) {
    error = std::strerror(errno);
    _close(descriptor);
    return nullptr;
  }
  auto file = std::unique_ptr<OutputFile>(new OutputFile(std::move(plan)));
  file->stream_ = stream;
  return file;
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

bool OutputFile::Commit(std::string& error) {
  std::FILE* stream = stream_;
  stream_ = nullptr;
  errno = 0;
  bool written = std::fflush(stream) == 0 && !std::ferror(stream) && _commit(_fileno(stream)) == 0;
  if (!written) error = errno != 0 ? std::strerror(errno) : "a write failed";
  if (std::fclose(stream) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  return written && plan_->LinkIn(error);
}

// By the full path, as Windows compares names: without regard to case.
bool SameFile(const std::string& first, const std::string& second) {
  return _stricmp(FullPath(first).c_str(), FullPath(second).c_str()) == 0;
}

bool IsStandardOutput(const std::string& path) {
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "CON", "CONOUT$"}) {
    if (path == name) return true;
  }
  return false;
}

}  // namespace vgademo
