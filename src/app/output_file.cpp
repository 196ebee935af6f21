#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vgademo {
namespace {

// Why a path of this kind is refused; nullptr for a regular file.
const char* RefusalOf(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// The file that `path` names once its links are followed, checked to be a
// regular file or a new name in an existing directory. Never opens it, so a
// FIFO without a reader cannot block the program.
bool ResolveTarget(const std::string& path, std::string& target, std::string& error) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) {
    if (errno != ENOENT) {
      error = std::strerror(errno);
      return false;
    }
    target = path;  // a new name; its directory is checked when the file is made
    return true;
  }
  if (S_ISLNK(named.st_mode)) {
    // A link to a regular file is written through: the link stays and its
    // file takes the new picture.
    struct stat linked {};
    if (stat(path.c_str(), &linked) != 0) {
      error = errno == ENOENT ? "is a link to nothing" : std::strerror(errno);
      return false;
    }
    if (const char* refusal = RefusalOf(linked.st_mode)) {
      error = std::string("is a link to something that ") + refusal;
      return false;
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      error = std::strerror(errno);
      return false;
    }
    target = resolved;
    std::free(resolved);
    return true;
  }
  if (const char* refusal = RefusalOf(named.st_mode)) {
    error = refusal;
    return false;
  }
  target = path;
  return true;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, std::string& error) {
  std::string target;
  if (!ResolveTarget(path, target, error)) return nullptr;
  // Beside the target, so that the rename stays on one file system.
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = directory + "." + name + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  temporary = pattern.data();
  // mkostemp makes the file private; give it the mode the target has, or a
  // new file's usual mode.
  struct stat existing {};
  mode_t mode = 0;
  if (stat(target.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::FILE* stream = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "wb") : nullptr;
  if (stream == nullptr) {
    error = std::strerror(errno);
    close(descriptor);
    unlink(temporary.c_str());
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(std::move(target), std::move(temporary), stream));
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    unlink(temporary_.c_str());
  }
}

bool OutputFile::Commit(std::string& error) {
  std::FILE* stream = stream_;
  stream_ = nullptr;
  bool written = false;
  if (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0) {
    error = std::strerror(errno);
  } else if (std::ferror(stream)) {
    error = "a write failed";
  } else {
    written = true;
  }
  if (std::fclose(stream) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  if (written && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = std::strerror(errno);
    written = false;
  }
  if (!written) unlink(temporary_.c_str());
  return written;
}

}  // namespace vgademo
